// The program's side of the web channel for the page's tests: each test says how a command answers and sees what
// the page sent. Only the channel is replaced; the page's bridge runs as it does in the window.

type Answer = (args: Record<string, unknown>) => unknown;

const answers = new Map<string, Answer>();
/// How a command answers that no test named, where a test walks screens without knowing their commands.
let others: ((command: string, args: Record<string, unknown>) => unknown) | null = null;
const replyListeners: ((id: number, ok: boolean, text: string) => void)[] = [];
const partListeners: ((id: number, part: string) => void)[] = [];
/// Replies whose parts the page has not asked for yet.
const unasked = new Map<number, { parts: string[]; last: string; refused?: boolean }>();
const eventListeners: ((name: string, payload: string) => void)[] = [];
/// Each call's reply, settled once the page has heard all of it.
const replies: { command: string; heard: Promise<void> }[] = [];
/// The calls of this test whose reply the page has not heard whole yet, and what settles each one's `heard`.
const hearing = new Map<number, { command: string; settle: () => void }>();
/// Counts the tests: a reply to a call of an earlier one is never given, so that it cannot reach the next test's page.
let generation = 0;

/// Every command that the page invoked, with its arguments, and every answer to a close request.
export const sent: { command: string; args: Record<string, unknown> }[] = [];
export const closeAnswers: (boolean | 'held')[] = [];

/// A refusal as the program tells it: its sentence, and beside it its kind and the fields it names.
export class ProgramRefusal {
    constructor(readonly error: string, readonly kind: string, readonly fields: { key: string; label: string; stored?: string | null; changedHere?: boolean; read?: unknown }[] = [],
        readonly sentence = '', readonly detail = '') {}
    toString() {
        return this.error;
    }
}

/// What a command throws to refuse as the program does, with its kind and fields. A record gone is said whole, as the
/// program says it before any step leads it with its words: the error itself, or the sentence after „: “ where the
/// error begins with the step's „Chyba…“; a refusal of lines names them.
export const refusal = (error: string, kind: string, fields: { key: string; label: string; stored?: string | null; changedHere?: boolean; read?: unknown }[] = [],
    sentence = kind === 'deletedElsewhere' && !fields.length ? (error.startsWith('Chyba') ? error.slice(error.indexOf(': ') + 2) : error) : '') =>
    new ProgramRefusal(error, kind, fields, sentence);

/// A reply whose text the page cannot read, as a program of another version or a cut message would send it: its parts
/// and its last text as they go over the channel.
export class UnreadableReply {
    constructor(readonly last: string, readonly parts: string[] = [], readonly refused = false) {}
}

/// A refusal that the program ends with the server's or the system's own words, which it tells apart.
export const detailed = (said: string, detail: string, kind = 'other') =>
    new ProgramRefusal(`${said} Podrobnosti: ${detail}`, kind, [], '', detail);

/// How the command answers from now on: a value replies, a thrown text is the command's error (of no kind), a thrown
/// `refusal` a refusal with its kind and fields.
export function answer(command: string, reply: Answer) {
    answers.set(command, reply);
}

/// How every command that has no answer of its own answers from now on.
export function answerOthers(reply: (command: string, args: Record<string, unknown>) => unknown) {
    others = reply;
}

/// Sends the page an event, as the program's `event` signal does.
export function sendEvent(name: string, payload: unknown = null) {
    for (const listener of eventListeners) listener(name, JSON.stringify(payload));
}

/// Waits until the page has heard the reply to every call of the commands (of every command, when none is named),
/// those that it makes on hearing one too (a list read again after a save), and has drawn what it made of them: what a
/// test looks at next is then what the page shows after the answers, however late they came.
export async function replied(...commands: string[]) {
    // A call made just now is sent once the page's bridge has had its turn.
    for (let heard = -1; ; ) {
        await new Promise((drawn) => setTimeout(drawn, 0));
        const calls = replies.filter((reply) => !commands.length || commands.includes(reply.command));
        if (heard === calls.length) return;
        heard = calls.length;
        await withinContentWait(Promise.all(calls.map((reply) => reply.heard)), () => {
            const unheard = [...hearing.values()].map((call) => call.command).filter((command) => !commands.length || commands.includes(command));
            return `Stránka do ${contentWait} ms nevyslechla odpověď na: ${unheard.join(', ')}`;
        });
    }
}

