import { useEffect, useRef, useState } from 'preact/hooks';
import type { ClinicalCard } from '../../session/areas';
import { useSession } from '../../session/session';
import { invoke, namesLine, refusalKind, refusedFields, type Args, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { nowTime, today } from '../../common/dates';
import { basisAfterRefusal, saveAsRead } from '../../common/fresh_row';
import { lineValuesRefused, storedElsewhere, valueRefused } from '../../common/refusal_marks';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { notify } from '../../common/notices';
import { CodePicker, type CodebookHit } from '../../common/picker';
import { useUnsaved } from '../../common/unsaved';
import { paperQuantity } from '../printing/print_values';
import { diagnosisCodeError, todaysDiagnosis } from '../visits/diagnosis_codes';
import { ItemEditor } from './item_editor';
import { isVoucher, kindOf, type Kind, type PrescriptionRow } from '../../common/prescription_kind';
import {
    contactError, iplpJson, itemCountError, itemError, priceFrom, readIplp, validityError, voucherError, type Epoukaz, type ItemDraft, type ItemFault,
} from './prescription_rules';
import { stateWord } from './prescription_states';
import { insurerAnswer, voucherFields } from './voucher_fields';

type Input = Args<'save_patient_prescription'>['input'];
type Frequent = Reply<'get_clinic_frequent_prescriptions'>[number];
type Template = Reply<'get_magistraliter_templates'>[number];

const docTypes: [string, string][] = [
    ['Recept', 'Recept'], ['Recept-Konopí', 'Recept – konopí'],
    ['Poukaz-B', 'Poukaz – prostředek'], ['Poukaz-O', 'Poukaz – optika'], ['Poukaz-F', 'Poukaz – foniatrie'],
];

// Where items are picked from, by the kind of document; the group follows the codebook.
const sources: Record<'recept' | 'blue' | 'voucher', [string, string][]> = {
    recept: [['recept_leky', 'Léky (SÚKL)'], ['recept_leky_hrazene', 'Hrazené léky'], ['cis_vzp_ivlp', 'IVLP – suroviny']],
    blue: [['recept_modry_pruh', 'Léky s modrým pruhem']],
    voucher: [['cis_vzp_pzt', 'Zdravotnické prostředky (PZT)']],
};
const groupOf = (codebook: string) => (codebook === 'cis_vzp_ivlp' ? '2' : codebook === 'cis_vzp_pzt' ? '3' : '1');
const defaultValidity = (kind: Kind) => (kind.startsWith('poukaz') ? '30' : '14');

function headerFields(kind: Kind, blueStripe: boolean, storedType: string): Field[] {
    const types = docTypes.some(([code]) => code === storedType) || !storedType ? docTypes : [...docTypes, [storedType, storedType] as [string, string]];
    const noRepeats = blueStripe || kind === 'konopi';
    return [
        { key: 'docType', label: 'Druh dokladu', kind: 'select', options: types },
        { key: 'issueDate', label: 'Datum vystavení', kind: 'date', required: true },
        { key: 'issueTime', label: 'Čas', kind: 'time' },
        { key: 'validityDays', column: 'recepty.platnost_dnu', label: 'Platnost (dny)', check: validityError, hint: kind.startsWith('poukaz') ? undefined : 'Prázdné: 14 dní.' },
        ...(kind === 'recept' ? [{ key: 'blueStripe', label: 'Modrý pruh', kind: 'check' } as Field] : []),
        { key: 'repeats', column: 'recepty.pocet_opakovani', label: 'Opakování', kind: 'whole', min: 0, max: 9, readOnly: noRepeats,
            hint: noRepeats ? 'Modrý pruh a konopí se neopakují.' : undefined },
        { key: 'insuranceCode', label: 'Pojišťovna', readOnly: true },
    ];
}

const noteFields: Field[] = [{ key: 'noteRcp', column: 'recepty.poznamka_rcp', label: 'Poznámka k dokladu', kind: 'area', maxLength: 2000 }];

const contactFields: Field[] = [
    { key: 'ereceptNotification', label: 'Notifikace pacientovi', kind: 'select', options: [['', 'Bez notifikace'], ['SMS', 'SMS'], ['EMAIL', 'E-mail']] },
    { key: 'patientPhone', column: 'pacienti.telefon', label: 'Mobil pacienta' },
    { key: 'patientEmail', column: 'pacienti.email', label: 'E-mail pacienta' },
];

const draftOf = (item: PrescriptionRow['items'][number]): ItemDraft => ({
    id: item.id, groupCode: item.groupCode, codeSukl: item.codeSukl, name: item.name, supplement: item.supplement, dosageDs: item.dosageDs,
    quantity: paperQuantity(item.quantity), priceUnit: item.priceUnit, reimbursementMode: item.reimbursementMode || 'Základní',
    diagnosis: item.diagnosis, dontSubstituteNote: item.dontSubstituteNote, ...composition(item.iplpJson),
});

/// The ingredients of a stored text, or the text itself when it cannot be read as them.
const composition = (text: string) => {
    const read = readIplp(text);
    return read ? { iplp: read } : { iplp: [], unreadIplp: text.trim() };
};

/// A new line starts from the diagnosis of today's visit.
const emptyItem = (groupCode: string, diagnosis: string): ItemDraft => ({
    id: null, groupCode, codeSukl: '', name: '', supplement: '', dosageDs: '', quantity: '1', priceUnit: '', reimbursementMode: 'Základní',
    diagnosis, dontSubstituteNote: '', iplp: [],
});

/// The header as the form shows it, of the document as stored (or of a new one).
const headerOf = (row: PrescriptionRow | null, startType: string) => ({
    docType: row?.docType ?? startType, issueDate: row?.issueDate ?? today(), issueTime: row?.issueTime ?? nowTime(),
    validityDays: row?.validityDays ?? defaultValidity(kindOf(startType)), blueStripe: row?.blueStripe ?? false,
    repeats: String(row?.repeats ?? 0), noteRcp: row?.noteRcp ?? '',
});
// The contact is the patient's, from the card.
const contactOf = (patient: ClinicalCard['anamnesis']) => ({
    insuranceCode: patient.insuranceCode, ereceptNotification: notificationOf(patient.ereceptNotification), patientPhone: patient.phone,
    patientEmail: patient.email,
});

type StoredItem = PrescriptionRow['items'][number];
const itemInput = (item: ItemDraft) => ({
    id: item.id, groupCode: item.groupCode, codeSukl: item.codeSukl, name: item.name, supplement: item.supplement,
    dosageDs: item.dosageDs.trim(), quantity: item.quantity.trim().replace(',', '.'), priceUnit: item.priceUnit,
    reimbursementMode: item.reimbursementMode, diagnosis: item.diagnosis.trim().toUpperCase(),
    dontSubstituteNote: item.dontSubstituteNote, iplpJson: item.groupCode === '2' ? iplpJson(item.iplp) : '',
});
// An item as it was read goes as stored, its composition in the words it was stored in.
const itemRead = ({ receptId: _, ...item }: StoredItem) => item;

/// Whether the program refused an item: one that another workstation changed, deleted or added beside it; the
/// refusal names the items.
const isItemRefusal = (failure: unknown) => ['changedElsewhere', 'deletedElsewhere'].includes(refusalKind(failure)) && refusedFields(failure).some(namesLine);
const markable: ItemFault['field'][] = ['supplement', 'quantity', 'dosageDs', 'diagnosis', 'reimbursementMode', 'dontSubstituteNote'];

/// Beside each item that the refusal names: what another workstation stored in the field that the person changed, or
/// that it took the item off the document.
function itemMarks(failure: unknown, typed: ItemDraft[]): (ItemFault | null)[] {
    const fields = refusedFields(failure);
    return typed.map((item) => {
        if (!item.id) return null;
        const label = item.name || item.codeSukl;
        if (refusalKind(failure) === 'deletedElsewhere' && fields.some((field) => field.key === `items.${item.id}`))
            return { field: 'item', text: `${label}: jiná stanice tuto položku mezitím z dokladu odebrala. Nic nebylo uloženo; uložením znovu ji přidáte jako novou.` };
        const named = fields.filter((field) => field.key.startsWith(`items.${item.id}.`))
            .map((field) => [field.key.slice(`items.${item.id}.`.length), field] as const);
        const [key, field] = named.find(([one]) => markable.includes(one as ItemFault['field'])) ?? named[0] ?? [];
        return key && field ? { field: markable.includes(key as ItemFault['field']) ? key as ItemFault['field'] : 'item',
            text: [`${label}:`, storedElsewhere(field.stored), 'Nic nebylo uloženo; uložením znovu ji přepíšete.'].join(' ') } : null;
    });
}

const notificationOf = (stored: string) => {
    const text = stored.trim().toUpperCase();
    return text === 'SMS' || text === '1' ? 'SMS' : ['EMAIL', 'E-MAIL', 'MAIL', '2'].includes(text) ? 'EMAIL' : '';
};

/// A prescription or voucher: its kind, items, dosage and e-voucher data. A save of a stored document starts from its
/// last reply, so that what the agency and the status check wrote is sent back unchanged.
export function PrescriptionForm(props: { card: ClinicalCard; row: PrescriptionRow | null; newType?: string; onSaved: (row: PrescriptionRow) => Promise<void> }) {
    const session = useSession();
    const stored = props.row;
    const patient = props.card.anamnesis;
    const startType = stored?.docType ?? props.newType ?? 'Recept';
    // Every header and contact field is checked on reading, whatever the kind shows.
    const [opened] = useState(() => ({ ...headerOf(stored, startType), ...contactOf(patient), insuranceCode: stored?.insuranceCode ?? patient.insuranceCode }));
    const form = useFormState([...headerFields('recept', false, ''), ...noteFields, ...contactFields], opened);
    // What the header is compared with: as opened, or as stored when a save was refused over it.
    const basis = useRef(opened);
    // What the items are compared with: as read, or as stored when a save was refused over them.
    const itemsBasis = useRef<StoredItem[]>(stored?.items ?? []);
    const docType = String(form.values.docType ?? 'Recept');
    const kind = kindOf(docType);
    const blueStripe = kind === 'recept' && Boolean(form.values.blueStripe);
    const fields = headerFields(kind, blueStripe, stored?.docType ?? '');
    const storedVoucher: Partial<Epoukaz> = stored?.epoukaz ?? {};
    const [openedVoucher] = useState(() => ({ stavSchvalovani: 'NEVYZADUJE_SCHVALENI', ...storedVoucher }));
    const voucher = useFormState(voucherFields(kind, storedVoucher), openedVoucher);
    // What the voucher's data are compared with: as opened, or as stored where a save was refused over them.
    const voucherBasis = useRef<Partial<Epoukaz>>(openedVoucher);
    const [items, setItems] = useState<ItemDraft[]>(() => stored?.items.map(draftOf) ?? []);
    const [itemsChanged, setItemsChanged] = useState(false);
    const [faults, setFaults] = useState<(ItemFault | null)[]>([]);
    const releaseItems = useUnsaved(itemsChanged);
    const sourceList = kind.startsWith('poukaz') ? sources.voucher : blueStripe ? sources.blue : sources.recept;
    const [source, setSource] = useState(sourceList[0]![0]);
    const [frequent, setFrequent] = useState<Frequent[]>([]);
    const [templates, setTemplates] = useState<Template[]>([]);
    const save = useSave('Seznam receptů');

    // Both aids are read once per editor, never per keystroke.
    useEffect(() => {
        invoke('get_clinic_frequent_prescriptions', { limit: 300 }).then(setFrequent, () => setFrequent([]));
        invoke('get_magistraliter_templates').then(setTemplates, () => setTemplates([]));
    }, []);
    useEffect(() => {
        if (!sourceList.some(([code]) => code === source)) setSource(sourceList[0]![0]);
    }, [kind, blueStripe]);

    const dayDiagnosis = todaysDiagnosis(props.card.visits);
    const changeItems = (update: (now: ItemDraft[]) => ItemDraft[]) => { setItems(update); setItemsChanged(true); };
    const add = (item: ItemDraft) => changeItems((now) => [...now, item]);
    const addHit = (hit: CodebookHit) => add({
        ...emptyItem(groupOf(source), dayDiagnosis), codeSukl: hit.code, name: hit.name, supplement: hit.col1,
        // The codebook shows "Úhr. 12,34 Kč"; the save takes a plain number.
        priceUnit: hit.col2.startsWith('Úhr') ? priceFrom(hit.col2) : '',
    });
    const addFrequent = (at: string) => {
        const line = frequent[Number(at)];
        if (!line) return;
        add({ ...emptyItem(line.groupCode || '1', dayDiagnosis), codeSukl: line.codeSukl, name: line.name, supplement: line.supplement, dosageDs: line.dosageDs,
            quantity: paperQuantity(line.quantity), priceUnit: line.priceUnit, diagnosis: line.diagnosis || dayDiagnosis, ...composition(line.iplpJson),
            reimbursementMode: ['Základní', 'Zvýšená', 'Pacient'].includes(line.reimbursementMode) ? line.reimbursementMode : 'Základní' });
    };
    const addTemplate = (id: string) => {
        const template = templates.find((one) => String(one.id) === id);
        if (!template) return;
        add({ ...emptyItem('2', dayDiagnosis), name: template.name, supplement: template.formula, dosageDs: template.dosageDs,
            quantity: paperQuantity(template.quantity), reimbursementMode: template.reimbursementType || 'Základní' });
    };
    function changeHeader(key: string, value: unknown) {
        if (key === 'docType') {
            const next = kindOf(String(value));
            // The validity follows the kind while nobody typed another one.
            if (['', '14', '30'].includes(String(form.values.validityDays ?? '').trim())) form.set('validityDays', defaultValidity(next));
        }
        form.set(key, value);
    }

    const submit = () =>
        save.run(async () => {
            // Everything the form itself can check is named at once, each in its place.
            const typed = form.read();
            const typedVoucher = kind.startsWith('poukaz') ? voucher.read() : {};
            const typedContact = contactError(String(form.values.ereceptNotification ?? ''), String(form.values.patientPhone ?? ''),
                String(form.values.patientEmail ?? ''));
            if (typedContact) form.showErrors((now) => ({ ...now, [typedContact.field]: typedContact.text }));
            const itemFaults = items.map((item) => itemError(item, diagnosisCodeError));
            setFaults(itemFaults);
            const problems = [!typed || !typedVoucher ? 'Opravte označená pole.' : null, typedContact?.text ?? null,
                itemCountError(docType, blueStripe, items), ...itemFaults.map((fault) => fault?.text ?? null)].filter(Boolean);
            if (!typed || !typedVoucher || problems.length) throw problems.join('\n');
            // What the person typed goes with what this screen read: the program keeps what another workstation, the
            // agency or the status check stored meanwhile wherever the person left it as read.
            const header = { ...basis.current, ...typed, repeats: String(typed.repeats ?? '') };
            const sent = items;
            const contact = contactError(String(header.ereceptNotification ?? ''), String(header.patientPhone ?? ''), String(header.patientEmail ?? ''));
            if (contact) {
                form.showErrors({ [contact.field]: contact.text });
                throw contact.text;
            }
            const epoukaz = kind.startsWith('poukaz') ? { ...voucherBasis.current, ...typedVoucher } as Epoukaz : null;
            if (epoukaz) {
                const refusal = voucherError(epoukaz, sent[0]);
                if (refusal) {
                    voucher.showErrors({ [refusal.field]: refusal.text });
                    throw refusal.text;
                }
            }
            // The save would add an unknown code to the codebook without a word: every diagnosis is looked up, all at once.
            const plain = (text: string) => text.replace('.', '').toUpperCase();
            const typedCodes = [...new Set(sent.map((item) => item.diagnosis.trim().toUpperCase()).filter(Boolean))];
            const lookups = await Promise.all(typedCodes.map((code) => invoke('search_external_codebook', { codebookKey: 'cis_mkn10', query: code, limit: 20 })));
            typedCodes.forEach((code, at) => {
                const found = lookups[at]!;
                if (found.totalCount > 0 && !found.rows.some((row) => plain(row.code) === plain(code)))
                    throw `Diagnóza ${code} není v číselníku MKN-10: vyberte ji z číselníku.`;
            });
            if (stored?.idSukl.trim() && stored.statusSukl !== 'ZRUSEN' &&
                !(await save.ask(`Doklad je již v SÚKL (ID ${stored.idSukl}). Změna se do SÚKL nedostane; správně je doklad nejprve v SÚKL zrušit. Přesto změnu uložit jen v kartě?`,
                    { yes: 'Uložit jen v kartě', no: 'Zpět' }))) return;
            const input: Input = {
                id: stored?.id ?? null, patientId: patient.id, workplaceId: session.workplaceId, docType,
                issueDate: String(header.issueDate), issueTime: String(header.issueTime ?? ''),
                // Never editable: the agency's identifier and bar code, and the insurer of the document, which the
                // program takes from the patient for a new one.
                idSukl: stored?.idSukl ?? '', barcodeSukl: stored?.barcodeSukl ?? '', insuranceCode: stored?.insuranceCode ?? '',
                repeats: blueStripe || kind === 'konopi' ? 0 : Number(header.repeats || 0), validityDays: String(header.validityDays ?? ''),
                blueStripe, noteRcp: String(header.noteRcp ?? ''), epoukaz,
                patientPhone: String(header.patientPhone ?? '').trim(), patientEmail: String(header.patientEmail ?? '').trim(),
                ereceptNotification: String(header.ereceptNotification ?? ''),
                items: sent.map(itemInput),
            };
            // An item refused is marked at the item; the header's basis stays, as nothing of it was refused.
            let itemsRefused: unknown = null;
            const send = (read: typeof opened | null) => invoke('save_patient_prescription', {
                input, read: read && { ...read, patientId: patient.id, repeats: Number(read.repeats || 0), items: itemsBasis.current.map(itemRead),
                    epoukaz: kind.startsWith('poukaz') && stored?.epoukaz ? voucherBasis.current as Epoukaz : null },
            }).catch((failure: unknown) => {
                if (!isItemRefusal(failure)) throw failure;
                itemsRefused = failure;
                return null;
            });
            const saved = await saveAsRead(stored ? basis : null, send, form.showErrors).catch((failure: unknown) => {
                // A value of the voucher's data that another workstation changed too is marked at its field, and the
                // next save compares it with what is stored, so that saving again overwrites it.
                const kind = refusalKind(failure);
                const refused = kind === 'changedElsewhere' || kind === 'valueRefused' ? refusedFields(failure).filter((field) => field.key.startsWith('epoukaz.')) : [];
                if (refused.length) {
                    const keyOf = (field: { key: string }) => field.key.slice('epoukaz.'.length) as keyof Epoukaz;
                    voucher.showErrors(Object.fromEntries(refused.map((field) => [keyOf(field), kind === 'valueRefused' ? valueRefused : storedElsewhere(field.stored)])));
                    voucherBasis.current = { ...voucherBasis.current,
                        ...Object.fromEntries(refused.filter((field) => field.changedHere).map((field) => [keyOf(field), field.read])) };
                }
                // A value of an item that the database refused is marked at the item's field, or at the item where
                // the form has no field of it.
                const inItems = lineValuesRefused(failure, 'items', sent, (item) => item.id, (item) => Boolean(item.codeSukl.trim() || item.name.trim()));
                if (inItems.some(({ index }) => index !== null)) {
                    setFaults(sent.map((item, at) => {
                        const field = inItems.find(({ index }) => index === at)?.field;
                        if (field === undefined) return null;
                        const place = field === 'iplpJson' ? 'iplp' : markable.includes(field as ItemFault['field']) ? field as ItemFault['field'] : 'name';
                        return { field: place, text: `${item.name || item.codeSukl}: ${valueRefused}` };
                    }));
                }
                throw failure;
            });
            if (itemsRefused || !saved) {
                // What the person typed stays, each item that the refusal names marked; the next save compares those
                // with what the refusal says is stored, so that saving again overwrites them.
                setFaults(itemMarks(itemsRefused, items));
                itemsBasis.current = basisAfterRefusal({ items: itemsBasis.current }, itemsRefused).items;
                throw itemsRefused;
            }
            form.saved();
            voucher.saved();
            setItemsChanged(false);
            releaseItems();
            notify(isVoucher(docType) ? 'Poukaz uložen.' : 'Recept uložen.');
            await props.onSaved(saved);
        });

    return (
        // The form closes once saved, and a saved document is no longer the form's to compare with: nothing is typed
        // while the save is on its way.
        <Form id="prescription-form" class="rx-form" locked={save.busy} onSave={submit}>
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={changeHeader} columns={3} />
            <h3>Položky</h3>
            {items.length === 0 && <p class="muted" id="no-items">Zatím žádná položka: vyhledejte ji níže.</p>}
            {items.map((item, index) => (
                <ItemEditor item={item} index={index} fault={faults[index]}
                    onChange={(update) => {
                        changeItems((now) => now.map((one, at) => (at === index ? update(one) : one)));
                        setFaults((now) => now.map((fault, at) => (at === index ? null : fault)));
                    }}
                    onRemove={() => { changeItems((now) => now.filter((_, at) => at !== index)); setFaults([]); }} />
            ))}
            <div class="rx-sources">
                <div class="picker">
                    <label for="item-source">Vyhledat v</label>
                    <select id="item-source" value={source} onChange={(event) => setSource(event.currentTarget.value)}>
                        {sourceList.map(([code, label]) => <option value={code}>{label}</option>)}
                    </select>
                </div>
                <CodePicker key={source} id="item-search" label="Přidat položku (kód, název nebo ATC)" codebook="léků a prostředků"
                    search={(query) => invoke('search_external_codebook', { codebookKey: source, query, limit: 30 })} onPick={addHit} />
            </div>
            <div class="rx-sources">
                {frequent.length > 0 && (
                    <div class="picker">
                        <label for="frequent-pick">Časté položky ordinace</label>
                        <select id="frequent-pick" value="" onChange={(event) => addFrequent(event.currentTarget.value)}>
                            <option value="">—</option>
                            {frequent.map((line, at) => <option value={String(at)}>{line.name} {line.supplement} ({line.useCount}×)</option>)}
                        </select>
                    </div>
                )}
                {templates.length > 0 && !kind.startsWith('poukaz') && (
                    <div class="picker">
                        <label for="template-pick">Šablona magistraliter</label>
                        <select id="template-pick" value="" onChange={(event) => addTemplate(event.currentTarget.value)}>
                            <option value="">—</option>
                            {templates.map((template) => <option value={String(template.id)}>{template.name}</option>)}
                        </select>
                    </div>
                )}
                {!kind.startsWith('poukaz') && (
                    <button type="button" class="quiet" id="add-iplp" onClick={() => add({ ...emptyItem('2', dayDiagnosis), name: 'IPLP' })}>+ Individuálně připravovaný léčivý přípravek</button>
                )}
            </div>
            <FieldGrid fields={noteFields} values={form.values} errors={form.errors} onChange={form.set} />
            {kind.startsWith('poukaz') && <>
                <h3>ePoukaz</h3>
                <FieldGrid fields={voucherFields(kind, storedVoucher)} values={voucher.values} errors={voucher.errors} onChange={voucher.set} columns={3} />
                {stored?.epoukaz && (
                    <dl class="rx-answer" id="insurer-answer">
                        {insurerAnswer.filter(([key]) => String(stored.epoukaz![key] ?? '').trim()).map(([key, label]) => <><dt>{label}</dt><dd>{key.startsWith('stav') ? stateWord(String(stored.epoukaz![key])) : String(stored.epoukaz![key])}</dd></>)}
                    </dl>
                )}
            </>}
            <h3>Kontakt pro notifikaci</h3>
            <p class="hint">Uložením se kontakt zapíše pacientovi do karty.</p>
            <FieldGrid fields={contactFields} values={form.values} errors={form.errors} onChange={form.set} columns={3} />
            <ErrorLine text={save.error} />
            <div class="actions">
                <button type="submit" id="save-prescription" disabled={save.busy}>{isVoucher(docType) ? 'Uložit poukaz' : 'Uložit recept'}</button>
                <BusyMark busy={save.busy} startedAt={save.startedAt} label="Ukládám" />
            </div>
        </Form>
    );
}
