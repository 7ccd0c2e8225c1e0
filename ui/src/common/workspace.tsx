import type { ComponentChildren } from 'preact';
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { focusFirstField } from './first_field';
import { useRecordGone } from './gone';
import { saveFormIn } from './form';
import { leaveThen, mayLeave, UnsavedScope, type Scope } from './unsaved';

/// What a drawing's follow-ups may do to its panel: they act only while the panel still shows the record that the
/// drawing showed.
export interface Opened<T> {
    /// Whether the panel still shows the record of the drawing, or what its follow-ups showed since.
    still(): boolean;
    /// Shows another record in its stead (the one that a save stored), or closes the panel with null.
    show(next: T | null): void;
    close(): void;
    /// A save or a deletion done: the panel closes, unless what was typed in it while the save was on its way is unsaved;
    /// it then shows the record as the save stored it, beside that typing, which the next save compares with and stores.
    done(stored?: T | null): void;
}

/// The record that a panel beside a list shows, `open`. The person opens, replaces and closes it by `replace` (asking
/// first over what a form holds unsaved) and `show`; a save's answer and the reads after it reach the panel only through
/// `opened`, bound to the record of the drawing that made the save's closures. Once the person has opened another record
/// in the panel, or closed it, a late answer leaves it as it is: the one place where a save's follow-up meets its panel.
export function usePanel<T>(initial: T | null = null) {
    const [open, setOpen] = useState<T | null>(initial);
    const now = useRef(open);
    // What the panel's forms hold unsaved.
    const scope = useRef<Scope>(new Set()).current;
    // Each record that the person opens is a form of its own; the record that its save stored, shown in its stead, is
    // not, so that what was typed meanwhile stays in it.
    const [key, setKey] = useState(0);
    // The record itself, or what to make of the one open now.
    const show = (next: T | null | ((was: T | null) => T | null)) => {
        const value = next instanceof Function ? next(now.current) : next;
        if (value !== now.current) setKey((count) => count + 1);
        now.current = value;
        setOpen(value);
    };
    const follow = (next: T | null) => {
        now.current = next;
        setOpen(next);
    };
    // What this drawing's follow-ups showed last: a follow-up that shows the stored record stays bound for its next step.
    const mine = { current: open };
    const still = () => now.current === mine.current;
    const opened: Opened<T> = {
        still,
        show(next) {
            if (!still()) return;
            mine.current = next;
            follow(next);
        },
        close() {
            opened.show(null);
        },
        done(stored) {
            opened.show(stored && scope.size ? stored : null);
        },
    };
    return {
        open,
        /// The key of the form that shows the record: another one for each record that the person opens.
        key,
        scope,
        /// The person's own choice, at once.
        show,
        /// Another record, or none, once what the panel's forms hold unsaved may go.
        replace: (next: T | null) => leaveThen(() => show(next)),
        opened,
    };
}

/// A form's panel beside the list that it edits, so that the banner and the list stay in view. Esc closes it, asking
/// first when it holds changes. `record` is what the panel opened, a new value each time a row is opened in it: a
/// refusal that its record is gone belongs to that opening, and the next one, of another row or of the same, starts
/// clean, its form drawn anew. Many titles do not name the record („Upravit kontakt“); a panel without a record is
/// known by its title. `panel`, in place of `record`: what `usePanel` holds, whose record and unsaved forms it shows.
export function Workspace(props: {
    id?: string; title: string; record?: unknown; panel?: { open: unknown; scope: Scope }; onClose: () => void; children: ComponentChildren;
}) {
    const panel = useRef<HTMLElement>(null);
    const own = useRef<Scope>(new Set()).current;
    const scope = props.panel?.scope ?? own;
    const record = props.panel ? props.panel.open : props.record;
    const opening = useRef({ record, count: 0, gone: false });
    // Only a refused opening gives its form up: until then a row opened in the panel keeps the form as its key has it,
    // and what is typed in it.
    if (opening.current.record !== record)
        opening.current = { record, count: opening.current.count + Number(opening.current.gone), gone: false };
    const gone = useRecordGone(panel, record === undefined ? props.title : opening.current.count);
    opening.current.gone = gone;
    useLayoutEffect(() => {
        // The first field takes the focus, so that typing starts at once; once closed, the panel gives the focus back
        // to where it was opened from. Done as the panel is drawn: a frame later the person may be typing in a field
        // of the panel already, and would lose the cursor and its picker's hits to the first field.
        const opener = document.activeElement;
        const element = panel.current;
        focusFirstField(element);
        return () => {
            const now = document.activeElement;
            const lost = !now || now === document.body || !now.isConnected || Boolean(element?.contains(now));
            // Once the panel has gone from the page, which it has when the unmount that runs this is done; no timer
            // outlives the panel.
            if (lost && opener instanceof HTMLElement) queueMicrotask(() => opener.isConnected && opener.focus());
        };
    }, []);
    const close = async () => {
        if (await mayLeave(scope)) props.onClose();
    };
    return (
        <aside class={gone ? 'workspace record-gone' : 'workspace'} id={props.id} ref={panel} aria-label={props.title}
            onKeyDown={(event) => {
                if (event.defaultPrevented) return;
                if (event.key === 'Escape') {
                    event.preventDefault();
                    void close();
                } else if (event.key === 'Enter' && event.ctrlKey && panel.current && saveFormIn(panel.current)) {
                    // From a part of the panel outside its form: the form's own button says that Ctrl+Enter saves.
                    event.preventDefault();
                }
            }}>
            <header class="workspace-head">
                <h2>{props.title}</h2>
                <button type="button" class="quiet" data-leaves aria-label="Zavřít panel" title="Zavřít (Esc)" onClick={() => void close()}>✕</button>
            </header>
            <div class="workspace-body" key={opening.current.count}><UnsavedScope.Provider value={scope}>{props.children}</UnsavedScope.Provider></div>
        </aside>
    );
}