/// Fails with `told` where `work` has not settled within `contentWait`: a reply that the page never hears fails its
/// test by its name, however long the test's other steps took.
async function withinContentWait<T>(work: Promise<T>, told: () => string): Promise<T> {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const late = new Promise<never>((_, refuse) => (timer = setTimeout(() => refuse(new Error(told())), contentWait)));
    try {
        return await Promise.race([work, late]);
    } finally {
        clearTimeout(timer);
    }
}

/// The calls whose reply is still to come, or has come but not been taken in whole: a test that ends so leaves work
/// under way that would land in the next test.
export function unheardCalls(): string[] {
    return [...hearing.values()].map((call) => call.command);
}

export function resetProgram() {
    ++generation;
    answers.clear();
    others = null;
    unasked.clear();
    replies.length = 0;
    hearing.clear();
    sent.length = 0;
    closeAnswers.length = 0;
}

/// A list of records, objects of the same keys in the same order, goes in rows form as the program sends it.
function textOf(list: unknown[]): string {
    const isRecord = (value: unknown) => typeof value === 'object' && value !== null && !Array.isArray(value);
    if (!list.length || !list.every(isRecord)) return JSON.stringify(list);
    const keys = Object.keys(list[0] as object);
    const alike = (value: object) => Object.keys(value).join('\u0000') === keys.join('\u0000');
    if (!list.every((value) => alike(value as object))) return JSON.stringify(list);
    return '#' + JSON.stringify([keys, ...list.map((value) => keys.map((key) => (value as Record<string, unknown>)[key]))]);
}

function heard(id: number) {
    hearing.get(id)?.settle();
    hearing.delete(id);
}

declare const process: { env: Record<string, string | undefined> };

/// How long a reply takes over the channel, as on a busy machine, so that a test that does not wait for a reply fails by
/// its name. TALVORAN_PAGE_REPLY_DELAY=300 makes every reply 300 ms late; 300:SEED makes each one late by its own time
/// from 0 to 300 ms, drawn from the seed and the test's name, so that the calls that a screen makes together come back
/// in another order, and a test that waits for only one of them is caught. A test run alone draws the same times.
const replyDelay = parseReplyDelay(process.env.TALVORAN_PAGE_REPLY_DELAY ?? '0');
let draw: (() => number) | null = null;

function parseReplyDelay(text: string): { most: number; seed: number | null } {
    const match = /^(\d+)(?::(\d+))?$/.exec(text.trim());
    if (!match) throw new Error(`TALVORAN_PAGE_REPLY_DELAY: ${text} není „ms“ ani „ms:semínko“`);
    return { most: Number(match[1]), seed: match[2] === undefined ? null : Number(match[2]) };
}

/// The seeded mode as it would be set again, or null where replies are not drawn.
export function replyDelaySetting(): string | null {
    return replyDelay.seed === null ? null : `TALVORAN_PAGE_REPLY_DELAY=${replyDelay.most}:${replyDelay.seed}`;
}

/// The delays of the test of this name, under the seeded mode.
export function drawDelaysFor(test: string) {
    if (replyDelay.seed === null) return;
    // mulberry32, seeded by an FNV-1a hash of the seed and the name.
    let state = 2166136261;
    for (const char of `${replyDelay.seed}|${test}`) state = Math.imul(state ^ char.charCodeAt(0), 16777619);
    draw = () => {
        state = (state + 0x6d2b79f5) | 0;
        let mixed = Math.imul(state ^ (state >>> 15), state | 1);
        mixed ^= mixed + Math.imul(mixed ^ (mixed >>> 7), mixed | 61);
        return ((mixed ^ (mixed >>> 14)) >>> 0) / 4294967296;
    };
}

/// How long the page may take to draw what a reply brought, on a machine busy with other runs, once the reply is in.
const pageWork = 5000;
/// How long a wait for the page's content lasts: the longest that a reply of these tests is late, and then the page's
/// own work. A wait ends as soon as the content is drawn.
export const contentWait = replyDelay.most + pageWork;

function delayOfNextReply(): number {
    return draw ? Math.round(draw() * replyDelay.most) : replyDelay.most;
}

