import type { PatientAreaProps } from '../../session/areas';
import { invoke } from '../../common/bridge';
import { showDate } from '../../common/dates';
import { saveAsRead, useBasis } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field, type Values } from '../../common/form';
import { type Column as Saved } from '../../common/limits';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { mayLeave } from '../../common/unsaved';
import { usePanel, Workspace } from '../../common/workspace';

type Pregnancy = PatientAreaProps['card']['gravidities'][number];

const decimal = (key: string, label: string, column: Saved): Field => ({ key, label, kind: 'decimal', positive: true, column });
export const pregnancyFields: Field[] = [
    { key: 'zahajeni', label: 'Zahájení', kind: 'date' }, { key: 'ukonceni', label: 'Ukončení', kind: 'date' },
    { key: 'tp', label: 'Termín porodu', kind: 'date' }, { key: 'zpusobUkonceni', column: 'seznam_gravidit.zpusob_ukonceni', label: 'Způsob ukončení' },
    { key: 'predchoziTehotenstvi', column: 'seznam_gravidit.predchozi_tehotenstvi', label: 'Předchozí těhotenství', wide: true },
    { key: 'kolpo', column: 'seznam_gravidit.kolpo', label: 'Kolposkopie' }, { key: 'cyto', column: 'seznam_gravidit.cyto', label: 'Cytologie' }, { key: 'ko', label: 'Krevní obraz (datum)', kind: 'date' },
    decimal('htk', 'Hematokrit', 'seznam_gravidit.htk'), decimal('hb', 'Hemoglobin', 'seznam_gravidit.hb'), decimal('leu', 'Leukocyty', 'seznam_gravidit.leu'),
    decimal('vyska', 'Výška (cm)', 'seznam_gravidit.vyska'), decimal('hmotnost', 'Hmotnost (kg)', 'seznam_gravidit.hmotnost'),
    decimal('panev1', 'Dist. bispinalis', 'seznam_gravidit.panev_1'), decimal('panev2', 'Dist. bicristalis', 'seznam_gravidit.panev_2'),
    decimal('panev3', 'Dist. bitrochanterica', 'seznam_gravidit.panev_3'), decimal('panev4', 'Conjugata externa', 'seznam_gravidit.panev_4'),
    { key: 'maxGravi', column: 'seznam_gravidit.max_gravi', label: 'Max Gravi', kind: 'whole', positive: true },
    { key: 'anamneza', column: 'seznam_gravidit.anamneza', label: 'Anamnéza', kind: 'area' }, { key: 'interniVysetreni', column: 'seznam_gravidit.interni_vysetreni', label: 'Interní vyšetření', kind: 'area' },
    { key: 'popis', column: 'seznam_gravidit.popis', label: 'Popis', kind: 'area' },
];
const textKeys = pregnancyFields.map((field) => field.key);

const columns: Column<Pregnancy>[] = [
    { key: 'poradi', label: 'Pořadí', width: '60px', value: (row) => row.poradi },
    { key: 'zahajeni', label: 'Zahájení', width: '95px', value: (row) => showDate(row.zahajeni) },
    { key: 'tp', label: 'Termín porodu', width: '95px', value: (row) => showDate(row.tp) },
    { key: 'ukonceni', label: 'Ukončení', width: '95px', value: (row) => showDate(row.ukonceni) },
    { key: 'zpusob', label: 'Jak ukončeno', width: '1fr', value: (row) => row.zpusobUkonceni },
    { key: 'popis', label: 'Popis', width: '1fr', givesWay: 1, value: (row) => row.popis },
];

