import { useState } from 'preact/hooks';
import { invoke, type Reply } from '../../common/bridge';
import { ErrorLine, Form, useSave } from '../../common/form';
import { notify } from '../../common/notices';
import { CodePicker } from '../../common/picker';
import { useUnsaved } from '../../common/unsaved';
import { searchDiagnoses } from './diagnosis_codes';
import { counted } from '../../common/plural';

type Outcome = Reply<'bulk_add_patient_diagnoses'>;

/// Standing diagnoses given at once to every patient that the list's filter shows.
export function BulkDiagnoses(props: { patientIds: number[]; onClose: () => void }) {
    const [chosen, setChosen] = useState<{ code: string; name: string }[]>([]);
    const [skipDuplicates, setSkipDuplicates] = useState(true);
    const [firstAsMain, setFirstAsMain] = useState(false);
    const [outcome, setOutcome] = useState<Outcome | null>(null);
    const save = useSave();
    const release = useUnsaved(chosen.length > 0 && !outcome);
    const add = () =>
        save.run(async () => {
            if (!chosen.length) throw 'Vyberte alespoň jednu diagnózu z číselníku.';
            const codes = chosen.map((one) => one.code).join(', ');
            if (!(await save.ask(`Přidat diagnózy ${codes} ${counted(props.patientIds.length, ['zobrazenému pacientovi', 'zobrazeným pacientům', 'zobrazeným pacientům'])}?`, { yes: 'Přidat', no: 'Zpět' }))) return;
            const done = await invoke('bulk_add_patient_diagnoses', { input: {
                patientIds: props.patientIds, diagnoses: chosen.map((one) => ({ codeMkn10: one.code, name: one.name, note: '' })),
                skipDuplicates, setFirstAsPrimary: firstAsMain } });
            release();
            setOutcome(done);
            notify(`Diagnózy přidány ${counted(done.updatedPatients, ['pacientovi', 'pacientům', 'pacientům'])}.`);
        });
    return (
        <section class="panel" id="bulk-diagnoses">
            <h1>Diagnózy pro {counted(props.patientIds.length, ['zobrazeného pacienta', 'zobrazené pacienty', 'zobrazených pacientů'])}</h1>
            <Form onSave={add}>
                <CodePicker id="bulk-diagnosis-search" label="Přidat diagnózu z číselníku MKN-10" codebook="diagnóz MKN-10" search={searchDiagnoses}
                    onPick={(hit) => setChosen((now) => (now.some((one) => one.code === hit.code) ? now : [...now, { code: hit.code, name: hit.name }]))} />
                <ul class="chosen-list">
                    {chosen.map((one, index) => (
                        <li>{index === 0 && firstAsMain ? <strong>{one.code}</strong> : one.code} {one.name}
                            <button type="button" class="quiet" onClick={() => setChosen(chosen.filter((other) => other !== one))}>odebrat</button></li>
                    ))}
                </ul>
                <label class="check"><input type="checkbox" checked={skipDuplicates} onChange={(event) => setSkipDuplicates(event.currentTarget.checked)} />
                    {' '}Vynechat diagnózy, které pacient už má</label>
                <label class="check"><input type="checkbox" checked={firstAsMain} onChange={(event) => setFirstAsMain(event.currentTarget.checked)} />
                    {' '}První diagnózu nastavit jako hlavní</label>
                <ErrorLine text={save.error} />
                {outcome && (
                    <p class="note" id="bulk-diagnoses-outcome">
                        Změněno pacientů: {outcome.updatedPatients} z {outcome.totalPatients}; přidáno diagnóz {outcome.insertedCount},
                        vynecháno již zapsaných {outcome.skippedExistingCount}. {outcome.resolvedDiagnoses.join('; ')}
                    </p>
                )}
                <div class="actions">
                    <button type="submit" id="bulk-diagnoses-add" disabled={save.busy || !props.patientIds.length}>Přidat diagnózy</button>
                    <button type="button" class="quiet" onClick={props.onClose}>Zpět na seznam</button>
                </div>
            </Form>
        </section>
    );
}
