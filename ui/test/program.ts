// The program's side of the web channel for the page's tests: each test says how a command answers and sees what
// the page sent. Only the channel is replaced; the page's bridge runs as it does in the window.

type Answer = (args: Record<string, unknown>) => unknown;

const answers = new Map<string, Answer>();
const replyListeners: ((id: number, ok: boolean, text: string) => void)[] = [];
const eventListeners: ((name: string, payload: string) => void)[] = [];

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

export function resetProgram() {
    answers.clear();
    sent.length = 0;
    closeAnswers.length = 0;
}

const program = {
    invoke(id: number, command: string, args: string) {
        const parsed = JSON.parse(args) as Record<string, unknown>;
        sent.push({ command, args: parsed });
        const reply = answers.get(command);
        // Replies arrive later, as they do over the channel.
        setTimeout(() => {
            if (!reply) return replyListeners.forEach((listener) => listener(id, false, `Neznámý příkaz: ${command}`));
            try {
                const text = JSON.stringify(reply(parsed) ?? null);
                replyListeners.forEach((listener) => listener(id, true, text));
            } catch (failure) {
                replyListeners.forEach((listener) => listener(id, false, String(failure)));
            }
        }, 0);
    },
    holdClose() {
        closeAnswers.push('held');
    },
    answerClose(mayClose: boolean) {
        closeAnswers.push(mayClose);
    },
    replied: { connect: (listener: (id: number, ok: boolean, text: string) => void) => void replyListeners.push(listener) },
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
