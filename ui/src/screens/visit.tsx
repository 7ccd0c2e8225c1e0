import { useEffect, useRef, useState } from 'preact/hooks';
import { errorText, invoke } from '../bridge';
import { ask } from '../confirm';
import { ErrorLine, FieldGrid, useSave, type Field, type Values } from '../forms';
import { cleanHtml, textAsHtml } from '../sanitize';
import type {
    CodebookSearchRow as Hit, LoginResult as Session, PatientClinicalCard as ClinicalCard, PatientRow, ProcedureBundleRow as Bundle, VisitRow,
} from '../generated/commands';
import { billedIn } from './patient_card';

const visitFields: Field[] = [
    { key: 'date', label: 'Datum', kind: 'date', required: true }, { key: 'time', label: 'Čas' },
    { key: 'primaryDiagnosis', label: 'Hlavní diagnóza (MKN-10)' }, { key: 'secondaryDiagnoses', label: 'Další diagnózy' },
    { key: 'bloodPressure', label: 'Krevní tlak' }, { key: 'weightKg', label: 'Hmotnost (kg)' },
    { key: 'glycemic', label: 'Glykémie' },
    { key: 'dekurz', label: 'Zpráva (dekurz)', kind: 'area' }, { key: 'finding', label: 'Nález', kind: 'area' },
];

interface Item {
    id: number | null;
    code: string;
    name: string;
    count: string;
    diagnosis: string;
    billingStatus: string;
}
interface Material {
    id: number | null;
    groupCode: string;
    code: string;
    name: string;
    quantity: string;
    diagnosis: string;
    billingStatus: string;
}

// The material groups of the billing and the codebook that each is picked from.
const materialGroups: [string, string, string][] = [
    ['1', 'Léky', 'cis_vzp_leky'], ['2', 'IVLP', 'cis_vzp_ivlp'], ['3', 'PZT', 'cis_vzp_pzt'], ['4', 'Stomatologické výrobky', 'cis_vzp_stomag'],
];
const groupName = (code: string) => materialGroups.find(([group]) => group === code)?.[1] ?? code;

function today() {
    const now = new Date();
    return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
}

/// One visit: its report and vital signs, and the care that it bills.
/// Searches a codebook as the user types and offers the first rows; Enter takes the first.
function CodebookPicker(props: { id: string; label: string; search: (query: string) => Promise<Hit[]>; onPick: (hit: Hit) => void }) {
    const [query, setQuery] = useState('');
    const [hits, setHits] = useState<Hit[]>([]);
    const [error, setError] = useState('');
    const serial = useRef(0);
    useEffect(() => {
        const words = query.trim();
        if (words.length < 2) return setHits([]);
        const mine = ++serial.current;
        const timer = window.setTimeout(() => {
            props.search(words).then((rows) => mine === serial.current && (setHits(rows), setError('')),
                (failure) => setError(errorText(failure)));
        }, 150);
        return () => clearTimeout(timer);
    }, [query]);
    const pick = (hit: Hit) => {
        props.onPick(hit);
        setQuery('');
        setHits([]);
    };
    return (
        <div class="search">
            <label for={props.id}>{props.label}</label>
            <input id={props.id} value={query} autocomplete="off" onInput={(event) => setQuery(event.currentTarget.value)}
                onKeyDown={(event) => { if (event.key === 'Enter' && hits[0]) { event.preventDefault(); pick(hits[0]); } }} />
            {error && <p class="error">{error}</p>}
            {hits.length > 0 && (
                <ul class="hits" id={`${props.id}-hits`}>
                    {hits.map((hit) => <li><button type="button" class="quiet" onClick={() => pick(hit)}>{hit.code} – {hit.name}</button></li>)}
                </ul>
            )}
        </div>
    );
}

