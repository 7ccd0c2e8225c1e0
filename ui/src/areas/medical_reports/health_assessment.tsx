import { useEffect, useRef, useState } from 'preact/hooks';
import type { ClinicalCard } from '../../session/areas';
import { useSession } from '../../session/session';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { isoDate } from '../../common/dates';
import { saveAsRead } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { textRefusal } from '../../common/limits';
import { useLater } from '../../common/later';
import { notify } from '../../common/notices';
import { useUnsaved } from '../../common/unsaved';

type Addressee = Reply<'get_patient_posouzeni_zs'>['addresses'][number];

export const findingFields: Field[] = [
    { key: 'posouzeniZsVyzadano', label: 'Vyžádáno dne', kind: 'date' },
    { key: 'posouzeniZsLhuta', label: 'Lhůta do', kind: 'date' },
    { key: 'posouzeniZsJmenoLekare', column: 'pacienti.posouzeni_zs_jmeno_lekare', label: 'Jméno lékaře' },
    { key: 'contactAddress', column: 'pacienti.kontaktni_adresa', label: 'Kontaktní adresa pacienta' },
    { key: 'posouzeniZsProhlidka', column: 'pacienti.posouzeni_zs_prohlidka', label: 'Druh prohlídky', kind: 'area' },
    { key: 'posouzeniZsOaNo', column: 'pacienti.posouzeni_zs_oa_no', label: 'Osobní anamnéza a nynější onemocnění', kind: 'area' },
    { key: 'posouzeniZsSubj', column: 'pacienti.posouzeni_zs_subj', label: 'Subjektivní potíže', kind: 'area' },
    { key: 'posouzeniZsSobestacnost', column: 'pacienti.posouzeni_zs_sobestacnost', label: 'Soběstačnost', kind: 'area' },
    { key: 'posouzeniZsPomocSobestacnost', column: 'pacienti.posouzeni_zs_pomoc_sobestacnost', label: 'Pomoc při soběstačnosti', kind: 'area' },
    { key: 'posouzeniZsPomocPece', column: 'pacienti.posouzeni_zs_pomoc_pece', label: 'Pomoc při péči', kind: 'area' },
    { key: 'posouzeniZsOsetrovani', column: 'pacienti.posouzeni_zs_osetrovani', label: 'Ošetřování', kind: 'area' },
    { key: 'posouzeniZsKlinickyNalez', column: 'pacienti.posouzeni_zs_klinicky_nalez', label: 'Klinický nález', kind: 'area' },
    { key: 'posouzeniZsSoucasnaTerapie', column: 'pacienti.posouzeni_zs_soucasna_terapie', label: 'Současná terapie', kind: 'area' },
    { key: 'posouzeniZsDg', column: 'pacienti.posouzeni_zs_dg', label: 'Diagnózy', kind: 'area' },
    { key: 'posouzeniZsFunkcniPostizeni', column: 'pacienti.posouzeni_zs_funkcni_postizeni', label: 'Funkční postižení', kind: 'area' },
    { key: 'posouzeniZsPrilohy', column: 'pacienti.posouzeni_zs_prilohy', label: 'Přílohy', kind: 'area' },
];

/// The finding for the social-security office's assessment of the patient's health, with its addressee.
export function HealthAssessment(props: { card: ClinicalCard; reload: () => Promise<void>; readOnly: boolean }) {
    const [loaded, setLoaded] = useState<Reply<'get_patient_posouzeni_zs'> | null>(null);
    const [loadError, setLoadError] = useState('');
    useEffect(() => {
        invoke('get_patient_posouzeni_zs', { patientId: props.card.anamnesis.id }).then(setLoaded, (failure) => setLoadError(errorText(failure)));
    }, [props.card.anamnesis.id]);
    if (loadError) return <p class="error" role="alert">{loadError}</p>;
    if (!loaded) return <p class="list-state">Načítám…</p>;
    return <FindingForm {...props} data={loaded.data} addresses={loaded.addresses} />;
}