const program = {
    invoke(id: number, command: string, args: string) {
        program.invokeReading(id, command, args, '');
    },
    /// A record's members named in `later` come after the others, once the page asks for them, as the program sends them.
    invokeLater(id: number, command: string, args: string, later: string) {
        program.invokeReading(id, command, args, '', later.split(','));
    },
    /// The records of a list reply with only the fields named, as the program leaves the others out.
    invokeReading(id: number, command: string, args: string, fields: string, later: string[] = []) {
        const read = fields ? fields.split(',') : null;
        const narrowed = (value: unknown) => !read || !Array.isArray(value) ? value : value.map((element: unknown) =>
            typeof element !== 'object' || element === null || Array.isArray(element) ? element
                : Object.fromEntries(Object.entries(element).filter(([key]) => read.includes(key))));
        const parsed = JSON.parse(args) as Record<string, unknown>;
        const other = others;
        const reply = answers.get(command) ?? (other && ((args: Record<string, unknown>) => other(command, args)));
        const calledIn = generation;
        const send = (answered: unknown) => {
            if (calledIn !== generation) return;
            if (answered instanceof UnreadableReply) {
                unasked.set(id, { parts: [...answered.parts], last: answered.last, refused: answered.refused });
                return program.nextPart(id);
            }
            const value = narrowed(answered ?? null);
            // A list of more than two comes in parts of two, as the program sends a long one, so that every test
            // hears a list put together again.
            const parts: string[] = [];
            if (Array.isArray(value)) for (let at = 0; at + 2 < value.length; at += 2) parts.push(textOf(value.slice(at, at + 2)));
            let last = Array.isArray(value) ? textOf(value.slice(parts.length * 2)) : JSON.stringify(value);
            if (later.length && typeof value === 'object' && value !== null && !Array.isArray(value)) {
                const entries = Object.entries(value);
                parts.push(JSON.stringify(Object.fromEntries(entries.filter(([key]) => !later.includes(key)))));
                last = JSON.stringify(Object.fromEntries(entries.filter(([key]) => later.includes(key))));
            }
            unasked.set(id, { parts, last });
            program.nextPart(id);
        };
        const fail = (failure: unknown) => {
            if (calledIn !== generation) return;
            const told = failure instanceof ProgramRefusal
                ? { error: failure.error, refusal: { kind: failure.kind, fields: failure.fields.map((field) => ({ stored: null, changedHere: false, read: null, ...field })), sentence: failure.sentence, detail: failure.detail } }
                : { error: String(failure), refusal: { kind: 'other', fields: [], sentence: '', detail: '' } };
            replyListeners.forEach((listener) => listener(id, false, JSON.stringify(told)));
            heard(id);
        };
        replies.push({ command, heard: new Promise((settle) => hearing.set(id, { command, settle })) });
        // Replies arrive later, as they do over the channel. The command is under way before the test can see that it
        // was sent, so that a test which waits for the call finds its answer begun: a held reply's hand is in reach.
        const delay = delayOfNextReply();
        const due = new Promise((arrived) => setTimeout(arrived, delay));
        if (!reply) {
            void due.then(() => fail(`Neznámý příkaz: ${command}`));
        } else {
            try {
                const value = reply(parsed);
                if (value instanceof Promise) value.then((held) => due.then(() => send(held)), (failure) => due.then(() => fail(failure)));
                else void due.then(() => send(value));
            } catch (failure) {
                void due.then(() => fail(failure));
            }
        }
        sent.push({ command, args: parsed });
    },
    /// The page has read a part: the next one, or the rest of the reply.
    nextPart(id: number) {
        const reply = unasked.get(id);
        if (!reply) return;
        const part = reply.parts.shift();
        if (part !== undefined) return partListeners.forEach((listener) => listener(id, part));
        unasked.delete(id);
        replyListeners.forEach((listener) => listener(id, !reply.refused, reply.last));
        heard(id);
    },
    holdClose() {
        closeAnswers.push('held');
    },
    answerClose(mayClose: boolean) {
        closeAnswers.push(mayClose);
    },
    replied: { connect: (listener: (id: number, ok: boolean, text: string) => void) => void replyListeners.push(listener) },
    reply_part: { connect: (listener: (id: number, part: string) => void) => void partListeners.push(listener) },
    event: { connect: (listener: (name: string, payload: string) => void) => void eventListeners.push(listener) },
};

Object.assign(globalThis, {
    qt: { webChannelTransport: {} },
    QWebChannel: class {
        constructor(_transport: unknown, ready: (channel: { objects: { talvoran: typeof program } }) => void) {
            ready({ objects: { talvoran: program } });
        }
    },
});
