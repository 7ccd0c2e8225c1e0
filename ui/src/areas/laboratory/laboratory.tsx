import { useState } from 'preact/hooks';
import type { PatientAreaProps } from '../../session/areas';
import { invoke } from '../../common/bridge';
import { nowTime, showDate, today } from '../../common/dates';
import { saveAsRead, useBasis } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field, type Values } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { PrintView } from '../../common/print_view';
import { usePanel, Workspace } from '../../common/workspace';
import { LabImport } from './lab_import';
import { categories, categoryName, flagText, isManual, labValues, outOfRange, readableText, sortableMoment, type LabResult } from './lab_values';
import './laboratory.css';

export const labResultFields: Field[] = [
    { key: 'category', label: 'Kategorie', kind: 'select', options: categories },
    { key: 'date', label: 'Datum', kind: 'date', required: true },
    { key: 'time', label: 'Čas', kind: 'time', hint: 'Prázdný: bez času.' },
    { key: 'senderName', column: 'laborator_vysledky.odesilatel', label: 'Odesílatel', hint: 'Prázdný: „Ruční zápis“.', maxLength: 200 },
    { key: 'resultText', column: 'laborator_vysledky.vysledek_text', label: 'Výsledek', kind: 'area', required: true },
];

const columns: Column<LabResult>[] = [
    { key: 'date', label: 'Datum', width: '130px', value: sortableMoment, render: (row) => `${showDate(row.date)} ${row.time}` },
    { key: 'category', label: 'Kategorie', width: '120px', value: (row) => categoryName(row.category) },
    { key: 'sender', label: 'Odesílatel', width: '1.2fr', givesWay: 1, value: (row) => row.senderName },
    { key: 'text', label: 'Výsledek', width: 'minmax(140px, 2.2fr)', value: (row) => readableText(row.resultText.split('\n')[0] ?? '') },
    // The first line of a result may be in range while another is not: the list names what lies out of range.
    { key: 'outOfRange', label: 'Mimo rozmezí', width: '2fr', value: (row) => outOfRange(row).join(', '),
        render: (row) => <span class="out-of-range-mark" title={outOfRange(row).join(', ')}>{outOfRange(row).join(', ')}</span> },
    { key: 'source', label: 'Zdroj', width: '90px', givesWay: 2, value: (row) => (isManual(row) ? 'ruční' : row.dastaVersion) },
];

type Panel = { kind: 'form'; stored: Values } | { kind: 'import' } | null;

/// The patient's laboratory results by date, a manual result and the practice's import of laboratory files.
export function Laboratory({ card, reload, readOnly, patientGone }: PatientAreaProps) {
    const opening = usePanel<NonNullable<Panel>>();
    const panel = opening.open;
    const [chosen, setChosen] = useState<LabResult | null>(null);
    // The result as it was shown when the print was asked for: a refusal of one deleted meanwhile stays in view.
    const [printing, setPrinting] = useState<LabResult | null>(null);
    // Another result or the import opened over the form takes its place: what was typed there goes only on a yes.
    const choose = (next: typeof panel) => opening.replace(next);
    const shown = chosen && card.labResults.find((row) => row.id === chosen.id);
    return (
        <div class="area-with-panel" id="laboratory">
            <div class="area-main">
                {!readOnly && (
                    <div class="actions">
                        <button type="button" id="new-lab-result" onClick={() => choose({ kind: 'form', stored: { category: 'OBECNE', date: today(), time: nowTime() } })}>Nový výsledek</button>
                        <button type="button" id="open-lab-import" onClick={() => choose({ kind: 'import' })}>Import z laboratoře…</button>
                    </div>
                )}
                <DataList id="lab-results" label="Laboratorní výsledky" rows={card.labResults} columns={columns} rowKey={(row) => row.id}
                    empty="Pacient nemá žádné laboratorní výsledky." initialSort={{ key: 'date', down: true }}
                    selected={shown ?? null} onSelect={setChosen}
                    onOpen={(row) => !readOnly && isManual(row) && choose({ kind: 'form', stored: { ...row } })} />
                {shown && (
                    <LabResultDetail result={shown} readOnly={readOnly} onPrint={patientGone ? undefined : () => setPrinting(shown)}
                        onEdit={() => choose({ kind: 'form', stored: { ...shown } })} />
                )}
            </div>
            {panel?.kind === 'form' && (
                <Workspace id="lab-result-panel" panel={opening} title={panel.stored.id ? 'Upravit ruční výsledek' : 'Nový ruční výsledek'} onClose={() => opening.show(null)}>
                    <LabResultForm key={opening.key} stored={panel.stored} patientId={card.anamnesis.id}
                        onDone={async (row) => { opening.opened.done(row && { kind: 'form', stored: { ...row } }); await reload(); }} />
                </Workspace>
            )}
            {panel?.kind === 'import' && (
                <Workspace id="lab-import-panel" title="Import laboratorních výsledků" onClose={() => opening.show(null)}>
                    <LabImport patient={card.anamnesis} onImported={reload} />
                </Workspace>
            )}
            {printing && (
                <PrintView title={`Laboratorní výsledek ${showDate(printing.date)}`} record={{ labResultId: printing.id }} list="Seznam výsledků"
                    onClose={() => setPrinting(null)}>
                    <h1>Laboratorní výsledek</h1>
                    <p>{card.anamnesis.titleBefore} {card.anamnesis.firstName} {card.anamnesis.lastName} {card.anamnesis.titleAfter}, r. č. {card.anamnesis.birthNumber}</p>
                    <LabResultBody result={printing} />
                </PrintView>
            )}
        </div>
    );
}

