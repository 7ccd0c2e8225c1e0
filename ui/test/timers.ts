// Every timer that the page's own code sets, with where it was set, until it fires or is cleared. A test's own
// timers, and those of the libraries, are not the page's.

type Kind = 'timeout' | 'interval';
const pending = new Map<unknown, string>();

function pageCaller(): string | null {
    const frames = (new Error().stack ?? '').split('\n').slice(1);
    const caller = frames.find((frame) => !frame.includes('/test/timers.ts'));
    if (!caller || !/\/src\/(app|common|areas|session)\//.test(caller) || /\.test\.tsx?/.test(caller)) return null;
    return caller.trim();
}

function track(kind: Kind) {
    const set = kind === 'timeout' ? globalThis.setTimeout : globalThis.setInterval;
    const clear = kind === 'timeout' ? globalThis.clearTimeout : globalThis.clearInterval;
    const tracked = ((handler: unknown, delay?: number, ...rest: unknown[]) => {
        const where = pageCaller();
        if (!where || typeof handler !== 'function') return set(handler as never, delay, ...rest);
        const id: unknown = set(((...args: unknown[]) => {
            if (kind === 'timeout') pending.delete(key(id));
            (handler as (...args: unknown[]) => void)(...args);
        }) as never, delay, ...rest);
        pending.set(key(id), `${kind} ${delay ?? 0} ms ${where}`);
        return id;
    }) as unknown as typeof setTimeout;
    const cleared = ((id: unknown) => {
        pending.delete(key(id));
        clear(id as never);
    }) as typeof clearTimeout;
    return { tracked, cleared, clear };
}

// Node's timers are objects, the document's numbers; either is kept by what it turns into as a number.
const key = (id: unknown) => (typeof id === 'object' && id !== null ? Number(id) : id);

const timeouts = track('timeout');
const intervals = track('interval');
globalThis.setTimeout = timeouts.tracked;
globalThis.clearTimeout = timeouts.cleared;
globalThis.setInterval = intervals.tracked as unknown as typeof setInterval;
globalThis.clearInterval = intervals.cleared as typeof clearInterval;

/// The page's timers still set, each cleared now so that none fires after its test; where each was set.
export function pendingPageTimers(): string[] {
    const left = [...pending.values()];
    for (const id of pending.keys()) {
        timeouts.clear(id as never);
        intervals.clear(id as never);
    }
    pending.clear();
    return left;
}
