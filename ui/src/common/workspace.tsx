import type { ComponentChildren } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { mayLeave, UnsavedScope, type Scope } from './unsaved';

/// A form's panel beside the list that it edits, so that the banner and the list stay in view. Esc closes it, asking
/// first when it holds changes.
export function Workspace(props: { id?: string; title: string; onClose: () => void; children: ComponentChildren }) {
    const panel = useRef<HTMLElement>(null);
    const scope = useRef<Scope>(new Set()).current;
    useEffect(() => {
        // The first field takes the focus, so that typing starts at once.
        const first = panel.current?.querySelector<HTMLElement>('input:not([disabled]), select, textarea');
        first?.focus();
    }, []);
    const close = async () => {
        if (await mayLeave(scope)) props.onClose();
    };
    return (
        <aside class="workspace" id={props.id} ref={panel} aria-label={props.title}
            onKeyDown={(event) => {
                if (event.key === 'Escape' && !event.defaultPrevented) {
                    event.preventDefault();
                    void close();
                }
            }}>
            <header class="workspace-head">
                <h2>{props.title}</h2>
                <button type="button" class="quiet" aria-label="Zavřít panel" title="Zavřít (Esc)" onClick={() => void close()}>✕</button>
            </header>
            <div class="workspace-body"><UnsavedScope.Provider value={scope}>{props.children}</UnsavedScope.Provider></div>
        </aside>
    );
}
