import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useLater } from './later';

// Short confirmations that something was done; they fade, a refusal stays beside its form instead. A notice belongs
// to the screen where it was raised: once the person goes elsewhere it is gone, and it never lies over a control.
type Notice = { id: number; text: string; kind: 'done' | 'warning'; place: string; input: number };
let push: ((notice: Notice) => void) | null = null;
let nextId = 1;

// Where the person is, one part a level (the frame's screen, the card's tab), and who listens for a move.
const levels = new Map<string, string>();
let moved: (() => void) | null = null;
const currentPlace = () => [...levels].sort(([a], [b]) => a.localeCompare(b)).map(([, key]) => key).join('/');
// A notice raised since the person last pressed a key or a mouse button tells of a move that the program then made
// itself (a card closed after its patient was deleted, the login after a new connection), and goes with it; a move
// that the person makes leaves every earlier notice behind.
let inputs = 0;
const pressed = () => void ++inputs;

export function notify(text: string, kind: Notice['kind'] = 'done') {
    push?.({ id: nextId++, text, kind, place: currentPlace(), input: inputs });
}

/// Says which screen a level of the page shows now, as `key`; notices of another screen then go.
export function usePlace(level: string, key: string) {
    useLayoutEffect(() => {
        levels.set(level, key);
        moved?.();
        return () => {
            levels.delete(level);
            moved?.();
        };
    }, [level, key]);
}

const controls = 'button, input, select, textarea, summary, a[href], [role="tab"]';
const gap = 12;

/// Where the notices stand: as low as they lie over no control that is drawn, on the right where both sides are free;
/// where no place is free, where they cover the fewest.
function placeClear(stack: HTMLElement) {
    // Measured where the style sheet puts them, so that a longer notice takes its own width.
    stack.style.left = '';
    stack.style.top = '';
    stack.style.right = '';
    stack.style.bottom = '';
    const width = stack.offsetWidth;
    const height = stack.offsetHeight;
    if (!width || !height) return;
    const drawn = [...document.querySelectorAll<HTMLElement>(controls)]
        .filter((control) => !stack.contains(control))
        .map((control) => control.getBoundingClientRect())
        .filter((rect) => rect.width > 0 && rect.height > 0 && rect.bottom > 0 && rect.top < innerHeight);
    let best: { left: number; top: number; covered: number } | null = null;
    for (let top = innerHeight - gap - height; top >= gap && best?.covered !== 0; top -= 8) {
        for (const left of [innerWidth - gap - width, gap]) {
            const covered = drawn.filter((rect) => rect.left < left + width && left < rect.right && rect.top < top + height && top < rect.bottom).length;
            if (!best || covered < best.covered) best = { left, top, covered };
            if (!covered) break;
        }
    }
    if (!best) return;
    stack.style.left = `${Math.max(gap, best.left)}px`;
    stack.style.top = `${best.top}px`;
    stack.style.right = 'auto';
    stack.style.bottom = 'auto';
}

export function Notices() {
    const [shown, setShown] = useState<Notice[]>([]);
    const stack = useRef<HTMLDivElement>(null);
    const later = useLater();
    useEffect(() => {
        push = (notice) => {
            setShown((now) => [...now, notice]);
            later(() => setShown((now) => now.filter((n) => n.id !== notice.id)), notice.kind === 'done' ? 4000 : 9000);
        };
        moved = () => {
            const place = currentPlace();
            setShown((now) => now.filter((notice) => notice.place === place || notice.input === inputs)
                .map((notice) => (notice.input === inputs ? { ...notice, place } : notice)));
        };
        document.addEventListener('keydown', pressed, true);
        document.addEventListener('mousedown', pressed, true);
        return () => {
            push = null;
            moved = null;
            document.removeEventListener('keydown', pressed, true);
            document.removeEventListener('mousedown', pressed, true);
        };
    }, []);
    // While a notice is shown, it moves off whatever comes under it: a panel that opens, a list that scrolls.
    useLayoutEffect(() => {
        const element = stack.current;
        if (!element || !shown.length) return;
        let frame = 0;
        const again = () => {
            if (!frame) frame = requestAnimationFrame(() => {
                frame = 0;
                placeClear(element);
            });
        };
        placeClear(element);
        const changes = new MutationObserver((records) => records.some((record) => !element.contains(record.target)) && again());
        changes.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['class', 'style', 'open', 'hidden'] });
        window.addEventListener('resize', again);
        document.addEventListener('scroll', again, true);
        return () => {
            cancelAnimationFrame(frame);
            changes.disconnect();
            window.removeEventListener('resize', again);
            document.removeEventListener('scroll', again, true);
        };
    }, [shown]);
    return (
        <div class="notices" role="status" aria-live="polite" ref={stack}>
            {shown.map((notice) => <p class={`notice ${notice.kind}`} key={notice.id}>{notice.text}</p>)}
        </div>
    );
}
