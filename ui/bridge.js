// The page's one way to the program: invoke(command, args) resolves with the reply or rejects with the error text,
// and on(name, listener) hears the program's events.
(function () {
    const waiting = new Map();
    const listeners = new Map();
    let nextId = 1;
    const program = new Promise((resolve) => {
        new QWebChannel(qt.webChannelTransport, (channel) => {
            const bridge = channel.objects.talvoran;
            bridge.replied.connect((id, ok, text) => {
                const call = waiting.get(id);
                if (!call) return;
                waiting.delete(id);
                ok ? call.resolve(JSON.parse(text)) : call.reject(text);
            });
            bridge.event.connect((name, payload) => {
                for (const listener of listeners.get(name) || []) listener(JSON.parse(payload));
            });
            resolve(bridge);
        });
    });

    window.talvoran = {
        invoke(command, args = {}) {
            return program.then((bridge) => new Promise((resolve, reject) => {
                const id = nextId++;
                waiting.set(id, { resolve, reject });
                bridge.invoke(id, command, JSON.stringify(args));
            }));
        },
        on(name, listener) {
            if (!listeners.has(name)) listeners.set(name, new Set());
            listeners.get(name).add(listener);
            return () => listeners.get(name).delete(listener);
        },
    };
})();
