// The page's one way to the program: every command goes through `invoke`, every event through `on`.

import type { Commands } from './generated/commands';

interface ProgramObject {
    invoke(id: number, command: string, args: string): void;
    replied: { connect(listener: (id: number, ok: boolean, text: string) => void): void };
    event: { connect(listener: (name: string, payload: string) => void): void };
}

declare const QWebChannel: new (
    transport: unknown,
    ready: (channel: { objects: { talvoran: ProgramObject } }) => void,
) => unknown;
declare const qt: { webChannelTransport: unknown };

type Listener = (payload: unknown) => void;

const waiting = new Map<number, { resolve: (value: unknown) => void; reject: (reason: string) => void }>();
const listeners = new Map<string, Set<Listener>>();
let nextId = 1;

const program = new Promise<ProgramObject>((resolve) => {
    new QWebChannel(qt.webChannelTransport, (channel) => {
        const bridge = channel.objects.talvoran;
        bridge.replied.connect((id, ok, text) => {
            const call = waiting.get(id);
            if (!call) return;
            waiting.delete(id);
            if (ok) call.resolve(JSON.parse(text));
            else call.reject(text);
        });
        bridge.event.connect((name, payload) => {
            const parsed: unknown = JSON.parse(payload);
            for (const listener of listeners.get(name) ?? []) listener(parsed);
        });
        resolve(bridge);
    });
});

/// The arguments of a command as `invoke` takes them: left out where the command needs none.
export type CommandArgs<C extends keyof Commands> = {} extends Commands[C]['args']
    ? [args?: Commands[C]['args']]
    : [args: Commands[C]['args']];

/// Resolves with the command's reply, or rejects with its Czech error text.
export function invoke<C extends keyof Commands>(command: C, ...args: CommandArgs<C>): Promise<Commands[C]['reply']> {
    return program.then(
        (bridge) =>
            new Promise<Commands[C]['reply']>((resolve, reject) => {
                const id = nextId++;
                waiting.set(id, { resolve: resolve as (value: unknown) => void, reject });
                bridge.invoke(id, command, JSON.stringify(args[0] ?? {}));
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

/// The error text of a failed command, whatever it was thrown as.
export function errorText(error: unknown): string {
    return typeof error === 'string' ? error : error instanceof Error ? error.message : String(error);
}

// The window's own tests reach the commands the same way.
(window as unknown as { talvoran: unknown }).talvoran = { invoke, on };
