import { cleanup } from '@testing-library/preact';
import { unheardCalls, resetProgram } from './program';
import { forgetPatients } from '../src/areas/patients/patient_register';
import { resetSync } from '../src/areas/codebooks/codebook_sync';
import { keepStatus } from '../src/session/system_status';
import { pendingPageTimers } from './timers';

/// Ends what a page drawn for a test left: its screens, its timers, the program's answers and what the page keeps
/// beside its screens. Says which replies were still to come and which of the page's timers were still set, both of
/// which would land in the next test's page.
export function leavePage(): { unheard: string[]; timers: string[] } {
    const unheard = unheardCalls();
    cleanup();
    // A timer of the page's that is still set once every component has gone would fire into a document that may no
    // longer exist.
    const timers = pendingPageTimers();
    resetProgram();
    // What the page keeps beside its screens, for the next screen that opens.
    forgetPatients();
    resetSync();
    keepStatus(null);
    return { unheard, timers };
}
