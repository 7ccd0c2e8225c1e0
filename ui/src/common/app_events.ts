import type { Reply } from './bridge';

type Session = Reply<'login_user'>;

/// What the login then shows of the work that ended the session: its title, the program's summary, its lines.
export interface Farewell {
    title: string;
    summary: string;
    log?: string[];
    /// What a take-over did not take, or took with a field left empty.
    omissions?: Reply<'run_fm_export_import'>['omissions'];
}

// What a screen may ask of the page as a whole: to start again from the start screen after the database changed
// (the logged-in account may no longer exist), with what ended the session shown at the login, to show a new system
// status (the header's title), or to take changed values of the logged-in account into the session.
interface AppHandlers {
    startAgain: (farewell?: Farewell) => void;
    statusChanged: (status: Reply<'get_system_status'>) => void;
    sessionChanged: (changes: Partial<Session>) => void;
}

let handlers: AppHandlers | null = null;

export function listenApp(next: AppHandlers): () => void {
    handlers = next;
    return () => {
        if (handlers === next) handlers = null;
    };
}

/// Back to the start screen, which connects and then asks for the login again.
export const startAgain = () => handlers?.startAgain();
/// The session ends at once, after a restore or an import replaced the accounts and rights it was opened with; the
/// login says what was done.
export const endSession = (farewell: Farewell) => handlers?.startAgain(farewell);
export const statusChanged = (status: Reply<'get_system_status'>) => handlers?.statusChanged(status);
export const sessionChanged = (changes: Partial<Session>) => handlers?.sessionChanged(changes);

// A screen that sends the person elsewhere opens that place itself: a menu area, with the item to show first there
// (an account's login in the users' area).
type AreaOpener = (key: string, item?: string) => void;
let opener: AreaOpener | null = null;

export function listenAreaOpen(next: AreaOpener): () => void {
    opener = next;
    return () => {
        if (opener === next) opener = null;
    };
}

export const openArea = (key: string, item?: string) => opener?.(key, item);
