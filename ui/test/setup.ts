import { cleanup } from '@testing-library/preact';
import { afterEach } from 'vitest';
import { resetProgram } from './program';

afterEach(() => {
    cleanup();
    resetProgram();
});
