import { useEffect, useRef } from 'preact/hooks';

/// Timers that go with their component: whatever is still set when it goes is cleared, and nothing is set after it
/// went, so that nothing fires into a screen, or a document, that is no longer there.
export function useLater() {
    const timers = useRef(new Set<number>()).current;
    const gone = useRef(false);
    useEffect(() => {
        gone.current = false;
        return () => {
            gone.current = true;
            for (const timer of timers) clearTimeout(timer);
            timers.clear();
        };
    }, []);
    return useRef((action: () => void, ms = 0) => {
        if (gone.current) return;
        const timer = window.setTimeout(() => {
            timers.delete(timer);
            action();
        }, ms);
        timers.add(timer);
    }).current;
}
