import { useEffect, useLayoutEffect, useState } from 'preact/hooks';
import { errorText, invoke, type CommandArgs } from '../bridge';
import { ask, mayLeave } from '../confirm';
import { ErrorLine, FieldGrid, useSave, type Field, type Values } from '../forms';
import { cleanHtml } from '../sanitize';
import type {
    Commands, CreatePatientDiagnosisInputArgs, LoginResult as Session, PatientClinicalCard as ClinicalCard, PatientRow, SavePatientContactInputArgs, VisitRow,
} from '../generated/commands';
import { VisitForm } from './visit';

const identityFields: Field[] = [
    { key: 'titleBefore', label: 'Titul před' }, { key: 'lastName', label: 'Příjmení', required: true },
    { key: 'firstName', label: 'Jméno', required: true }, { key: 'titleAfter', label: 'Titul za' },
    { key: 'birthNumber', label: 'Rodné číslo' }, { key: 'birthDate', label: 'Datum narození', kind: 'date' },
    { key: 'sex', label: 'Pohlaví', kind: 'select', options: [['M', 'muž'], ['Ž', 'žena'], ['Z', 'žena (starší zápis)']] },
    { key: 'insuranceCode', label: 'Pojišťovna (kód)' }, { key: 'street', label: 'Ulice' }, { key: 'city', label: 'Obec' },
    { key: 'zip', label: 'PSČ' }, { key: 'phone', label: 'Telefon' }, { key: 'email', label: 'E-mail' },
    { key: 'bloodGroup', label: 'Krevní skupina' }, { key: 'allergies', label: 'Alergie', wide: true },
];
const anamnesisFields: Field[] = [
    { key: 'oaOsobni', label: 'Osobní anamnéza', kind: 'area' }, { key: 'raRodinna', label: 'Rodinná anamnéza', kind: 'area' },
    { key: 'saSocialni', label: 'Sociální anamnéza', kind: 'area' }, { key: 'faFarmakologicka', label: 'Farmakologická anamnéza', kind: 'area' },
    { key: 'noNynejsiOnemocneni', label: 'Nynější onemocnění', kind: 'area' },
];
const contactFields: Field[] = [
    { key: 'lastName', label: 'Příjmení', required: true }, { key: 'firstName', label: 'Jméno' },
    { key: 'relationship', label: 'Vztah' }, { key: 'phone', label: 'Telefon' }, { key: 'email', label: 'E-mail' },
    { key: 'street', label: 'Ulice' }, { key: 'city', label: 'Obec' }, { key: 'zip', label: 'PSČ' },
];
const diagnosisFields: Field[] = [
    { key: 'codeMkn10', label: 'Kód MKN-10', required: true }, { key: 'name', label: 'Název', required: true },
    { key: 'note', label: 'Poznámka', wide: true },
];

type Tab = 'visits' | 'card' | 'contacts' | 'diagnoses' | 'other';
const tabs: [Tab, string][] = [['visits', 'Návštěvy'], ['card', 'Karta a anamnéza'], ['contacts', 'Kontakty'], ['diagnoses', 'Trvalé diagnózy'], ['other', 'Další záznamy']];

