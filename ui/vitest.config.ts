import { defineConfig, mergeConfig } from 'vitest/config';
import page from './vite.config';

// The page's own build settings, with the tests beside the code run on a document of their own.
export default mergeConfig(
    page,
    defineConfig({
        test: {
            environment: 'happy-dom',
            include: ['src/**/*.test.{ts,tsx}'],
            setupFiles: ['test/setup.ts'],
            testTimeout: 30_000,
        },
    }),
);
