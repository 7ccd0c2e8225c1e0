import { defineConfig, mergeConfig } from 'vitest/config';
import page from './vite.config';

// The page's own build settings, with the tests beside the code run on a document of their own.
export default mergeConfig(
    page,
    defineConfig({
        // Addressed by number: a bare system root has no /etc/hosts, and "localhost" cannot be looked up there.
        server: { host: '127.0.0.1' },
        test: {
            environment: 'happy-dom',
            include: ['src/**/*.test.{ts,tsx}'],
            setupFiles: ['test/setup.ts'],
            // A test is as long as its steps, and each step that waits has its own bound: the reply that it waits
            // for, and the page's drawing after it (test/program.ts `contentWait`). A bound on the whole test would
            // only guess at how fast the machine is.
            testTimeout: 0,
        },
    }),
);
