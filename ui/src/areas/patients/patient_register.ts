// The practice's patients as the list last heard them. Kept while the person is logged in, so that the list shows at
// once when it is opened again; each opening asks anew, and the new rows replace the old ones when they come.
import { useLayoutEffect, useState } from 'preact/hooks';
import { errorText, invokeInParts, type Reply } from '../../common/bridge';

/// What the page reads of a patient's row: the list, its search and its waiting room, the trips' and the calendar's
/// pickers, the registry's names. The rest of the reply (contacts, allergies, the other counts) is left on the native
/// side, so that 20,000 rows cross in half the text and are made into smaller objects.
const readFields = ['id', 'firstName', 'lastName', 'titleBefore', 'birthNumber', 'insuranceCode', 'street', 'city', 'zip',
    'inWaitingRoom', 'lastVisit', 'visitCount', 'note'] as const;

export type PatientListRow = Pick<Reply<'get_patients'>[number], (typeof readFields)[number]>;

/// A row with the text that a search looks in.
export interface PatientEntry {
    readonly row: PatientListRow;
    readonly key: string;
}

export interface PatientRegister {
    /// Null until the first list has come.
    entries: PatientEntry[] | null;
    /// A newer list has been asked for.
    refreshing: boolean;
    /// The first list is still coming: `entries` holds its parts heard so far.
    partial: boolean;
    /// Why the last asking failed; the list held before stays.
    error: string;
}

