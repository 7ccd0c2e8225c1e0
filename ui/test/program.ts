// The program's side of the web channel for the page's tests: each test says how a command answers and sees what
// the page sent. Only the channel is replaced; the page's bridge runs as it does in the window.

type Answer = (args: Record<string, unknown>) => unknown;

const answers = new Map<string, Answer>();
const replyListeners: ((id: number, ok: boolean, text: string) => void)[] = [];
const partListeners: ((id: number, part: string) => void)[] = [];
/// Replies whose parts the page has not asked for yet.
const unasked = new Map<number, { parts: string[]; last: string }>();
const eventListeners: ((name: string, payload: string) => void)[] = [];
/// Each call's reply, settled once the page has heard all of it.
const replies: { command: string; heard: Promise<void> }[] = [];
const hearing = new Map<number, () => void>();

/// Every command that the page invoked, with its arguments, and every answer to a close request.
export const sent: { command: string; args: Record<string, unknown> }[] = [];
export const closeAnswers: (boolean | 'held')[] = [];

/// How the command answers from now on: a value replies, a thrown text is the command's error.
export function answer(command: string, reply: Answer) {
    answers.set(command, reply);
}

/// Sends the page an event, as the program's `event` signal does.
export function sendEvent(name: string, payload: unknown = null) {
    for (const listener of eventListeners) listener(name, JSON.stringify(payload));
}

/// Waits until the page has heard the reply to every call of the command so far and has drawn what it made of it: what
/// a test looks at next is then what the page shows after the answer, however late the answer came.
export async function replied(command: string) {
    await Promise.all(replies.filter((reply) => reply.command === command).map((reply) => reply.heard));
    await new Promise((drawn) => setTimeout(drawn, 0));
}

export function resetProgram() {
    answers.clear();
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
    hearing.get(id)?.();
    hearing.delete(id);
}

/// How long a reply takes over the channel.
const replyDelay = 0;

const program = {
    invoke(id: number, command: string, args: string) {
        const parsed = JSON.parse(args) as Record<string, unknown>;
        const reply = answers.get(command);
        const send = (answered: unknown) => {
            const value = answered ?? null;
            // A list of more than two comes in parts of two, as the program sends a long one, so that every test
            // hears a list put together again.
            const parts: string[] = [];
            if (Array.isArray(value)) for (let at = 0; at + 2 < value.length; at += 2) parts.push(textOf(value.slice(at, at + 2)));
            const last = Array.isArray(value) ? textOf(value.slice(parts.length * 2)) : JSON.stringify(value);
            unasked.set(id, { parts, last });
            program.nextPart(id);
        };
        const fail = (failure: unknown) => {
            replyListeners.forEach((listener) => listener(id, false, String(failure)));
            heard(id);
        };
        replies.push({ command, heard: new Promise((settled) => hearing.set(id, settled)) });
        // Replies arrive later, as they do over the channel. The command is under way before the test can see that it
        // was sent, so that a test which waits for the call finds its answer begun: a held reply's hand is in reach.
        const due = new Promise((arrived) => setTimeout(arrived, replyDelay));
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
        replyListeners.forEach((listener) => listener(id, true, reply.last));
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
