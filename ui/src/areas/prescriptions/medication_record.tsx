import { useState } from 'preact/hooks';
import type { ClinicalCard } from '../../session/areas';
import { useSession } from '../../session/session';
import { invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { ErrorLine, FieldGrid, useFormState, useSave, type Field, type Values } from '../../common/form';
import { showDate } from '../../common/dates';
import { stateWord } from './prescription_states';

type Result = Reply<'get_patient_medication_record_sukl'>;

const fields: Field[] = [
    { key: 'identificationMode', label: 'Identifikace pacienta', kind: 'select', wide: true,
        options: [['NAME_DOB', 'Jméno a datum narození'], ['NAME_DOB_ADDRESS', 'Jméno, datum narození a adresa'], ['ID_CARD', 'Číslo občanského průkazu']] },
    { key: 'firstName', column: null, label: 'Jméno' }, { key: 'lastName', column: null, label: 'Příjmení' },
    { key: 'birthDate', label: 'Datum narození', kind: 'date' },
    { key: 'monthsBack', column: null, label: 'Období (měsíce)', kind: 'whole', min: 1, max: 60, required: true },
    { key: 'street', column: null, label: 'Ulice a číslo domu', wide: true }, { key: 'city', column: null, label: 'Obec' }, { key: 'zip', column: null, label: 'PSČ' },
    { key: 'idCardNumber', column: null, label: 'Číslo OP' },
];

/// What the identification needs, so that the register is not asked in vain.
export function identificationError(values: Values): { field: string; text: string } | null {
    const text = (key: string) => String(values[key] ?? '').trim();
    if (values.identificationMode === 'NAME_DOB_ADDRESS') {
        if (!/^\d{5}$/.test(text('zip').replace(/\s/g, ''))) return { field: 'zip', text: 'PSČ má pět číslic.' };
        if (!text('city')) return { field: 'city', text: 'Vyplňte obec.' };
        if (!/\d/.test(text('street'))) return { field: 'street', text: 'Ulice musí obsahovat číslo domu.' };
    }
    if (values.identificationMode === 'ID_CARD' && !text('idCardNumber')) return { field: 'idCardNumber', text: 'Vyplňte číslo občanského průkazu.' };
    return null;
}

/// The patient's medication record at the drug agency, with the practice's own prescriptions of the period. It stores
/// nothing; the exchange's state is shown beside the rows, as the reply comes even when the exchange failed.
export function MedicationRecord(props: { card: ClinicalCard }) {
    const session = useSession();
    const patient = props.card.anamnesis;
    const form = useFormState(fields, {
        identificationMode: 'NAME_DOB', firstName: patient.firstName, lastName: patient.lastName, birthDate: patient.birthDate,
        street: patient.street, city: patient.city, zip: patient.zip, idCardNumber: patient.idCardNumber, monthsBack: '24',
    });
    const [result, setResult] = useState<Result | null>(null);
    const [demo, setDemo] = useState(false);
    const save = useSave();
    const load = (includeDemoSamples: boolean) => save.run(async () => {
        const values = form.read();
        if (!values) throw 'Opravte označená pole.';
        const missing = identificationError(values);
        if (missing) {
            form.showErrors({ [missing.field]: missing.text });
            throw missing.text;
        }
        const text = (key: string) => String(values[key] ?? '').trim();
        const reply = await invoke('get_patient_medication_record_sukl', { input: {
            patientId: patient.id, identificationMode: text('identificationMode'), idCardNumber: text('idCardNumber'),
            firstName: text('firstName'), lastName: text('lastName'), birthDate: text('birthDate'), street: text('street'),
            city: text('city'), zip: text('zip'), monthsBack: Number(values.monthsBack), actorUsername: session.username, includeDemoSamples,
        } });
        form.saved();
        setDemo(includeDemoSamples);
        setResult(reply);
    });
    return (
        <div id="medication-record-panel">
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <div class="actions">
                <button type="button" id="load-medication-record" disabled={save.busy} onClick={() => void load(false)}>Načíst lékový záznam</button>
                <button type="button" class="quiet" id="load-medication-demo" disabled={save.busy} onClick={() => void load(true)}>Načíst s ukázkovými daty (demo)</button>
                <BusyMark busy={save.busy} startedAt={save.startedAt} label="Dotaz do SÚKL" />
            </div>
            <ErrorLine text={save.error} />
            {result && (
                <div id="medication-record-result">
                    <p class="note" id="medication-record-status">SÚKL: {result.liveSuklStatus} – {result.liveSuklMessage}</p>
                    <p class="muted">{result.identificationSummary} · období {result.dateFrom} – {result.dateTo} · dotaz {result.queriedAt} · režim {result.erpMode}
                        {' '}· údaje pro registr obyvatel: {result.robVerified ? 'k dispozici (neověřeno)' : 'chybí'}</p>
                    {demo && <p class="warning">Obsahuje ukázková (vymyšlená) data, označená [DEMO].</p>}
                    {result.items.length === 0 ? <p class="list-state empty">Za zvolené období žádné záznamy.</p> : (
                        <table class="data rx-record">
                            <thead><tr><th>Předepsáno / vydáno</th><th>Lék</th><th>Množství</th><th>Stav</th><th>Předepsal</th><th>Zdroj</th></tr></thead>
                            <tbody>{result.items.map((item) => (
                                <tr class={item.isOwnFacility ? 'own' : ''}>
                                    <td>{showDate(item.issueDate)}{item.dispenseDate && <><br />{showDate(item.dispenseDate)}</>}</td>
                                    <td>{item.drugName} <span class="muted">{item.strength} {item.form} {item.package} {item.atc7}</span></td>
                                    <td>{item.quantity}{item.dispensedQuantity ? ` (vydáno ${item.dispensedQuantity})` : ''}</td>
                                    <td>{stateWord(item.statusSukl)}</td><td>{item.prescribingDoctor} {item.prescribingFacility}</td>
                                    <td>{item.idSukl.startsWith('DEMO-') ? 'ukázka' : item.isOwnFacility ? 'vlastní záznam ordinace (stav odhadnut)' : 'SÚKL'}</td>
                                </tr>
                            ))}</tbody>
                        </table>
                    )}
                    {result.soapLog && <details class="rx-log"><summary>Komunikace se SÚKL</summary><pre>{result.soapLog}</pre></details>}
                </div>
            )}
        </div>
    );
}