export function VisitForm(props: {
    session: Session; patient: PatientRow; card: ClinicalCard; visit: VisitRow | null;
    onDirty: (dirty: boolean) => void; onDone: () => void; onCancel: () => void;
}) {
    const stored = props.visit;
    const [values, setValues] = useState<Values>(() => stored ? { ...stored } : { date: today(), time: new Date().toTimeString().slice(0, 5) });
    const [items, setItems] = useState<Item[]>(() => props.card.procedures.filter((p) => stored && p.visitId === stored.id).map((p) => ({
        id: p.id, code: p.code, name: p.name, count: String(p.count), diagnosis: p.diagnosis, billingStatus: p.billingStatus })));
    const [materials, setMaterials] = useState<Material[]>(() => props.card.zulpItems.filter((z) => stored && z.visitId === stored.id).map((z) => ({
        id: z.id, groupCode: z.groupCode, code: z.code, name: z.name, quantity: String(z.quantity), diagnosis: z.diagnosis, billingStatus: z.billingStatus })));
    const [bundles, setBundles] = useState<Bundle[]>([]);
    const [materialGroup, setMaterialGroup] = useState('1');
    const save = useSave();

    const touch = () => props.onDirty(true);
    useEffect(() => {
        invoke('get_procedure_bundles').then(setBundles, () => setBundles([]));
    }, []);

    /// A bundle's items join the form like picked ones, so that they are seen and can be changed before the save.
    function addBundle(id: string) {
        const bundle = bundles.find((b) => String(b.id) === id);
        if (!bundle) return;
        const diagnosis = (item: { diagnosis: string }) => item.diagnosis || bundle.defaultDiagnosis || diagnosisOf();
        setItems([...items, ...bundle.items.filter((item) => item.itemType !== 'Z').map((item) => ({
            id: null, code: item.code, name: item.name, count: String(Math.max(1, Math.round(Number(item.quantity)))), diagnosis: diagnosis(item), billingStatus: '' }))]);
        setMaterials([...materials, ...bundle.items.filter((item) => item.itemType === 'Z').map((item) => ({
            id: null, groupCode: item.groupCode, code: item.code, name: item.name, quantity: String(item.quantity), diagnosis: diagnosis(item), billingStatus: '' }))]);
        touch();
    }

    const diagnosisOf = () => String(values.primaryDiagnosis ?? '');
    function addItem(hit: Hit) {
        setItems([...items, { id: null, code: hit.code, name: hit.name, count: '1', diagnosis: diagnosisOf(), billingStatus: '' }]);
        touch();
    }
    function addDiagnosis(hit: Hit) {
        setValues((now) => {
            if (!String(now.primaryDiagnosis ?? '').trim()) return { ...now, primaryDiagnosis: hit.code };
            const others = String(now.secondaryDiagnoses ?? '').split(',').map((code) => code.trim()).filter(Boolean);
            return { ...now, secondaryDiagnoses: [...others, hit.code].join(', ') };
        });
        touch();
    }
    function addMaterial(hit: Hit) {
        setMaterials([...materials, { id: null, groupCode: materialGroup, code: hit.code, name: hit.name, quantity: '1', diagnosis: diagnosisOf(), billingStatus: '' }]);
        touch();
    }
    const searchProcedures = (query: string) =>
        invoke('search_visit_procedures_codebook', { workplaceId: props.session.workplaceId, query, limit: 20 }).then((r) => r.rows);
    const searchDiagnoses = (query: string) =>
        invoke('search_external_codebook', { codebookKey: 'cis_mkn10', query, limit: 20 }).then((r) => r.rows);
    const searchMaterials = (query: string) => {
        const codebookKey = materialGroups.find(([group]) => group === materialGroup)![2];
        return invoke('search_external_codebook', { codebookKey, query, limit: 20 }).then((r) => r.rows);
    };

    const submit = () =>
        save.run(async () => {
            if (!String(values.date ?? '').trim()) throw 'Vyplňte datum návštěvy.';
            if (stored && billedIn(props.card, stored.id) && !(await ask('Návštěva obsahuje již vyúčtovanou péči. Opravdu ji změnit?'))) return;
            for (const item of items)
                if (!/^[1-9][0-9]{0,3}$/.test(item.count.trim())) throw `Počet výkonu ${item.code} musí být kladné celé číslo.`;
            const dekurz = String(values.dekurz ?? '');
            const finding = String(values.finding ?? '');
            const input = {
                ...values,
                id: stored?.id ?? null,
                patientId: props.patient.id,
                workplaceId: stored?.workplaceId || props.session.workplaceId,
                // The stored rich text stays only while it still shows the plain text that was edited.
                dekurzHtml: cleanHtml(stored?.dekurzHtml && stored.dekurz === dekurz ? stored.dekurzHtml : textAsHtml(dekurz)),
                findingHtml: cleanHtml(stored?.findingHtml && stored.finding === finding ? stored.findingHtml : textAsHtml(finding)),
                // The workplace's specialty, or the program would bill every procedure as general practice.
                procedures: items.map((item) => ({ id: item.id, code: item.code, count: Number(item.count.trim()), diagnosis: item.diagnosis, specialty: props.session.specialtyCode })),
                zulpItems: materials.map((item) => ({ id: item.id, groupCode: item.groupCode, code: item.code, quantity: item.quantity, diagnosis: item.diagnosis })),
            };
            await invoke('create_patient_visit', { input });
            props.onDone();
        });

    return (
        <form class="tab-body visit-form" id="visit-form" onSubmit={(event) => { event.preventDefault(); void submit(); }}>
            <h2>{stored ? `Návštěva ${stored.date}` : 'Nová návštěva'}</h2>
            <FieldGrid fields={visitFields} values={values} onChange={(key, value) => { setValues((now) => ({ ...now, [key]: value })); touch(); }} />
            <CodebookPicker id="diagnosis-search" label="Přidat diagnózu z číselníku MKN-10" search={searchDiagnoses} onPick={addDiagnosis} />
            <h3>Výkony</h3>
            <table class="data" id="visit-procedures">
                <thead><tr><th>Kód</th><th>Název</th><th>Počet</th><th>Diagnóza</th><th>Stav</th><th /></tr></thead>
                <tbody>{items.map((item, index) => (
                    <tr>
                        <td>{item.code}</td><td>{item.name}</td>
                        <td><input aria-label={`Počet výkonu ${item.code}`} value={item.count} size={3}
                            onInput={(event) => { const next = [...items]; next[index] = { ...item, count: event.currentTarget.value }; setItems(next); touch(); }} /></td>
                        <td><input aria-label={`Diagnóza výkonu ${item.code}`} value={item.diagnosis} size={6}
                            onInput={(event) => { const next = [...items]; next[index] = { ...item, diagnosis: event.currentTarget.value }; setItems(next); touch(); }} /></td>
                        <td>{item.billingStatus === 'U' ? 'vyúčtováno' : ''}</td>
                        <td><button type="button" class="quiet" onClick={async () => {
                            if (item.billingStatus === 'U' && !(await ask(`Výkon ${item.code} je již vyúčtován. Opravdu jej odebrat?`))) return;
                            setItems(items.filter((_, at) => at !== index)); touch();
                        }}>Odebrat</button></td>
                    </tr>
                ))}</tbody>
            </table>
            <CodebookPicker id="procedure-search" label="Přidat výkon (kód nebo název)" search={searchProcedures} onPick={addItem} />
            {bundles.length > 0 && (
                <div class="search">
                    <label for="bundle-pick">Přidat balíček výkonů</label>
                    <select id="bundle-pick" value="" onChange={(event) => addBundle(event.currentTarget.value)}>
                        <option value="">—</option>
                        {bundles.map((bundle) => <option value={String(bundle.id)}>{bundle.name}</option>)}
                    </select>
                </div>
            )}
            <h3>Materiál (ZÚLP)</h3>
            <table class="data" id="visit-materials">
                <thead><tr><th>Skupina</th><th>Kód</th><th>Název</th><th>Množství</th><th>Diagnóza</th><th>Stav</th><th /></tr></thead>
                <tbody>{materials.map((item, index) => {
                    const set = (key: keyof Material, value: string) => { const next = [...materials]; next[index] = { ...item, [key]: value }; setMaterials(next); touch(); };
                    return (
                        <tr>
                            <td>{groupName(item.groupCode)}</td><td>{item.code}</td><td>{item.name}</td>
                            <td><input aria-label={`Množství materiálu ${item.code}`} value={item.quantity} size={4} onInput={(event) => set('quantity', event.currentTarget.value)} /></td>
                            <td><input aria-label={`Diagnóza materiálu ${item.code}`} value={item.diagnosis} size={6} onInput={(event) => set('diagnosis', event.currentTarget.value)} /></td>
                            <td>{item.billingStatus === 'U' ? 'vyúčtováno' : ''}</td>
                            <td><button type="button" class="quiet" onClick={async () => {
                                if (item.billingStatus === 'U' && !(await ask(`Materiál ${item.code} je již vyúčtován. Opravdu jej odebrat?`))) return;
                                setMaterials(materials.filter((_, at) => at !== index)); touch();
                            }}>Odebrat</button></td>
                        </tr>
                    );
                })}</tbody>
            </table>
            <div class="search">
                <label for="material-group">Skupina materiálu</label>
                <select id="material-group" value={materialGroup} onChange={(event) => setMaterialGroup(event.currentTarget.value)}>
                    {materialGroups.map(([group, name]) => <option value={group}>{name}</option>)}
                </select>
            </div>
            {/* A new group starts a new search, so that no hit of the other codebook is taken. */}
            <CodebookPicker key={materialGroup} id="material-search" label="Přidat materiál (kód nebo název)" search={searchMaterials} onPick={addMaterial} />
            <div class="actions">
                <button type="submit" id="save-visit" disabled={save.busy}>Uložit návštěvu</button>
                <button type="button" class="quiet" onClick={props.onCancel}>Zpět</button>
            </div>
            <ErrorLine text={save.error} />
        </form>
    );
}