export function PatientCard(props: { session: Session; patientId: number; onDirty: (dirty: boolean) => void; onClose: () => void }) {
    const [card, setCard] = useState<ClinicalCard | null>(null);
    const [loadError, setLoadError] = useState('');
    const [tab, setTab] = useState<Tab>('visits');
    const [draft, setDraft] = useState<PatientRow | null>(null);
    const [contact, setContact] = useState<Values | null>(null);
    const [diagnosis, setDiagnosis] = useState<Values | null>(null);
    const [visit, setVisit] = useState<VisitRow | 'new' | null>(null);
    const [visitDirty, setVisitDirty] = useState(false);
    const save = useSave();

    const reload = () =>
        invoke('get_patient_clinical_card', { patientId: props.patientId }).then(setCard, (error) => setLoadError(errorText(error)));
    useEffect(() => void reload(), [props.patientId]);

    const dirty = draft !== null || contact !== null || diagnosis !== null || visitDirty;
    // The window's logout asks about the same changes; told at once, as an effect may wait for a frame.
    useLayoutEffect(() => props.onDirty(dirty), [dirty]);
    useLayoutEffect(() => () => props.onDirty(false), []);
    async function go(action: () => void) {
        if (await mayLeave(dirty)) {
            setDraft(null); setContact(null); setDiagnosis(null); setVisit(null); setVisitDirty(false);
            action();
        }
    }

    if (!card) return <section class="panel">{loadError ? <p class="error" role="alert">{loadError}</p> : <p>Načítám kartu…</p>}</section>;
    const patient = card.anamnesis;
    const text = (key: keyof PatientRow) => String(patient[key] ?? '');

    const saveCard = () =>
        save.run(async () => {
            // The whole stored card goes back, so that fields without a form here keep their values.
            const input: PatientRow = { ...patient, ...draft! };
            if (typeof input.richTextMap === 'string' && input.richTextMap) input.richTextMap = cleanRichTextMap(input.richTextMap);
            await invoke('update_patient_card', { input });
            setDraft(null);
            await reload();
        });
    const saveContact = () =>
        save.run(async () => {
            const input = { id: null, firstName: '', relationship: '', street: '', city: '', zip: '', phone: '', email: '', status: '', ...contact, patientId: patient.id };
            await invoke('save_patient_contact', { input: input as SavePatientContactInputArgs });
            setContact(null);
            await reload();
        });
    const saveDiagnosis = () =>
        save.run(async () => {
            await invoke('add_patient_diagnosis', { input: { note: '', ...diagnosis, diagType: 'trvalá', patientId: patient.id } as CreatePatientDiagnosisInputArgs });
            setDiagnosis(null);
            await reload();
        });
    const remove = <C extends keyof Commands>(what: string, command: C, ...args: CommandArgs<C>) =>
        save.run(async () => {
            if (!(await ask(what))) return;
            await invoke(command, ...args);
            await reload();
        });
    const removePatient = () =>
        save.run(async () => {
            if (!(await ask(`Opravdu smazat pacienta ${text('lastName')} ${text('firstName')} se všemi záznamy?`))) return;
            await invoke('delete_patient', { patientId: patient.id, actorUsername: props.session.username });
            props.onClose();
        });

    return (
        <section class="card-screen" id="patient-card">
            <div class="identity" id="patient-identity">
                <button type="button" class="quiet" id="back-to-list" onClick={() => void go(props.onClose)}>← Seznam</button>
                <strong>{[text('titleBefore'), text('lastName'), text('firstName'), text('titleAfter')].filter(Boolean).join(' ')}</strong>
                <span>RČ {text('birthNumber')}</span>
                <span>Poj. {text('insuranceCode') || '—'}</span>
                <span class={text('allergies') ? 'allergy' : ''} id="patient-allergies">Alergie: {text('allergies') || 'neuvedeny'}</span>
            </div>
            <nav class="tabs" role="tablist">
                {tabs.map(([key, label]) => (
                    <button type="button" role="tab" aria-selected={tab === key} id={`tab-${key}`}
                        onClick={() => void go(() => setTab(key))}>{label}</button>
                ))}
            </nav>
            <ErrorLine text={save.error} />
            {tab === 'visits' && (visit ? (
                <VisitForm session={props.session} patient={patient} card={card} visit={visit === 'new' ? null : visit}
                    onDirty={setVisitDirty}
                    onDone={async () => { setVisit(null); setVisitDirty(false); await reload(); }}
                    onCancel={() => void go(() => undefined)} />
            ) : (
                <div class="tab-body">
                    <div class="actions"><button type="button" id="new-visit" onClick={() => setVisit('new')}>Nová návštěva</button></div>
                    <VisitList card={card} onOpen={setVisit}
                        onDelete={(row) => void remove(`Smazat návštěvu ze dne ${row.date}?${billedIn(card, row.id) ? ' Obsahuje vyúčtované výkony.' : ''}`, 'delete_patient_visit', { visitId: row.id })} />
                </div>
            ))}
            {tab === 'card' && (
                <form class="tab-body" onSubmit={(event) => { event.preventDefault(); void saveCard(); }}>
                    <FieldGrid fields={identityFields} values={{ ...patient, ...draft }} onChange={(key, value) => setDraft((now) => ({ ...patient, ...now, [key]: value }))} />
                    <FieldGrid fields={anamnesisFields} values={{ ...patient, ...draft }} onChange={(key, value) => setDraft((now) => ({ ...patient, ...now, [key]: value }))} />
                    <div class="actions">
                        <button type="submit" id="save-card" disabled={save.busy || !draft}>Uložit kartu</button>
                        <button type="button" class="danger" id="delete-patient" onClick={() => void removePatient()}>Smazat pacienta…</button>
                    </div>
                </form>
            )}
            {tab === 'contacts' && (
                <div class="tab-body">
                    <table class="data">
                        <thead><tr><th>Jméno</th><th>Vztah</th><th>Telefon</th><th>E-mail</th><th /></tr></thead>
                        <tbody>{card.contacts.map((row) => (
                            <tr><td>{row.lastName} {row.firstName}</td><td>{row.relationship}</td><td>{row.phone}</td><td>{row.email}</td>
                                <td><button type="button" class="quiet" onClick={() => setContact({ ...row })}>Upravit</button>
                                    <button type="button" class="quiet" onClick={() => void remove('Smazat kontakt?', 'delete_patient_contact', { contactId: row.id })}>Smazat</button></td></tr>
                        ))}</tbody>
                    </table>
                    {contact ? (
                        <form onSubmit={(event) => { event.preventDefault(); void saveContact(); }}>
                            <FieldGrid fields={contactFields} values={contact} onChange={(key, value) => setContact((now) => ({ ...now, [key]: value }))} />
                            <div class="actions"><button type="submit" disabled={save.busy}>Uložit kontakt</button>
                                <button type="button" class="quiet" onClick={() => setContact(null)}>Zrušit</button></div>
                        </form>
                    ) : <div class="actions"><button type="button" onClick={() => setContact({})}>Přidat kontakt</button></div>}
                </div>
            )}
            {tab === 'diagnoses' && (
                <div class="tab-body">
                    <table class="data">
                        <thead><tr><th>Kód</th><th>Název</th><th>Od</th><th>Poznámka</th><th /></tr></thead>
                        <tbody>{card.permanentDiagnoses.map((row) => (
                            <tr><td>{row.codeMkn10}</td><td>{row.name}</td><td>{row.dateFrom}</td><td>{row.note}</td>
                                <td><button type="button" class="quiet" onClick={() => void remove(`Smazat diagnózu ${row.codeMkn10}?`, 'delete_patient_diagnosis', { diagnosisId: row.id })}>Smazat</button></td></tr>
                        ))}</tbody>
                    </table>
                    {diagnosis ? (
                        <form onSubmit={(event) => { event.preventDefault(); void saveDiagnosis(); }}>
                            <FieldGrid fields={diagnosisFields} values={diagnosis} onChange={(key, value) => setDiagnosis((now) => ({ ...now, [key]: value }))} />
                            <div class="actions"><button type="submit" disabled={save.busy}>Uložit diagnózu</button>
                                <button type="button" class="quiet" onClick={() => setDiagnosis(null)}>Zrušit</button></div>
                        </form>
                    ) : <div class="actions"><button type="button" onClick={() => setDiagnosis({})}>Přidat diagnózu</button></div>}
                </div>
            )}
            {tab === 'other' && (
                <div class="tab-body">
                    <table class="data">
                        <tbody>
                            {([['Recepty', card.prescriptions], ['Očkování', card.vaccinations], ['Neschopenky', card.sickLeaves], ['Laboratoř', card.labResults], ['Dokumenty', card.documents], ['Registrace', card.registrations], ['Materiál (ZÚLP)', card.zulpItems]] as [string, unknown[]][]).map(([label, list]) => (
                                <tr><th>{label}</th><td>{list.length}</td></tr>
                            ))}
                        </tbody>
                    </table>
                    <p class="note">Tyto záznamy jsou zde jen ke čtení.</p>
                </div>
            )}
        </section>
    );
}

