import { defineConfig, type Plugin } from 'vite';

declare const process: { env: Record<string, string | undefined> };

// The program serves the web channel's script from Qt's own copy: the built page names it as it stands, before its
// own module, and the build has nothing of it to bundle.
const channelScript: Plugin = {
    name: 'talvoran-channel-script',
    transformIndexHtml: () => [{ tag: 'script', attrs: { src: 'qwebchannel.js' }, injectTo: 'head' }],
};

// The page is served from the program's memory, so every address stays relative and nothing is fetched at run time.
export default defineConfig({
    base: './',
    esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
    plugins: [channelScript],
    build: {
        target: 'chrome102',
        outDir: process.env.TALVORAN_UI_OUT ?? 'dist',
        emptyOutDir: true,
        modulePreload: { polyfill: false },
        assetsInlineLimit: 0,
        // Read from memory, not over a network, the page loads as one script: it is told only once it grows to twice
        // its size (760 kB now).
        chunkSizeWarningLimit: 1500,
    },
});