/// Lower case without accents, so that "novak" finds "Novák".
export function folded(text: string): string {
    // Plain ASCII has no accents to take away.
    if (/^[\x00-\x7f]*$/.test(text)) return text.toLowerCase();
    return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

/// The entries whose name or birth number hold every word of the query, slash or accents aside.
export function matchingPatients(entries: PatientEntry[], query: string): PatientEntry[] {
    const words = folded(query).replace('/', '').split(/\s+/).filter(Boolean);
    return words.length ? entries.filter((entry) => words.every((word) => entry.key.includes(word))) : entries;
}

/// The names folded while one list comes in: a practice's surnames and first names repeat, so each is folded once.
type FoldedNames = Map<string, string>;

function foldedName(text: string, names: FoldedNames): string {
    let found = names.get(text);
    if (found === undefined) names.set(text, (found = folded(text)));
    return found;
}

// Joined, not added: the key is then one flat text, not a chain of its pieces, which takes more memory.
const keyOf = (row: PatientListRow, names: FoldedNames) =>
    [foldedName(row.lastName, names), ' ', foldedName(row.firstName, names), '|', folded(row.birthNumber.replace('/', ''))].join('');

/// Folded at the first search that looks in it, or while the page is idle once the list is shown: a list that comes
/// is drawn without waiting for 20,000 names to be folded.
class Entry implements PatientEntry {
    private folded: string | undefined;
    constructor(readonly row: PatientListRow, private readonly names: FoldedNames, folded?: string) {
        this.folded = folded;
    }
    get key(): string {
        return (this.folded ??= keyOf(this.row, this.names));
    }
    /// The key if folded already.
    get foldedKey(): string | undefined {
        return this.folded;
    }
}

const entryOf = (row: PatientListRow, names: FoldedNames = new Map()): Entry => new Entry(row, names);

/// What one asking folds with: the names folded so far, and the list held when it asked, whose row of the same name
/// and birth number lends its folded text.
class Folding {
    private readonly names: FoldedNames = new Map();
    private readonly held: Entry[];
    /// Where the held list goes on: the new list holds its rows in the same order, but for those added or gone since.
    private next = 0;
    private placeOf: Map<number, number> | null = null;

    constructor(held: PatientEntry[] | null) {
        this.held = (held ?? []) as Entry[];
    }

    entry(row: PatientListRow): Entry {
        if (this.held[this.next]?.row.id !== row.id) {
            // Made only once the two lists part, not while the held one is being drawn.
            this.placeOf ??= new Map(this.held.map((entry, at) => [entry.row.id, at]));
            const at = this.placeOf.get(row.id);
            this.next = at === undefined ? this.next : at;
        }
        const was = this.held[this.next];
        if (was?.row.id !== row.id) return entryOf(row, this.names);
        ++this.next;
        const same = was.row.lastName === row.lastName && was.row.firstName === row.firstName && was.row.birthNumber === row.birthNumber;
        return new Entry(row, this.names, same ? was.foldedKey : undefined);
    }
}

const nothingHeard: PatientRegister = { entries: null, refreshing: false, partial: false, error: '' };
let register = nothingHeard;
/// The newest asking's number: an older answer, or one asked before the person logged out, is dropped.
let asked = 0;
/// What this workstation wrote while a list was being asked for: the list may have been read before the write.
let written: ((entries: PatientEntry[]) => PatientEntry[])[] = [];
const listeners = new Set<(register: PatientRegister) => void>();

function publish(next: PatientRegister) {
    register = next;
    for (const listener of listeners) listener(register);
}

// Folding 20,000 names takes tens of milliseconds: a row whose name and birth number are those of the list held keeps
// its folded text, and the rest are folded while the page is idle, giving way whenever a frame or a task waits.
const foldStep = 500;

function foldWhenIdle(entries: PatientEntry[], ask: number) {
    // Without idle callbacks (the component tests' document) they are folded at once.
    if (typeof requestIdleCallback !== 'function') {
        for (const entry of entries) void entry.key;
        return;
    }
    let at = 0;
    const fold = (deadline: IdleDeadline) => {
        // A newer list, or the next person's, folds its own.
        if (ask !== asked) return;
        while (at < entries.length && deadline.timeRemaining() > 1)
            for (const end = Math.min(entries.length, at + foldStep); at < end; ++at) void entries[at]!.key;
        if (at < entries.length) requestIdleCallback(fold);
    };
    requestIdleCallback(fold);
}

/// Asks for the whole register, unless an asking is already under way.
export async function refreshPatients(): Promise<void> {
    if (register.refreshing) return;
    const ask = ++asked;
    written = [];
    publish({ ...register, refreshing: true });
    // With no list held yet, the first rows show as soon as they come, and the rest once the whole list is here: a
    // list drawn again at every part has the window draw a frame between parts that it could be passing on. A list
    // held stays until the whole new one is here.
    const first = register.entries === null;
    const folding = new Folding(register.entries);
    let heard: PatientEntry[] = [];
    // Each part is folded as it comes, a list held or not, so that little is left to do once the last is here.
    const hear = (rows: PatientListRow[]) => {
        if (ask !== asked || rows.length === 0) return;
        const firstRows = heard.length === 0;
        heard = heard.concat(rows.map((row) => folding.entry(row)));
        if (first && firstRows) publish({ entries: written.reduce((all, write) => write(all), heard), refreshing: true, partial: true, error: '' });
    };
    try {
        const rows = await invokeInParts('get_patients', readFields, hear);
        // The parts heard are the list's first rows, already folded.
        const entries = heard.concat(rows.slice(heard.length).map((row) => folding.entry(row)));
        if (ask !== asked) return;
        publish({ entries: written.reduce((all, write) => write(all), entries), refreshing: false, partial: false, error: '' });
        foldWhenIdle(entries, ask);
    } catch (failure) {
        if (ask !== asked) return;
        publish({ ...register, entries: first ? null : register.entries, refreshing: false, partial: false, error: errorText(failure) });
    }
}

function write(change: (entries: PatientEntry[]) => PatientEntry[]) {
    if (register.refreshing) written.push(change);
    if (register.entries) publish({ ...register, entries: change(register.entries) });
}

/// A patient's row as the register holds it now.
export const heldPatient = (patientId: number) => register.entries?.find((entry) => entry.row.id === patientId)?.row;

/// What this workstation has just saved of a patient's row.
export function changePatient(patientId: number, change: Partial<PatientListRow>) {
    write((entries) => entries.map((entry) => (entry.row.id === patientId ? entryOf({ ...entry.row, ...change }) : entry)));
}

const czech = new Intl.Collator('cs');

/// A patient just created here, in the list's order of surname and first name, before the next list brings them.
export function addPatient(row: PatientListRow) {
    write((entries) => {
        const after = (entry: PatientEntry) =>
            (czech.compare(entry.row.lastName, row.lastName) || czech.compare(entry.row.firstName, row.firstName)) > 0;
        const rest = entries.filter((entry) => entry.row.id !== row.id);
        const found = rest.findIndex(after);
        const at = found < 0 ? rest.length : found;
        return [...rest.slice(0, at), entryOf(row), ...rest.slice(at)];
    });
}

export function forgetPatient(patientId: number) {
    write((entries) => entries.filter((entry) => entry.row.id !== patientId));
}

/// At logout and whenever the program starts again: the next person, or another database, sees nothing of this list.
export function forgetPatients() {
    ++asked;
    written = [];
    publish(nothingHeard);
}

/// The register as held now, asked for anew each time a screen that shows it opens.
export function usePatientRegister(): PatientRegister {
    const [now, setNow] = useState(register);
    // Asked for before the held list is drawn, so that the program reads while the page draws.
    useLayoutEffect(() => {
        listeners.add(setNow);
        setNow(register);
        void refreshPatients();
        return () => void listeners.delete(setNow);
    }, []);
    return now;
}
