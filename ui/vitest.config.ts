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
            testTimeout: 30_000,
        },
    }),
);
