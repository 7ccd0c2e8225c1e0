// The page's one way to the program: every command goes through `invoke`, every event through `on`.
import type { Commands, Refusal, RefusedField } from '../generated/commands';

export type { Refusal, RefusedField };

interface ProgramObject {
    invoke(id: number, command: string, args: string): void;
    invokeReading(id: number, command: string, args: string, fields: string): void;
    invokeLater(id: number, command: string, args: string, later: string): void;
    nextPart(id: number): void;
    holdClose(): void;
    answerClose(mayClose: boolean): void;
    replied: { connect(listener: (id: number, ok: boolean, text: string) => void): void };
    reply_part: { connect(listener: (id: number, part: string) => void): void };
    event: { connect(listener: (name: string, payload: string) => void): void };
}

declare const QWebChannel: new (
    transport: unknown,
    ready: (channel: { objects: { talvoran: ProgramObject } }) => void,
) => unknown;
declare const qt: { webChannelTransport: unknown };

export type CommandName = keyof Commands & string;
export type Args<C extends CommandName> = Commands[C]['args'];
export type Reply<C extends CommandName> = Commands[C]['reply'];
/// A command without required arguments may be called without any.
type ArgsOf<C extends CommandName> = {} extends Args<C> ? [args?: Args<C>] : [args: Args<C>];

type Listener = (payload: unknown) => void;

type CloseHandler = () => Promise<boolean>;

/// What the program tells of a refusal beside its sentence.
export type RefusalKind =
    'changedElsewhere' | 'deletedElsewhere' | 'heldElsewhere' | 'dataReplaced' | 'valueRefused' | 'diskFull' | 'serverLost'
    | 'noConnection' | 'missingHere' | 'noPrinter' | 'timedOut' | 'serviceOff' | FileRefusalKind | 'damagedArchive' | 'emptyBatchSkipped' | 'other';
/// A file or folder that the system refused, by its error number.
export type FileRefusalKind =
    'fileMissing' | 'noPermission' | 'notAFolder' | 'isAFolder' | 'readOnly' | 'nameTooLong' | 'diskError' | 'diskUnavailable';

/// A command's refusal: its Czech sentence as the message, shown as it stands, and beside it its kind and the fields or
/// lines it names, which a screen acts on.
export class Refused extends Error {
    readonly kind: RefusalKind;
    readonly fields: RefusedField[];
    /// The sentence of its kind whole, without the words of the steps that led it; empty where none was said.
    readonly sentence: string;
    /// The server's, the system's or a library's own words that the message ends with; empty where it ends with none.
    readonly detail: string;
    constructor(message: string, refusal: Partial<Omit<Refusal, 'fields'>> & { fields?: (Omit<RefusedField, 'read' | 'changedHere'> & Partial<Pick<RefusedField, 'read' | 'changedHere'>>)[] } = {}) {
        super(message);
        this.kind = (refusal.kind ?? 'other') as RefusalKind;
        this.fields = (refusal.fields ?? []).map((field) => ({ ...field, changedHere: field.changedHere ?? false, read: field.read ?? null }));
        this.sentence = refusal.sentence ?? '';
        this.detail = refusal.detail ?? '';
        if (this.detail) keepDetail(message, this.detail);
    }
    /// The sentence, wherever the refusal is said as a text.
    override toString() {
        return this.message;
    }
}

// A screen that keeps only a refusal's text (an error line) finds its detail again by that text whole.
const details = new Map<string, string>();
function keepDetail(message: string, detail: string) {
    details.delete(message);
    details.set(message, detail);
    if (details.size > 100) details.delete(details.keys().next().value!);
}
/// The detail of the refusal whose text is `message`, or of `failure` itself.
export const detailOf = (message: string, failure?: unknown): string =>
    failure instanceof Refused ? failure.detail : details.get(message) ?? '';

/// The kind of a failed call's refusal; a failure that is no refusal of the program's is of none.
export const refusalKind = (failure: unknown): RefusalKind => (failure instanceof Refused ? failure.kind : 'other');
/// The fields or lines that a refusal names.
export const refusedFields = (failure: unknown): RefusedField[] => (failure instanceof Refused ? failure.fields : []);
/// Whether a field that a refusal names is a line's or a line's field, by the list's key and the line's
/// („procedures.12“, „items.3.quantity“), not the record's own.
export const namesLine = (field: RefusedField) => /^[A-Za-z]\w*\.\d+(\.|$)/.test(field.key);

const waiting = new Map<number, { resolve: (value: unknown) => void; reject: (reason: unknown) => void }>();
/// The elements of a long list heard so far, each part read as it comes, so that no one message holds a frame.
const parts = new Map<number, unknown[]>();
/// Who hears a long list's parts as they come, before the whole list.
const partHearers = new Map<number, (elements: unknown[]) => void>();
/// A record's members heard first, before its later ones.
const firstMembers = new Map<number, Record<string, unknown>>();
/// Who hears them.
const firstHearers = new Map<number, (first: Record<string, unknown>) => void>();
const listeners = new Map<string, Set<Listener>>();
let nextId = 1;
let closeHandler: CloseHandler | null = null;
let closeAsked = false;

