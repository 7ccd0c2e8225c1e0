import { cleanup, configure } from '@testing-library/preact';
import { afterEach } from 'vitest';
// The program's side first: the page's bridge looks for the channel when it is loaded.
import { resetProgram } from './program';
import { forgetPatients } from '../src/areas/patients/patient_register';
import { pendingPageTimers } from './timers';

// A busy machine may take longer than a second to draw what a test waits for; a wait ends as soon as it is drawn.
configure({ asyncUtilTimeout: 5000 });

afterEach(() => {
    cleanup();
    // A timer of the page's that is still set once every component has gone would fire into a document that may no
    // longer exist.
    const left = pendingPageTimers();
    resetProgram();
    forgetPatients();
    if (left.length) throw new Error(`Časovač stránky přežil svou komponentu:\n${left.join('\n')}`);
});
