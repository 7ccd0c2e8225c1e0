import type { ComponentChildren } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { invoke } from './bridge';
import { BusyMark } from './busy';
import { ErrorLine, useSave } from './form';
import { holdFocusIn } from './modal';
import { notify } from './notices';
import { ask } from './question';

/// A record laid out for paper. Printing sends the shown page to the default printer at once, so it is confirmed
/// first; the print style sheet keeps only this view, with its own margins.
export function PrintView(props: { title: string; onClose: () => void; children: ComponentChildren }) {
    const save = useSave();
    const view = useRef<HTMLDivElement>(null);
    const printButton = useRef<HTMLButtonElement>(null);
    // Without a print view the shown page prints as it is; the page under the view takes no focus while it is open.
    useLayoutEffect(() => {
        document.body.classList.add('with-print-view');
        const release = holdFocusIn(view.current!, printButton.current);
        return () => {
            release();
            document.body.classList.remove('with-print-view');
        };
    }, []);
    const print = () =>
        save.run(async () => {
            if (!(await ask(`Vytisknout „${props.title}“ na výchozí tiskárnu?`, { yes: 'Tisknout', no: 'Zpět' }))) return;
            await invoke('show_print_ui_dialog');
            notify('Odesláno na tiskárnu.');
        });
    return (
        <div ref={view} class="print-screen" role="dialog" aria-modal="true" aria-label={props.title}
            onKeyDown={(event) => event.key === 'Escape' && !event.defaultPrevented && props.onClose()}>
            <div class="print-actions">
                <button type="button" id="print-confirm" ref={printButton} onClick={() => void print()} disabled={save.busy}>Tisknout…</button>
                <button type="button" class="quiet" onClick={props.onClose}>Zavřít náhled</button>
                <BusyMark busy={save.busy} startedAt={save.startedAt} label="Tisk" />
                <ErrorLine text={save.error} />
            </div>
            <article class="print-view">{props.children}</article>
        </div>
    );
}

/// A paper's labelled lines; a line with nothing to say is left off.
export function PaperLines(props: { lines: [label: string, value: string][] }) {
    return (
        <table>
            <tbody>
                {props.lines.filter(([, value]) => value).map(([label, value]) => <tr><th>{label}</th><td>{value}</td></tr>)}
            </tbody>
        </table>
    );
}