/// A reply as the program sends it. A list of records comes in rows form, marked by '#': its keys once, then each
/// record's values in the keys' order, half the text of its objects; the objects are made again here, alike. A field
/// whose plain value every record shares stands once among the keys, as `{key: value}`, and in no row. So does each
/// list of records of a record, as `{"#rows": rows}`.
export function readReply(text: string): unknown {
    if (text.charCodeAt(0) !== 35) return JSON.parse(text);
    const value = JSON.parse(text.slice(1)) as unknown[][] | Record<string, unknown>;
    if (Array.isArray(value)) return recordsOf(value);
    for (const key of Object.keys(value)) {
        const field = value[key] as Record<string, unknown> | null;
        if (typeof field === 'object' && field !== null && !Array.isArray(field) && Array.isArray(field['#rows']))
            value[key] = recordsOf(field['#rows'] as unknown[][]);
    }
    return value;
}

function recordsOf(rows: unknown[][]): Record<string, unknown>[] {
    const header = rows[0] as (string | Record<string, unknown>)[];
    // The keys that each row holds a value of, in the rows' order; the shared values go into the shape.
    const keys = header.filter((key): key is string => typeof key === 'string');
    // Copies of one object that holds every key take the shape that JSON.parse gives, as fast and as small; an
    // object that gains its keys one by one takes three times the memory. The keys keep the program's order.
    const members = header.map((key) => (typeof key === 'string' ? `${JSON.stringify(key)}:0` : JSON.stringify(key).slice(1, -1)));
    const shape = JSON.parse(`{${members.join(',')}}`) as Record<string, unknown>;
    const records: Record<string, unknown>[] = new Array(rows.length - 1);
    for (let at = 0; at < records.length; ++at) records[at] = { ...shape };
    // Key by key, so that each pass stores one property of the same name.
    for (let key = 0; key < keys.length; ++key) {
        const name = keys[key]!;
        for (let at = 0; at < records.length; ++at) records[at]![name] = rows[at + 1]![key];
    }
    return records;
}

/// A reply that the page could not read: the call fails in Czech, so that no screen waits for it on and on.
const unreadableReply = (cause: unknown) =>
    new Refused(`Odpověď programu se nepodařilo přečíst, takže není jisté, zda se akce provedla. Podrobnosti: ${cause instanceof Error ? cause.message : String(cause)}`);

/// A part of a reply that could not be read fails the call at once; what comes after it is dropped.
function unreadable(id: number, cause: unknown) {
    const call = waiting.get(id);
    waiting.delete(id);
    partHearers.delete(id);
    parts.delete(id);
    firstHearers.delete(id);
    firstMembers.delete(id);
    call?.reject(unreadableReply(cause));
}

const program = new Promise<ProgramObject>((resolve) => {
    if (typeof QWebChannel === 'undefined') return; // outside the window (component tests) nothing answers
    new QWebChannel(qt.webChannelTransport, (channel) => {
        const bridge = channel.objects.talvoran;
        bridge.reply_part.connect((id, part) => {
            if (part.charCodeAt(part.charCodeAt(0) === 35 ? 1 : 0) === 123) {
                // A record's first members: the later ones are asked for once the frame that draws these is drawn.
                try {
                    const first = readReply(part) as Record<string, unknown>;
                    firstMembers.set(id, first);
                    firstHearers.get(id)?.(first);
                } catch (cause) {
                    unreadable(id, cause);
                }
                requestAnimationFrame(() => setTimeout(() => bridge.nextPart(id), 0));
                return;
            }
            try {
                const heard = parts.get(id) ?? [];
                const elements = readReply(part) as unknown[];
                for (const element of elements) heard.push(element);
                parts.set(id, heard);
                partHearers.get(id)?.(elements);
            } catch (cause) {
                unreadable(id, cause);
            }
            // Asked for only now, so that the parts never queue up into one long wait for the next frame. A call given
            // up still takes the rest, which then finds no one waiting.
            bridge.nextPart(id);
        });
        bridge.replied.connect((id, ok, text) => {
            const call = waiting.get(id);
            if (!call) return;
            waiting.delete(id);
            partHearers.delete(id);
            firstHearers.delete(id);
            const heard = parts.get(id);
            parts.delete(id);
            const first = firstMembers.get(id);
            firstMembers.delete(id);
            try {
                if (!ok) {
                    const { error, refusal } = JSON.parse(text) as { error: string; refusal: Refusal };
                    return call.reject(new Refused(error, refusal));
                }
                const value = readReply(text);
                call.resolve(first ? { ...first, ...(value as Record<string, unknown>) } : heard ? heard.concat(value) : value);
            } catch (cause) {
                call.reject(unreadableReply(cause));
            }
        });
        bridge.event.connect((name, payload) => {
            if (name === 'close-requested') return void answerCloseRequest(bridge);
            const parsed: unknown = JSON.parse(payload);
            for (const listener of listeners.get(name) ?? []) listener(parsed);
        });
        resolve(bridge);
    });
});

