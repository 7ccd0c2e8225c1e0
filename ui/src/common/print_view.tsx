import type { ComponentChildren } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { invoke, refusalKind, type Args } from './bridge';
import { BusyMark } from './busy';
import { ErrorLine, useSave } from './form';
import { useRecordGone } from './gone';
import { holdFocusIn } from './modal';
import { notify } from './notices';

/// What failed, said so that a person knows the print did not happen where no printer or print service answered; the
/// native text stays as it stands.
export function printRefusal(text: string, failure: unknown) {
    return refusalKind(failure) === 'noPrinter' ? `Na tomto počítači není k dispozici žádná tiskárna, nebo tisková služba neodpovídá: nic se nevytisklo. ${text}` : text;
}

/// A record laid out for paper. Printing sends the shown page to the default printer at once, so it is confirmed
/// first; the print style sheet keeps only this view, with its own margins. `record` names the stored record shown,
/// which the program reads again right before it prints and refuses once another station deleted it; `list` names the list that
/// is then read again. A list printed whole is read again first (`readAgain`), so that it prints what is stored now.
export function PrintView(props: {
    title: string; record?: Args<'show_print_ui_dialog'>; list?: string; readAgain?: () => Promise<void>;
    onClose: () => void; children: ComponentChildren;
}) {
    const save = useSave(props.list);
    const view = useRef<HTMLDivElement>(null);
    const printButton = useRef<HTMLButtonElement>(null);
    // A record deleted meanwhile is offered no print: the refusal stays, and the way out.
    const gone = useRecordGone(view);
    // Without a print view the shown page prints as it is; the page under the view takes no focus while it is open.
    const close = useRef(props.onClose);
    close.current = props.onClose;
    useLayoutEffect(() => {
        document.body.classList.add('with-print-view');
        const release = holdFocusIn(view.current!, printButton.current);
        // A print button that goes grey while it prints drops the focus to the page's body: Esc still closes from there.
        const onKey = (event: KeyboardEvent) => {
            const from = event.target;
            if (event.key !== 'Escape' || event.defaultPrevented) return;
            if (from === document.body || (from instanceof Node && view.current?.contains(from))) close.current();
        };
        document.addEventListener('keydown', onKey);
        return () => {
            document.removeEventListener('keydown', onKey);
            release();
            document.body.classList.remove('with-print-view');
        };
    }, []);
    const print = () =>
        save.run(async () => {
            if (!(await save.ask(`Vytisknout „${props.title}“ na výchozí tiskárnu?`, { yes: 'Tisknout', no: 'Zpět' }))) return;
            if (props.readAgain) {
                await props.readAgain();
                // Drawn before the page is taken.
                await new Promise((drawn) => setTimeout(drawn, 0));
            }
            await invoke('show_print_ui_dialog', props.record ?? {});
            notify('Odesláno na tiskárnu.');
        });
    return (
        <div ref={view} class={gone ? 'print-screen record-gone' : 'print-screen'} role="dialog" aria-modal="true" aria-label={props.title}>
            <div class="print-actions">
                {!gone && <button type="button" id="print-confirm" ref={printButton} onClick={() => void print()} disabled={save.busy}>Tisknout…</button>}
                <button type="button" class="quiet" data-leaves onClick={props.onClose}>Zavřít náhled</button>
                <BusyMark busy={save.busy} startedAt={save.startedAt} label="Tisk" />
                <ErrorLine text={save.error && printRefusal(save.error, save.refused)} />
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
