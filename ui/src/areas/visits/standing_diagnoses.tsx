import type { PatientAreaProps } from '../../session/areas';
import { invoke } from '../../common/bridge';
import { showDate } from '../../common/dates';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { CodePicker } from '../../common/picker';
import { usePanel, Workspace } from '../../common/workspace';
import { showDiagnosis } from '../../common/code_words';
import { diagnosisCodeError, searchDiagnoses } from './diagnosis_codes';

type Diagnosis = PatientAreaProps['card']['permanentDiagnoses'][number];

const fields: Field[] = [
    { key: 'codeMkn10', column: 'pacient_diagnozy.kod_mkn10', label: 'Kód MKN-10', required: true, check: diagnosisCodeError },
    { key: 'name', column: 'pacient_diagnozy.nazev_diagnozy', label: 'Název', required: true },
    { key: 'note', column: 'pacient_diagnozy.poznamka', label: 'Poznámka', wide: true },
    { key: 'main', label: 'Hlavní diagnóza pacienta', kind: 'check' },
];
const isMain = (row: Diagnosis) => row.diagType === 'Hlavní';
const columns: Column<Diagnosis>[] = [
    { key: 'type', label: 'Typ', width: '80px', value: (row) => (isMain(row) ? 'hlavní' : 'vedlejší') },
    { key: 'code', label: 'Kód', width: '90px', value: (row) => showDiagnosis(row.codeMkn10) },
    { key: 'name', label: 'Název', width: 'minmax(160px, 3fr)', value: (row) => row.name },
    { key: 'from', label: 'Od', width: '100px', givesWay: 1, value: (row) => row.dateFrom, render: (row) => showDate(row.dateFrom) },
    { key: 'note', label: 'Poznámka', width: '2fr', givesWay: 2, value: (row) => row.note },
];

/// The patient's standing diagnoses, picked from the diagnosis codebook.
export function StandingDiagnoses({ card, reload, readOnly }: PatientAreaProps) {
    // Each new diagnosis opened is a panel of its own, the one open kept: a late answer of the last one's save leaves it open.
    const panel = usePanel<{ opened: number }>();
    const save = useSave();
    const makeMain = (row: Diagnosis) =>
        save.run(async () => {
            await invoke('set_primary_patient_diagnosis', { patientId: card.anamnesis.id, diagnosisId: row.id });
            notify(`${showDiagnosis(row.codeMkn10)} je nyní hlavní diagnóza.`);
            await reload();
        });
    const remove = (row: Diagnosis) =>
        save.run(async () => {
            if (!(await save.ask(`Smazat trvalou diagnózu ${showDiagnosis(row.codeMkn10)} ${row.name}?`))) return;
            await invoke('delete_patient_diagnosis', { diagnosisId: row.id });
            await reload();
        });
    return (
        <div class="area-with-panel">
            <div class="area-main">
                {!readOnly && <div class="actions"><button type="button" id="add-diagnosis" onClick={() => panel.show((was) => was ?? { opened: Date.now() })}>Přidat diagnózu</button></div>}
                <ErrorLine text={save.error} />
                <DataList label="Trvalé diagnózy" rows={card.permanentDiagnoses} rowKey={(row) => row.id} empty="Pacient nemá trvalé diagnózy."
                    columns={readOnly ? columns : [...columns, { key: 'actions', label: '', width: '190px', givesWay: 3, value: () => '',
                        render: (row) => <>
                            {!isMain(row) && <button type="button" class="quiet" data-main={row.id} onClick={() => void makeMain(row)}>Nastavit hlavní</button>}
                            <button type="button" class="quiet" onClick={() => void remove(row)}>Smazat</button>
                        </> }]} />
            </div>
            {panel.open && (
                <Workspace key={panel.key} panel={panel} title="Nová trvalá diagnóza" onClose={() => panel.show(null)}>
                    <DiagnosisForm patientId={card.anamnesis.id} onDone={async () => { panel.opened.close(); await reload(); }} />
                </Workspace>
            )}
        </div>
    );
}

function DiagnosisForm(props: { patientId: number; onDone: () => Promise<void> }) {
    const form = useFormState(fields, { main: false });
    const save = useSave();
    const submit = () =>
        save.run(async () => {
            const values = form.read();
            if (!values) return;
            // Only a request for the main type counts; the first diagnosis of a patient is the main one anyway.
            await invoke('add_patient_diagnosis', { input: {
                codeMkn10: String(values.codeMkn10), name: String(values.name), note: String(values.note ?? ''),
                diagType: values.main ? 'Hlavní' : 'Vedlejší', patientId: props.patientId } });
            form.saved();
            notify('Diagnóza přidána.');
            await props.onDone();
        });
    return (
        <Form id="diagnosis-form" locked={save.busy} onSave={submit}>
            <CodePicker id="standing-diagnosis-search" label="Hledat v číselníku MKN-10" codebook="diagnóz MKN-10" search={searchDiagnoses}
                onPick={(hit) => form.setMany({ codeMkn10: hit.code, name: hit.name })} />
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <ErrorLine text={save.error} />
            <div class="actions"><button type="submit" disabled={save.busy}>Uložit diagnózu</button></div>
        </Form>
    );
}