/// Resolves with the command's reply, or rejects with its refusal (`Refused`).
export function invoke<C extends CommandName>(command: C, ...args: ArgsOf<C>): Promise<Reply<C>> {
    return program.then(
        (bridge) =>
            new Promise<Reply<C>>((resolve, reject) => {
                const id = nextId++;
                waiting.set(id, { resolve: resolve as (value: unknown) => void, reject });
                bridge.invoke(id, command, JSON.stringify(args[0] ?? {}));
            }),
    );
}

type Element<C extends CommandName> = Reply<C> extends (infer E)[] ? E : never;

/// As `invoke` for a command that answers a list of records, of which the page reads only `fields`: the records
/// cross with those alone, less to convert, to pass on and to read. `heard` gets each part of a long list as it
/// comes, so that a screen can draw the first rows before the rest; the promise still resolves with the whole list.
export function invokeInParts<C extends CommandName, K extends keyof Element<C> & string>(
    command: C, fields: readonly K[], heard: (elements: Pick<Element<C>, K>[]) => void, ...args: ArgsOf<C>
): Promise<Pick<Element<C>, K>[]> {
    return program.then(
        (bridge) =>
            new Promise<Pick<Element<C>, K>[]>((resolve, reject) => {
                const id = nextId++;
                waiting.set(id, { resolve: resolve as (value: unknown) => void, reject });
                partHearers.set(id, heard as (elements: unknown[]) => void);
                bridge.invokeReading(id, command, JSON.stringify(args[0] ?? {}), fields.join(','));
            }),
    );
}

/// As `invoke` for a command that answers a record, of which a screen draws first all but the members `later`: the
/// others come first to `heard`, and the promise resolves with the whole record once the later ones have come, after
/// the frame that drew the first.
export function invokeLater<C extends CommandName, K extends keyof Reply<C> & string>(
    command: C, later: readonly K[], heard: (first: Omit<Reply<C>, K>) => void, ...args: ArgsOf<C>
): Promise<Reply<C>> {
    return program.then(
        (bridge) =>
            new Promise<Reply<C>>((resolve, reject) => {
                const id = nextId++;
                waiting.set(id, { resolve: resolve as (value: unknown) => void, reject });
                firstHearers.set(id, heard as (first: Record<string, unknown>) => void);
                bridge.invokeLater(id, command, JSON.stringify(args[0] ?? {}), later.join(','));
            }),
    );
}

/// Hears the program's event of that name until the returned function is called.
export function on<T>(name: string, listener: (payload: T) => void): () => void {
    let set = listeners.get(name);
    if (!set) listeners.set(name, (set = new Set()));
    const held = listener as Listener;
    set.add(held);
    return () => set!.delete(held);
}

/// Gives the page its say when the window is asked to close: the window closes once the handler agrees. Without a
/// handler it closes at once. The returned function takes the handler back.
export function onCloseRequest(handler: CloseHandler): () => void {
    closeHandler = handler;
    return () => {
        if (closeHandler === handler) closeHandler = null;
    };
}

async function answerCloseRequest(bridge: ProgramObject) {
    // Said at once, so that the window waits for the person instead of closing when the page seems not to answer.
    if (closeAsked) return bridge.holdClose();
    if (!closeHandler) return bridge.answerClose(true);
    bridge.holdClose();
    closeAsked = true;
    let mayClose = true;
    try {
        mayClose = await closeHandler();
    } catch (failure) {
        // A broken handler must not keep the window from closing.
        console.error(failure);
    } finally {
        closeAsked = false;
    }
    bridge.answerClose(mayClose);
}

/// The error text of a failed command, whatever it was thrown as.
export function errorText(error: unknown): string {
    return typeof error === 'string' ? error : error instanceof Error ? error.message : String(error);
}

// The window's own tests reach the commands the same way; a refusal reaches them as its text, and its data apart.
const invokeForTests = (command: CommandName, args?: object) =>
    invoke(command, args as never).catch((failure: unknown) => Promise.reject(errorText(failure)));
const refusalForTests = (command: CommandName, args?: object) =>
    invoke(command, args as never).then(
        () => null,
        (failure: unknown) => ({ text: errorText(failure), kind: refusalKind(failure), fields: refusedFields(failure) }),
    );
(window as unknown as { talvoran: unknown }).talvoran = { invoke: invokeForTests, refusal: refusalForTests, on, onCloseRequest };
