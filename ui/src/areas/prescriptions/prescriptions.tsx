import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useShownUntilLeft } from '../../common/gone';
import type { PatientAreaProps } from '../../session/areas';
import { DataList, type Column } from '../../common/list';
import { usePanel, Workspace } from '../../common/workspace';
import { leaveThen } from '../../common/unsaved';
import { PrescriptionPrint } from '../printing/prescription_print';
import { ConnectionTest } from './connection_test';
import { MedicationRecord } from './medication_record';
import { PrescriptionDetail } from './prescription_detail';
import { PrescriptionForm } from './prescription_form';
import type { PrescriptionRow } from '../../common/prescription_kind';
import { Templates } from './templates';
import './prescriptions.css';
import { stateWord } from './prescription_states';

type Panel = { kind: 'edit'; row: PrescriptionRow | null; newType?: string } | { kind: 'print'; row: PrescriptionRow }
    | { kind: 'record' } | { kind: 'templates' } | { kind: 'connection' };

const columns: Column<PrescriptionRow>[] = [
    { key: 'issueDate', label: 'Datum', width: '82px', value: (row) => row.issueDate.split('.').reverse().join(''), render: (row) => row.issueDate },
    { key: 'docType', label: 'Druh', width: '88px', value: (row) => `${row.docType}${row.blueStripe ? ' (MP)' : ''}` },
    { key: 'items', label: 'Položky', width: 'minmax(0, 1fr)', value: (row) => row.items.map((item) => item.name).join(', ') },
    { key: 'statusSukl', label: 'Stav SÚKL', width: '104px', value: (row) => stateWord(row.statusSukl) },
    { key: 'idSukl', label: 'ID SÚKL', width: '112px', value: (row) => row.idSukl },
];

const titles: Record<Exclude<Panel['kind'], 'edit' | 'print'>, string> = {
    record: 'Lékový záznam pacienta (SÚKL)', templates: 'Šablony magistraliter', connection: 'Test spojení se SÚKL',
};

/// The patient's prescriptions and vouchers, newest first, with the chosen one's state at the drug agency under the
/// list and the editor in the panel beside it.
export function Prescriptions({ card, reload, readOnly, patientGone }: PatientAreaProps) {
    const opening = usePanel<Panel>();
    const panel = opening.open;
    const setPanel = opening.show;
    // Another prescription or panel opened over a form takes its place: what was typed there goes only on a yes.
    const choose = (next: Panel) => leaveThen(() => setPanel(next));
    const rows = card.prescriptions;
    const [chosenId, setChosenId] = useState<number | null>(rows?.[0]?.id ?? null);
    // Prescriptions that come after the tab was opened: the newest is chosen, as when they came with the card.
    const waited = useRef(rows === null);
    useLayoutEffect(() => {
        if (!rows || !waited.current) return;
        waited.current = false;
        setChosenId((id) => id ?? rows[0]?.id ?? null);
    }, [rows]);
    const chosen = rows?.find((row) => row.id === chosenId) ?? null;
    // A document that another station deleted stays with its refusal until the person leaves it.
    const place = useRef<HTMLDivElement>(null);
    const detail = useShownUntilLeft(place, chosen, chosenId);
    // The card holds the patient's contact, which a save writes: it is loaded again before anything else is saved.
    const changed = async (row: PrescriptionRow | null) => {
        setChosenId(row?.id ?? null);
        await reload();
    };
    let title = '';
    if (panel?.kind === 'edit') title = panel.row ? `${panel.row.docType} ze dne ${panel.row.issueDate}` : panel.newType?.startsWith('Poukaz') ? 'Nový poukaz' : 'Nový recept';
    else if (panel?.kind === 'print') title = `Tisk: ${panel.row.docType} ze dne ${panel.row.issueDate}`;
    else if (panel) title = titles[panel.kind];
    return (
        <div class="area-with-panel" id="prescriptions">
            <div class="area-main">
                <div class="actions rx-toolbar">
                    {!readOnly && <>
                        <button type="button" id="new-prescription" onClick={() => choose({ kind: 'edit', row: null, newType: 'Recept' })}>Nový recept</button>
                        <button type="button" id="new-voucher" onClick={() => choose({ kind: 'edit', row: null, newType: 'Poukaz-B' })}>Nový poukaz</button>
                    </>}
                    <button type="button" class="quiet" id="medication-record" onClick={() => choose({ kind: 'record' })}>Lékový záznam</button>
                    <button type="button" class="quiet" id="magistraliter-templates" onClick={() => choose({ kind: 'templates' })}>Šablony magistraliter</button>
                    <button type="button" class="quiet" id="sukl-connection" onClick={() => choose({ kind: 'connection' })}>Test spojení SÚKL</button>
                </div>
                <DataList id="prescription-list" label="Recepty a poukazy" rows={rows} columns={columns} rowKey={(row) => row.id}
                    empty="Pacient nemá žádný recept ani poukaz." selected={chosen} onSelect={(row) => setChosenId(row.id)}
                    onOpen={(row) => !readOnly && choose({ kind: 'edit', row })} />
                <div class={detail.gone ? 'detail-place record-gone' : 'detail-place'} ref={place}>
                    {detail.row && (
                        <PrescriptionDetail key={detail.row.id} row={detail.row} readOnly={readOnly} onChanged={changed}
                            onEdit={() => chosen && choose({ kind: 'edit', row: chosen })} onPrint={patientGone ? undefined : () => chosen && choose({ kind: 'print', row: chosen })}
                            gone={detail.gone} onLeave={() => setChosenId(null)} />
                    )}
                </div>
            </div>
            {panel && (
                // Each document's print a panel of its own: another of the day is never shown the last one's refusal.
                <Workspace key={panel.kind === 'print' ? `print-${panel.row.id}` : 'panel'} id="prescription-panel" record={panel} title={title} onClose={() => setPanel(null)}>
                    {panel.kind === 'edit' && (
                        <PrescriptionForm key={panel.row?.id ?? 'new'} card={card} row={panel.row} newType={panel.newType}
                            onSaved={async (row) => { if (!opening.opened.still()) return reload(); opening.opened.close(); await changed(row); }} />
                    )}
                    {panel.kind === 'print' && !patientGone && <PrescriptionPrint row={panel.row} card={card} onDone={opening.opened.close} />}
                    {panel.kind === 'record' && <MedicationRecord card={card} />}
                    {panel.kind === 'templates' && <Templates readOnly={readOnly} />}
                    {panel.kind === 'connection' && <ConnectionTest />}
                </Workspace>
            )}
        </div>
    );
}
