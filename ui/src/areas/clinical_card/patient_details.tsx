import { useRef } from 'preact/hooks';
import type { PatientAreaProps } from '../../session/areas';
import { rights } from '../../session/rights';
import { isAdmin, rightLevel, useSession } from '../../session/session';
import { invoke, type Args } from '../../common/bridge';
import { saveAsRead, useBasis } from '../../common/fresh_row';
import { isGone } from '../../common/gone';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { notify } from '../../common/notices';
import { cleanHtml } from '../../common/sanitize';
import { mayKeepUnreadable, unreadableNumber, useBirthNumberFill, withHandEntry } from '../patients/birth_number_field';
import { forgetPatient } from '../patients/patient_register';

const email = (text: string) => (/^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(text) ? null : 'Zadejte e-mail ve tvaru jmeno@domena.cz.');

const identityFields: Field[] = [
    { key: 'titleBefore', column: 'pacienti.titul_pred', label: 'Titul před' }, { key: 'lastName', column: 'pacienti.prijmeni', label: 'Příjmení', required: true },
    { key: 'firstName', column: 'pacienti.jmeno', label: 'Jméno', required: true }, { key: 'titleAfter', column: 'pacienti.titul_za', label: 'Titul za' },
    { key: 'birthNumber', column: 'pacienti.rodne_cislo', label: 'Rodné číslo' }, { key: 'birthDate', label: 'Datum narození', kind: 'date' },
    { key: 'sex', label: 'Pohlaví', kind: 'select', options: [['', '— nevybráno —'], ['M', 'muž'], ['Ž', 'žena'], ['Z', 'žena (starší zápis)']] },
    { key: 'insuranceCode', column: 'pacienti.pojistovna_kod', label: 'Pojišťovna (kód)', check: (text) => (/^\d{3}$/.test(text) ? null : 'Kód pojišťovny má tři číslice.') },
    { key: 'street', column: 'pacienti.ulice', label: 'Ulice' }, { key: 'city', column: 'pacienti.obec', label: 'Obec' },
    { key: 'zip', column: 'pacienti.psc', label: 'PSČ', check: (text) => (/^\d{3} ?\d{2}$/.test(text) ? null : 'PSČ má pět číslic.') },
    { key: 'phone', column: 'pacienti.telefon', label: 'Telefon' }, { key: 'email', column: 'pacienti.email', label: 'E-mail', check: email },
    { key: 'bloodGroup', column: 'pacienti.krevni_skupina', label: 'Krevní skupina' }, { key: 'allergies', column: 'pacienti.alergie', label: 'Alergie', wide: true },
];
const anamnesisFields: Field[] = [
    { key: 'oaOsobni', column: 'pacienti.oa_ambulantni', label: 'Osobní anamnéza', kind: 'area' }, { key: 'raRodinna', column: 'pacienti.ra_ambulantni', label: 'Rodinná anamnéza', kind: 'area' },
    { key: 'saSocialni', column: 'pacienti.sa_ambulantni', label: 'Sociální anamnéza', kind: 'area' }, { key: 'faFarmakologicka', column: 'pacienti.fa_ambulantni', label: 'Farmakologická anamnéza', kind: 'area' },
    { key: 'noNynejsiOnemocneni', column: 'pacienti.nynejsi_onemocneni', label: 'Nynější onemocnění', kind: 'area' },
];
const allFields = [...identityFields, ...anamnesisFields];

/// The patient's identity and anamnesis. The save sends the whole stored card back with the form's changes, so that
/// fields without an input here keep their values.
export function PatientDetails({ card, reload, readOnly, closeCard }: PatientAreaProps) {
    const session = useSession();
    const patient = card.anamnesis;
    const form = useFormState(allFields, patient);
    const { change, warning } = useBirthNumberFill(form, String(patient.birthNumber ?? ''));
    const save = useSave();
    // What the form's values are compared with: the card as read, or as stored when a save was refused over it. A card
    // read again while the person types, as after a refusal, leaves it; one read after a save takes its place.
    const source = useRef(patient);
    if (source.current !== patient && form.follows) source.current = patient;
    const basis = useBasis(patient, source.current);
    const mayDelete = isAdmin(session) || rightLevel(session.prava, rights.deletePatient) === 'W'
        || rightLevel(session.prava, 'ambulance_smazat') === 'W';

    const submit = () =>
        save.run(async () => {
            const values = form.read();
            if (!values || !(await mayKeepUnreadable(values, String(patient.birthNumber ?? ''), form.showErrors))) return;
            // Another workstation may have written the row since the card was read: the program lays only what the
            // person changed over it.
            const edited = { ...basis.current, ...values };
            const input = { ...edited, richTextMap: cleanRichTextMap(String(edited.richTextMap ?? '')) };
            await saveAsRead(basis, (read) => invoke('update_patient_card', {
                input: input as Args<'update_patient_card'>['input'],
                read: read as unknown as Args<'update_patient_card'>['read'],
            }), form.showErrors).catch(async (failure: unknown) => {
                // The card says above the tabs that the patient is gone before the refusal comes into view, so that the
                // line it adds does not push the refusal under the bar of buttons.
                if (isGone(failure)) await reload();
                throw failure;
            });
            form.saved();
            await reload();
            notify('Karta pacienta uložena.');
        });
    const remove = () =>
        save.run(async () => {
            const name = `${String(patient.lastName)} ${String(patient.firstName)}`;
            if (!(await save.ask(`Opravdu smazat pacienta ${name} se všemi záznamy? Akci nelze vrátit.`, { yes: 'Smazat', no: 'Ponechat' }))) return;
            await invoke('delete_patient', { patientId: patient.id, actorUsername: session.username });
            forgetPatient(patient.id);
            form.saved();
            notify(`Pacient ${name} smazán.`);
            closeCard();
        });

    return (
        <Form class="tab-body" id="patient-details" onSave={submit}>
            <h2>Osobní údaje</h2>
            <FieldGrid fields={withHandEntry(identityFields, unreadableNumber(form.values, String(patient.birthNumber ?? '')) !== null)
                .map((field) => field.key === 'birthNumber' && warning ? { ...field, hint: warning } : field)}
                values={form.values} errors={form.errors} onChange={change} />
            <h2>Anamnéza</h2>
            <FieldGrid fields={anamnesisFields} values={form.values} errors={form.errors} onChange={change} columns={2} />
            <ErrorLine text={save.error} />
            {(!readOnly || isGone(save.refused)) && (
                <div class="actions">
                    {isGone(save.refused) && (
                        <button type="button" id="leave-gone-patient" data-leaves onClick={() => { forgetPatient(patient.id); form.saved(); closeCard(); }}>
                            Zpět na seznam pacientů
                        </button>
                    )}
                    {!readOnly && <button type="submit" id="save-card" disabled={save.busy || !form.dirty}>Uložit kartu</button>}
                    {!readOnly && mayDelete && <button type="button" class="danger" id="delete-patient" onClick={() => void remove()}>Smazat pacienta…</button>}
                </div>
            )}
        </Form>
    );
}

/// Cleans every stored rich text of the card before it is sent back.
function cleanRichTextMap(text: string): string {
    if (!text) return text;
    try {
        const map = JSON.parse(text) as Record<string, unknown>;
        for (const key of Object.keys(map)) if (typeof map[key] === 'string') map[key] = cleanHtml(map[key] as string);
        return JSON.stringify(map);
    } catch {
        return text;
    }
}
