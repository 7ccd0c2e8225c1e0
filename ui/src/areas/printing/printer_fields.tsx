import { useState } from 'preact/hooks';
import { BusyMark } from '../../common/busy';
import { paperSizes, visualTemplates, type PrintChoice } from './printer_choice';
import type { usePrinters } from './printer_choice';

/// The printer, and for forms the paper and the layout, as this workstation last chose them.
export function PrinterFields(props: {
    choice: PrintChoice; onChange: (choice: PrintChoice) => void; printers: ReturnType<typeof usePrinters>; forms?: boolean;
}) {
    const { printers, error } = props.printers;
    const [askedAt] = useState(Date.now);
    const names = printers?.printers ?? [];
    const set = (key: keyof PrintChoice, value: string) => props.onChange({ ...props.choice, [key]: value });
    return (
        <div class="grid print-choice">
            <div class="cell">
                <label for="print-printer">Tiskárna</label>
                <select id="print-printer" value={props.choice.printerName} onChange={(event) => set('printerName', event.currentTarget.value)}>
                    <option value="">Výchozí tiskárna{printers?.defaultPrinter ? ` (${printers.defaultPrinter})` : ''}</option>
                    {names.map((name) => <option value={name}>{name}</option>)}
                    {props.choice.printerName && !names.includes(props.choice.printerName) && printers &&
                        <option value={props.choice.printerName}>{props.choice.printerName} (nenalezena)</option>}
                </select>
                {!printers && !error && <BusyMark busy startedAt={askedAt} label="Zjišťuji tiskárny" />}
                {error && <span class="field-error">{error}</span>}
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
