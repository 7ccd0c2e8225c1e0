import { defineConfig } from 'vite';

declare const process: { env: Record<string, string | undefined> };

// The page is served from the program's memory, so every address stays relative and nothing is fetched at run time.
export default defineConfig({
    base: './',
    esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
    build: {
        target: 'chrome102',
        outDir: process.env.TALVORAN_UI_OUT ?? 'dist',
        emptyOutDir: true,
        modulePreload: { polyfill: false },
        assetsInlineLimit: 0,
    },
});