function FindingForm(props: { card: ClinicalCard; reload: () => Promise<void>; readOnly: boolean; data: Reply<'get_patient_posouzeni_zs'>['data']; addresses: Addressee[] }) {
    const session = useSession();
    const stored = { ...props.data, posouzeniZsJmenoLekare: props.data.posouzeniZsJmenoLekare || session.fullName };
    const form = useFormState(findingFields, stored);
    const [addressee, setAddressee] = useState(props.data.posouzeniZsAdresa);
    const [addresses, setAddresses] = useState(props.addresses);
    const [editing, setEditing] = useState(false);
    const [printing, setPrinting] = useState(false);
    const save = useSave();
    const later = useLater();
    // What the save compares with: the finding as read, as stored after this form's last save, or as stored when a
    // save was refused over it.
    const basis = useRef(props.data);
    const submit = () => save.run(async () => {
        const values = form.read();
        if (!values) {
            // The field to mend may lie far above the button: it takes the focus, so that it is in view.
            later(() => document.querySelector<HTMLElement>('#assessment-form [aria-invalid="true"]')?.focus());
            throw 'Opravte označená pole.';
        }
        // The finding lives in the patient's row: the program keeps what another workstation wrote where the form was
        // left as read.
        const patientId = props.card.anamnesis.id;
        const typed = { ...basis.current, ...values, posouzeniZsAdresa: addressee };
        const inputOf = (row: typeof typed) => {
            const text = (key: string) => String((row as Record<string, unknown>)[key] ?? '');
            return { patientId, posouzeniZsAdresa: text('posouzeniZsAdresa'), ...Object.fromEntries(findingFields.map((field) => [field.key, text(field.key)])) };
        };
        // The program compares what this station read of the fields that the person changed with the stored finding.
        await saveAsRead(basis, (read) => invoke('save_patient_posouzeni_zs', { input: inputOf(typed), read: inputOf(read) }), form.showErrors);
        basis.current = (await invoke('get_patient_posouzeni_zs', { patientId })).data;
        form.saved();
        notify('Nález pro OSSZ uložen.');
        // The contact address lives in the patient's row: the card must be read again before it is saved.
        await props.reload();
    });
    const fields = props.readOnly ? findingFields.map((field) => ({ ...field, readOnly: true })) : findingFields;
    return (
        <Form id="assessment-form" onSave={submit}>
            <div class="cell">
                <label for="assessment-addressee">Příslušná OSSZ (adresát)</label>
                <select id="assessment-addressee" value={addressee} disabled={props.readOnly} onChange={(event) => { setAddressee(event.currentTarget.value); form.setMany({}); }}>
                    <option value="">—</option>
                    {addressee && !addresses.some((each) => each.adresa === addressee) && <option value={addressee}>{addressee.split('\n')[0]}</option>}
                    {addresses.map((each) => <option value={each.adresa}>{each.popis}</option>)}
                </select>
                {addressee && <pre class="addressee">{addressee}</pre>}
            </div>
            {!props.readOnly && <button type="button" class="quiet" id="edit-addressees" onClick={() => setEditing(!editing)}>{editing ? 'Skrýt seznam adresátů' : 'Upravit seznam adresátů'}</button>}
            {editing && <AddresseeEditor items={addresses} onSaved={setAddresses} />}
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <ErrorLine text={save.error} />
            {!props.readOnly && (
                <div class="actions">
                    <button type="submit" id="save-assessment" disabled={save.busy}>Uložit nález</button>
                    <button type="button" class="quiet" id="print-assessment" disabled={form.dirty} title={form.dirty ? 'Nejprve nález uložte.' : ''}
                        onClick={() => setPrinting(true)}>Tisk nálezu…</button>
                </div>
            )}
            {printing && <AssessmentPrint card={props.card} addressee={addressee} values={form.values} onClose={() => setPrinting(false)} />}
        </Form>
    );
}

/// The practice's list of OSSZ addressees, saved whole.
function AddresseeEditor(props: { items: Addressee[]; onSaved: (items: Addressee[]) => void }) {
    const [items, setItems] = useState(props.items.map((each) => ({ ...each })));
    const [changed, setChanged] = useState(false);
    const release = useUnsaved(changed);
    const save = useSave();
    const change = (next: Addressee[]) => { setItems(next); setChanged(true); };
    const submit = () => save.run(async () => {
        for (const [index, each] of items.entries()) {
            const beyond = textRefusal(each.popis.trim(), 'adresy_posouzeni_zs.popis') ?? textRefusal(each.adresa.trim(), 'adresy_posouzeni_zs.adresa');
            if (beyond) throw `Adresát ${index + 1}: ${beyond}`;
        }
        // The list is written whole, and every save numbers it anew: addressees added elsewhere since it opened are told
        // by their text, and stay after the person's own.
        const text = (each: Addressee) => `${each.popis.trim()}\n${each.adresa.trim()}`;
        const opened = new Set(props.items.map(text));
        const added = (await invoke('get_patient_posouzeni_zs', { patientId: 0 })).addresses.filter((each) => !opened.has(text(each)));
        const kept = [...items, ...added].filter((each) => each.popis.trim() || each.adresa.trim());
        // An empty list fills itself again with the defaults: the last addressee goes only when the person agrees.
        if (!kept.length && !(await save.ask('Odebrat všechny adresáty? Prázdný seznam se znovu naplní výchozími adresami.', { yes: 'Odebrat', no: 'Zpět' }))) return;
        const stored = await invoke('save_adresy_posouzeni_zs', { items: kept.map((each, index) => ({ id: each.id, popis: each.popis, adresa: each.adresa, poradi: index + 1 })) });
        setItems(stored);
        setChanged(false);
        release();
        props.onSaved(stored);
        notify('Seznam adresátů uložen.');
    });
    return (
        <fieldset class="addressees" id="addressee-editor">
            <legend>Adresáti – příslušné OSSZ</legend>
            {items.map((item, index) => (
                <div class="addressee-row">
                    <input aria-label={`Název adresáta ${index + 1}`} placeholder="Název OSSZ" value={item.popis}
                        onInput={(event) => change(items.map((each, at) => (at === index ? { ...each, popis: event.currentTarget.value } : each)))} />
                    <textarea aria-label={`Adresa adresáta ${index + 1}`} placeholder="Adresa do záhlaví (více řádků)" rows={3} value={item.adresa}
                        onInput={(event) => change(items.map((each, at) => (at === index ? { ...each, adresa: event.currentTarget.value } : each)))} />
                    <button type="button" class="quiet" onClick={() => change(items.filter((_, at) => at !== index))}>Odebrat</button>
                </div>
            ))}
            <div class="actions">
                <button type="button" class="quiet" id="add-addressee" onClick={() => change([...items, { id: 0, popis: '', adresa: '', poradi: items.length + 1 }])}>Přidat adresáta</button>
                <button type="button" id="save-addressees" disabled={save.busy} onClick={() => void submit()}>Uložit seznam</button>
            </div>
            <ErrorLine text={save.error} />
        </fieldset>
    );
}

