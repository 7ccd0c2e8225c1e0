// A file's text, as the build's bundler hands it to a test that reads it.
declare module '*?raw' {
    const text: string;
    export default text;
}
