import { cleanup, configure } from '@testing-library/preact';
import { afterEach } from 'vitest';
import { resetProgram } from './program';

// A busy machine may take longer than a second to draw what a test waits for; a wait ends as soon as it is drawn.
configure({ asyncUtilTimeout: 5000 });

afterEach(() => {
    cleanup();
    resetProgram();
});
