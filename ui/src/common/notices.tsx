import { useEffect, useState } from 'preact/hooks';
import { useLater } from './later';

// Short confirmations that something was done; they fade, a refusal stays beside its form instead.
type Notice = { id: number; text: string; kind: 'done' | 'warning' };
let push: ((notice: Notice) => void) | null = null;
let nextId = 1;

export function notify(text: string, kind: Notice['kind'] = 'done') {
    push?.({ id: nextId++, text, kind });
}

export function Notices() {
    const [shown, setShown] = useState<Notice[]>([]);
    const later = useLater();
    useEffect(() => {
        push = (notice) => {
            setShown((now) => [...now, notice]);
            later(() => setShown((now) => now.filter((n) => n.id !== notice.id)), notice.kind === 'done' ? 4000 : 9000);
        };
        return () => (push = null);
    }, []);
    return (
        <div class="notices" role="status" aria-live="polite">
            {shown.map((notice) => <p class={`notice ${notice.kind}`} key={notice.id}>{notice.text}</p>)}
        </div>
    );
}
