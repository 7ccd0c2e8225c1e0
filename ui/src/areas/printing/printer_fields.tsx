import { BusyMark } from '../../common/busy';
import { paperSizes, visualTemplates, type PrintChoice } from './printer_choice';
import type { usePrinters } from './printer_choice';

const stateId = 'print-printers-state';

/// The printer, and for forms the paper and the layout, as this workstation last chose them. How the asking for the
/// printers stands is told by `PrintersState`, below the print's button.
export function PrinterFields(props: {
    choice: PrintChoice; onChange: (choice: PrintChoice) => void; printers: ReturnType<typeof usePrinters>; forms?: boolean;
}) {
    const { printers, error } = props.printers;
    const names = printers?.printers ?? [];
    const set = (key: keyof PrintChoice, value: string) => props.onChange({ ...props.choice, [key]: value });
    return (
        <div class="grid print-choice">
            <div class="cell">
                <label for="print-printer">Tiskárna</label>
                <select id="print-printer" value={props.choice.printerName} aria-describedby={error ? stateId : undefined} onChange={(event) => set('printerName', event.currentTarget.value)}>
                    <option value="">Výchozí tiskárna{printers?.defaultPrinter ? ` (${printers.defaultPrinter})` : ''}</option>
                    {names.map((name) => <option value={name}>{name}</option>)}
                    {props.choice.printerName && !names.includes(props.choice.printerName) && printers &&
                        <option value={props.choice.printerName}>{props.choice.printerName} (nenalezena)</option>}
                </select>
            </div>
            {props.forms && <>
                <div class="cell">
                    <label for="print-paper">Formát papíru</label>
                    <select id="print-paper" value={props.choice.paperSize} onChange={(event) => set('paperSize', event.currentTarget.value)}>
                        {paperSizes.map(([code, label]) => <option value={code}>{label}</option>)}
                    </select>
                </div>
                <div class="cell">
                    <label for="print-template">Vzhled</label>
                    <select id="print-template" value={props.choice.visualTemplate} onChange={(event) => set('visualTemplate', event.currentTarget.value)}>
                        {visualTemplates.map(([code, label]) => <option value={code}>{label}</option>)}
                    </select>
                </div>
            </>}
        </div>
    );
}

/// That the printers are being asked for, or why they could not be listed. It stands below the print's button: the
/// answer may come as the person aims at the button, and a line that grows or goes above it would move the button away
/// from under the pointer, so that the press lands on another field.
export function PrintersState(props: { printers: ReturnType<typeof usePrinters> }) {
    const { printers, error, askedAt } = props.printers;
    if (error) return <p class="field-error" id={stateId}>{error}</p>;
    if (printers) return null;
    return <p id={stateId}><BusyMark busy startedAt={askedAt} label="Zjišťuji tiskárny" /></p>;
}