function LabResultBody({ result }: { result: LabResult }) {
    const values = labValues(result);
    return (
        <>
            <p class="muted">{showDate(result.date)} {result.time} · {categoryName(result.category)} · {result.senderName}{result.fileName ? ` · ${result.fileName}` : ''}</p>
            {result.resultText && <pre class="lab-text">{readableText(result.resultText)}</pre>}
            {values.length > 0 && (
                <table class="lab-values">
                    <thead><tr><th>Kód</th><th>Název</th><th class="right">Hodnota</th><th>Jednotka</th><th>Rozmezí</th><th>Vůči rozmezí</th><th>Poznámka</th></tr></thead>
                    <tbody>
                        {values.map((value) => (
                            <tr class={value.flag ? 'out-of-range' : ''}>
                                <td>{value.code}</td><td>{value.name}</td><td class="right">{value.value}</td><td>{value.unit}</td>
                                <td>{value.refMin || value.refMax ? `${value.refMin} – ${value.refMax}` : ''}</td>
                                <td>{value.flag > 0 ? '▲ ' : value.flag < 0 ? '▼ ' : ''}{flagText(value.flag) || (value.scaleBar === '[-*-]' ? 'v rozmezí' : '')}</td><td>{value.note}</td>
                            </tr>
                        ))}
                    </tbody>
                </table>
            )}
        </>
    );
}

function LabResultDetail(props: { result: LabResult; readOnly: boolean; onEdit: () => void; onPrint?: () => void }) {
    return (
        <section class="lab-detail" id="lab-result-detail" aria-label="Vybraný výsledek">
            <div class="actions">
                {!props.readOnly && isManual(props.result) && <button type="button" id="edit-lab-result" onClick={props.onEdit}>Upravit</button>}
                {props.onPrint && <button type="button" id="print-lab-result" onClick={props.onPrint}>Tisk…</button>}
                {!isManual(props.result) && <span class="muted">Výsledek z laboratoře: upravit lze jen ruční zápisy.</span>}
            </div>
            <LabResultBody result={props.result} />
        </section>
    );
}

export function LabResultForm(props: { stored: Values; patientId: number; onDone: (stored?: object) => Promise<void> }) {
    const form = useFormState(labResultFields, props.stored);
    // What the save compares with: the result as opened, or as stored when a save was refused over it.
    const basis = useBasis(props.stored);
    const save = useSave('Seznam výsledků');
    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read) return;
            const id = typeof props.stored.id === 'number' ? props.stored.id : null;
            const edited = { ...basis.current, ...read };
            const inputOf = (row: Values) => ({
                id: typeof props.stored.id === 'number' ? props.stored.id : null, patientId: props.patientId,
                category: String(row.category || 'OBECNE'), date: String(row.date ?? ''), time: String(row.time ?? ''),
                resultText: String(row.resultText ?? ''), senderName: String(row.senderName ?? ''),
            });
            // The program compares what this station read of the fields that the person changed with the stored result,
            // and keeps what another workstation stored meanwhile in the rest.
            const send = (opened: Values | null) => invoke('save_patient_lab_result', {
                input: inputOf(edited), ...(opened ? { read: inputOf(opened) } : {}),
            });
            const row = await saveAsRead(id ? basis : null, send, form.showErrors);
            form.saved();
            notify('Laboratorní výsledek uložen.');
            await props.onDone(row as object);
        });
    const remove = () =>
        save.run(async () => {
            if (!(await save.ask(`Smazat laboratorní výsledek ze dne ${showDate(String(props.stored.date))}?`, { yes: 'Smazat', no: 'Ponechat' }))) return;
            await invoke('delete_patient_lab_result', { labResultId: Number(props.stored.id) });
            form.saved();
            notify('Laboratorní výsledek smazán.');
            await props.onDone();
        });
    return (
        <Form id="lab-result-form" onSave={submit}>
            <FieldGrid fields={labResultFields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <ErrorLine text={save.error} />
            <div class="actions">
                <button type="submit" id="save-lab-result" disabled={save.busy}>Uložit výsledek</button>
                {Boolean(props.stored.id) && <button type="button" class="danger" id="delete-lab-result" onClick={() => void remove()}>Smazat</button>}
            </div>
        </Form>
    );
}
