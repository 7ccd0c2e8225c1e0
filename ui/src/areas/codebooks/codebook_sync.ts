import { useEffect, useState } from 'preact/hooks';
import { errorText, invoke, refusalKind, type Reply } from '../../common/bridge';

export type SyncResult = Reply<'sync_external_codebooks'>;
export type SyncSource = 'auto' | 'local' | 'remote';

export interface SyncState {
    busy: boolean;
    startedAt: number;
    result: SyncResult | null;
    error: string;
    /// The local mode's refusal of a folder that is not there.
    missingFolder?: boolean;
    /// The refusal that the error says, whose kind the screen acts on.
    refused?: unknown;
}

// The run lives outside the screen: it can take minutes, the person may look elsewhere meanwhile, and a second run
// must not start while one is going.
let state: SyncState = { busy: false, startedAt: 0, result: null, error: '' };
const listeners = new Set<(next: SyncState) => void>();

function publish(next: SyncState) {
    state = next;
    for (const listener of listeners) listener(state);
}

/// Starts a synchronisation unless one runs; the reply or the refusal lands in the shared state.
export async function startSync(source: SyncSource): Promise<SyncResult | null> {
    if (state.busy) return null;
    publish({ busy: true, startedAt: Date.now(), result: null, error: '' });
    try {
        const result = await invoke('sync_external_codebooks', { source });
        publish({ busy: false, startedAt: state.startedAt, result, error: '' });
        return result;
    } catch (failure) {
        publish({ busy: false, startedAt: state.startedAt, result: null, error: errorText(failure), missingFolder: refusalKind(failure) === 'missingHere', refused: failure });
        return null;
    }
}

export function useSyncState(): SyncState {
    const [shown, setShown] = useState(state);
    useEffect(() => {
        listeners.add(setShown);
        setShown(state);
        return () => void listeners.delete(setShown);
    }, []);
    return shown;
}

/// The files that the local mode takes from its folder, by name: a numbered file's ending is its version.
export const expectedFileNames = [
    ...['VYKONY', 'JDG4', 'LEKY', 'AMBULEKY', 'PZT', 'IVLP', 'STOMAG', 'ODBORN', 'OMEODB', 'CISELPOB', 'UHRADY', 'DOPRAVA', 'VEKIND', 'VYKFROM', 'PLP']
        .map((prefix) => `${prefix}.číslo`),
    'DLP….CSV', 'Stav.xml', 'KrajOkres.xml', 'Obec.xml', 'vzpkontrol.zip',
];


/// Whether a codebook could not be brought up to date: the summary then names it, and the run warns.
export const syncFailed = (result: SyncResult | null | undefined) => (result?.failedCodebooks.length ?? 0) > 0;

/// Forgets the last run, for the page's tests.
export function resetSync() {
    publish({ busy: false, startedAt: 0, result: null, error: '' });
}