/// The patient's pregnancies; each keeps its order number, which a save without it would renumber.
export function Pregnancies({ card, reload, readOnly }: PatientAreaProps) {
    const panel = usePanel<Values>();
    const editing = panel.open;
    // Another row replaces the open form only when what it holds may go.
    const setEditing = (next: Values | null) => void mayLeave().then((yes) => yes && panel.show(next));
    return (
        <div class="area-with-panel" id="pregnancies">
            <div class="area-main">
                {!readOnly && <div class="actions"><button type="button" id="add-pregnancy" onClick={() => setEditing({})}>Nové těhotenství</button></div>}
                <DataList label="Těhotenství" rows={card.gravidities} columns={columns} rowKey={(row) => row.id}
                    empty="Pacientka nemá zaznamenané těhotenství." onOpen={(row) => !readOnly && setEditing({ ...row })} />
            </div>
            {editing && (
                <Workspace panel={panel} title={editing.id ? `Těhotenství č. ${String(editing.poradi)}` : 'Nové těhotenství'} onClose={() => setEditing(null)}>
                    <PregnancyForm key={panel.key} stored={editing} patientId={card.anamnesis.id} onDone={async (row) => { panel.opened.done(row as Values | undefined); await reload(); }}
                        visitDates={card.visits.filter((visit) => editing.id && visit.seznamGraviditId === editing.id).map((visit) => visit.date)} />
                </Workspace>
            )}
        </div>
    );
}

export function PregnancyForm(props: { stored: Values; patientId: number; visitDates?: string[]; onDone: (stored?: object) => Promise<void> }) {
    const form = useFormState(pregnancyFields, props.stored);
    // What the save compares with: the pregnancy as opened, or as stored when a save was refused over it.
    const basis = useBasis(props.stored);
    const save = useSave('Seznam těhotenství');
    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read) return;
            const id = typeof props.stored.id === 'number' ? props.stored.id : null;
            const edited = { ...basis.current, ...read };
            const inputOf = (row: Values) => ({
                ...Object.fromEntries(textKeys.map((key) => [key, row[key] === undefined || row[key] === null ? '' : String(row[key])])),
                id: typeof props.stored.id === 'number' ? props.stored.id : null,
                patientId: props.patientId,
                poradi: typeof row.poradi === 'number' ? row.poradi : null,
            });
            // The program compares what this station read of the fields that the person changed with the stored pregnancy.
            // The program keeps what another workstation stored meanwhile wherever the person left the field as read.
            const send = (opened: Values | null) => invoke('save_patient_gravidita', { input: inputOf(edited), read: opened ? inputOf(opened) : undefined });
            const row = await saveAsRead(id ? basis : null, send, form.showErrors);
            form.saved();
            notify('Těhotenství uloženo.');
            await props.onDone(row as object);
        });
    const remove = () =>
        save.run(async () => {
            // The deletion takes the pregnancy's visits with it: the question names them.
            const dates = props.visitDates ?? [];
            const visits = dates.length
                ? ` Smažou se i jeho těhotenské návštěvy (${dates.length}): ${dates.map(showDate).join(', ')}.`
                : ' Nemá žádnou těhotenskou návštěvu.';
            if (!(await save.ask(`Smazat těhotenství č. ${String(props.stored.poradi)}?${visits}`,
                { yes: dates.length ? 'Smazat i s návštěvami' : 'Smazat', no: 'Ponechat' }))) return;
            await invoke('delete_patient_gravidita', { graviditaId: Number(props.stored.id), patientId: props.patientId });
            form.saved();
            notify('Těhotenství smazáno.');
            await props.onDone();
        });
    return (
        <Form id="pregnancy-form" onSave={submit}>
            {props.stored.preneseno ? <p class="muted">Přeneseno: {String(props.stored.preneseno)}</p> : null}
            <FieldGrid fields={pregnancyFields} values={form.values} errors={form.errors} onChange={form.set} columns={3} />
            <ErrorLine text={save.error} />
            <div class="actions">
                <button type="submit" id="save-pregnancy" disabled={save.busy}>Uložit těhotenství</button>
                {Boolean(props.stored.id) && <button type="button" class="danger" id="delete-pregnancy" onClick={() => void remove()}>Smazat</button>}
            </div>
        </Form>
    );
}