const printerKey = 'talvoran.assessment-printer';
const czechDate = (iso: string) => iso.replace(/^(\d{4})-(\d{2})-(\d{2}).*$/, '$3.$2.$1');

/// The four pages for the office on the chosen printer, which this workstation remembers. A print may run for two
/// minutes and is never repeated by itself.
function AssessmentPrint(props: { card: ClinicalCard; addressee: string; values: Record<string, unknown>; onClose: () => void }) {
    const session = useSession();
    const patient = props.card.anamnesis;
    const [printers, setPrinters] = useState<string[] | null>(null);
    const [printer, setPrinter] = useState(() => localStorage.getItem(printerKey) ?? '');
    const [town, setTown] = useState('');
    const printing = useSave();
    useEffect(() => {
        invoke('get_system_printers').then((found) => {
            setPrinters(found.printers);
            setPrinter((now) => (now && found.printers.includes(now) ? now : found.defaultPrinter));
        }, () => setPrinters([]));
    }, []);
    const text = (key: string) => String(props.values[key] ?? '');
    const print = () => printing.run(async () => {
        localStorage.setItem(printerKey, printer);
        await invoke('print_visit_report_direct', {
            input: {
                printerName: printer, reportId: 7, reportTitle: 'Lékařský nález pro posouzení zdravotního stavu',
                patientGivenFirst: `${patient.titleBefore} ${patient.firstName} ${patient.lastName}`.trim(),
                patientFullLabel: `${patient.lastName} ${patient.firstName}`.trim(), patientBirthDate: czechDate(patient.birthDate),
                patientRc: patient.birthNumber, patientResidence: [patient.street, [patient.zip, patient.city].filter(Boolean).join(' ')].filter(Boolean).join(', '),
                insuranceCode: patient.insuranceCode, doctorName: text('posouzeniZsJmenoLekare') || session.fullName,
                zsAdresat: props.addressee, zsProhlidka: text('posouzeniZsProhlidka'), zsDeliveryAddress: text('contactAddress'),
                zsOaNo: text('posouzeniZsOaNo'), zsSubj: text('posouzeniZsSubj'), zsSobestacnost: text('posouzeniZsSobestacnost'),
                zsPomocSobestacnost: text('posouzeniZsPomocSobestacnost'), zsPomocPece: text('posouzeniZsPomocPece'),
                zsOsetrovani: text('posouzeniZsOsetrovani'), zsWeight: patient.weightKg, zsHeight: patient.heightCm,
                zsKlinickyNalez: text('posouzeniZsKlinickyNalez'), zsSoucasnaTerapie: text('posouzeniZsSoucasnaTerapie'),
                zsDgSouhrn: text('posouzeniZsDg'), zsFunkcniPostizeni: text('posouzeniZsFunkcniPostizeni'), zsPrilohy: text('posouzeniZsPrilohy'),
                zsDate: czechDate(isoDate(new Date())), workplaceVMeste: town.trim(),
            },
            patientId: patient.id,
        });
        notify('Nález odeslán na tiskárnu.');
        props.onClose();
    });
    return (
        <fieldset class="addressees" id="assessment-print">
            <legend>Tisk nálezu (4 strany A4)</legend>
            <div class="cell">
                <label for="assessment-printer">Tiskárna</label>
                <select id="assessment-printer" value={printer} disabled={!printers} onChange={(event) => setPrinter(event.currentTarget.value)}>
                    {!printers && <option value="">Načítám tiskárny…</option>}
                    {printers?.length === 0 && <option value="">Výchozí tiskárna</option>}
                    {printers?.map((name) => <option value={name}>{name}</option>)}
                </select>
            </div>
            <div class="cell">
                <label for="assessment-town">V (město)</label>
                <input id="assessment-town" value={town} placeholder="prázdné: tečky k ručnímu vyplnění" onInput={(event) => setTown(event.currentTarget.value)} />
            </div>
            <div class="actions">
                <button type="button" id="print-assessment-now" disabled={printing.busy} onClick={() => void print()}>Tisknout</button>
                <button type="button" class="quiet" onClick={props.onClose} disabled={printing.busy}>Zpět</button>
                <BusyMark busy={printing.busy} startedAt={printing.startedAt} label="Tisk" />
            </div>
            <ErrorLine text={printing.error} />
        </fieldset>
    );
}