/// Cleans every stored rich text of the card before it is sent back.
function cleanRichTextMap(text: string): string {
    try {
        const map = JSON.parse(text) as Record<string, unknown>;
        for (const key of Object.keys(map)) if (typeof map[key] === 'string') map[key] = cleanHtml(map[key] as string);
        return JSON.stringify(map);
    } catch {
        return text;
    }
}

export function billedIn(card: ClinicalCard, visitId: number): boolean {
    return [...card.procedures, ...card.zulpItems].some((item) => item.visitId === visitId && item.billingStatus === 'U');
}

function VisitList(props: { card: ClinicalCard; onOpen: (visit: VisitRow) => void; onDelete: (visit: VisitRow) => void }) {
    // A long card draws its newest visits first and the rest on demand, so that it opens at once.
    const [limit, setLimit] = useState(50);
    const procedures = new Map<number, string[]>();
    for (const item of props.card.procedures) {
        const list = procedures.get(item.visitId) ?? [];
        list.push(`${item.code}×${item.count}`);
        procedures.set(item.visitId, list);
    }
    const visits = props.card.visits.slice(0, limit);
    return (
        <div class="visits" id="visit-list">
            {visits.map((row) => (
                <article class="visit" data-visit={row.id}>
                    <header>
                        <strong>{row.date} {row.time}</strong>
                        <span>{row.primaryDiagnosis}{row.secondaryDiagnoses ? `, ${row.secondaryDiagnoses}` : ''}</span>
                        <span class="muted">{(procedures.get(row.id) ?? []).join(', ')}</span>
                        <span class="muted">{row.workplaceName}</span>
                        <button type="button" class="quiet" onClick={() => props.onOpen(row)}>Upravit</button>
                        <button type="button" class="quiet" onClick={() => props.onDelete(row)}>Smazat</button>
                    </header>
                    <div class="report" dangerouslySetInnerHTML={{ __html: row.dekurzHtml ? cleanHtml(row.dekurzHtml) : '' }} />
                    {!row.dekurzHtml && <div class="report plain">{row.dekurz}</div>}
                </article>
            ))}
            {props.card.visits.length > limit && (
                <button type="button" class="quiet" onClick={() => setLimit(limit + 200)}>Starší návštěvy ({props.card.visits.length - limit})</button>
            )}
            {props.card.visits.length === 0 && <p class="note">Pacient zatím nemá žádnou návštěvu.</p>}
        </div>
    );
}
