import { useEffect, useRef, useState } from 'preact/hooks';
import type { ClinicalCard } from '../../session/areas';
import { useSession } from '../../session/session';
import { invoke, Refused, type Reply, type Args } from '../../common/bridge';
import { nowTime, showDate, today } from '../../common/dates';
import { basisAfterRefusal, saveAsRead, useBasis } from '../../common/fresh_row';
import { isGone } from '../../common/gone';
import { lineValuesRefused, valueRefused } from '../../common/refusal_marks';
import { ErrorLine, FieldGrid, Form, readFields, useFormState, useLock, useSave, type Field } from '../../common/form';
import { numberRefusal, type Column as Saved } from '../../common/limits';
import { notify } from '../../common/notices';
import { parseDecimal, parseWhole, showDecimal } from '../../common/numbers';
import { CodePicker, type CodebookHit } from '../../common/picker';
import { ask } from '../../common/question';
import { cleanHtml, textAsHtml } from '../../common/sanitize';
import { useUnsaved } from '../../common/unsaved';
import { diagnosisCodeError, searchDiagnoses } from './diagnosis_codes';
import { billedIn, careLeftBy, type VisitRow } from './visit_care';
import { isRefusedOverOthers, linesRefused, type LineKind, type LineMark } from './visit_lines';
import { problemOf, validateCodes, verdict, type Validation } from './workplace_check';
import './visits.css';
import { counted, nouns } from '../../common/plural';

const codes = (text: string) => text.split(/[,;\s]+/).map((code) => code.trim()).filter(Boolean);

const visitFields: Field[] = [
    { key: 'date', label: 'Datum', kind: 'date', required: true }, { key: 'time', label: 'Čas', kind: 'time' },
    { key: 'primaryDiagnosis', column: 'navstevy.hlavni_diagnoza', label: 'Hlavní diagnóza (MKN-10)', check: diagnosisCodeError },
    { key: 'secondaryDiagnoses', column: 'navstevy.vedlejsi_diagnozy', label: 'Další diagnózy', check: (text) => codes(text).map(diagnosisCodeError).find(Boolean) ?? null },
    { key: 'bloodPressure', column: 'navstevy.krevni_tlak', label: 'Krevní tlak', placeholder: '120/80',
        check: (text) => (/^\d{2,3}\/\d{2,3}$/.test(text) ? null : 'Krevní tlak zadejte jako systolický/diastolický, např. 120/80.') },
    { key: 'weightKg', column: 'navstevy.vaha_kg', label: 'Hmotnost (kg)', kind: 'decimal', positive: true },
    { key: 'glycemic', column: 'navstevy.glykemie', label: 'Glykémie (mmol/l)', kind: 'decimal', positive: true },
    { key: 'dekurz', column: 'navstevy.zaznam_dekurz', label: 'Zpráva (dekurz)', kind: 'area' }, { key: 'finding', column: 'navstevy.nalez', label: 'Nález', kind: 'area' },
];

const visitTypes: [string, string][] = [['A', 'A – ambulantní'], ['G', 'G – těhotenská'], ['R', 'R – rehabilitační'], ['S', 'S – sekundární']];
const digits = (count: number, what: string) => (text: string) => (new RegExp(`^\\d{${count}}$`).test(text) ? null : `${what} má ${counted(count, nouns.digitOf)}.`);

type Pregnancy = ClinicalCard['gravidities'][number];
const pregnancyLabel = (pregnancy: Pregnancy) =>
    [`Těhotenství č. ${pregnancy.poradi}`, pregnancy.zahajeni && `od ${showDate(pregnancy.zahajeni)}`,
        pregnancy.tp && `termín porodu ${showDate(pregnancy.tp)}`, pregnancy.ukonceni && `ukončeno ${showDate(pregnancy.ukonceni)}`]
        .filter(Boolean).join(', ');

/// The rest of what a visit records, beside its report: the pregnancy it belongs to, the check-up values, the
/// practice's own fields (named in its settings) and the referring doctor.
function moreFields(pregnancies: Pregnancy[], linked: number | null, fieldNames: string[], visitType: string): Field[] {
    // The program keeps a stored link when none is sent, so a linked visit is offered no "none".
    const offered = pregnancies.filter((pregnancy) => !(pregnancy.ukonceni ?? '').trim() || pregnancy.id === linked);
    const types = visitTypes.some(([code]) => code === visitType) || !visitType ? visitTypes : [...visitTypes, [visitType, visitType] as [string, string]];
    return [
        { key: 'seznamGraviditId', label: 'Těhotenství', kind: 'select', wide: true, hint: offered.length ? undefined : 'Pacientka nemá otevřené těhotenství.',
            options: [...(linked ? [] : [['', '— žádné —'] as [string, string]]), ...offered.map((pregnancy): [string, string] => [String(pregnancy.id), pregnancyLabel(pregnancy)])] },
        { key: 'visitType', label: 'Typ návštěvy', kind: 'select', options: types },
        { key: 'tyden', column: 'navstevy.tyden', label: 'Týden těhotenství', hint: 'U těhotenské návštěvy s vybraným těhotenstvím jej program spočítá ze zahájení.' },
        { key: 'pm', label: 'PM (datum)', kind: 'date' },
        { key: 'mocB', column: 'navstevy.moc_b', label: 'Moč B (bílkovina)' }, { key: 'mocC', column: 'navstevy.moc_c', label: 'Moč C (cukr)' },
        ...fieldNames.map((name, index): Field => ({ key: `pole${index + 1}`, column: `navstevy.pole_${index + 1}` as Saved, label: name })),
        { key: 'spiro', column: 'navstevy.spiro', label: 'Spirometrie' }, { key: 'rtg', column: 'navstevy.rtg', label: 'RTG' }, { key: 'fr', column: 'navstevy.fr', label: 'FR', kind: 'decimal' },
        { key: 'referringDoctor', column: 'navstevy.zadajici_lekar_oznaceni', label: 'Žádající lékař' },
        { key: 'referringIcz', column: 'navstevy.zadajici_icz', label: 'IČZ žádajícího', check: digits(8, 'IČZ') },
        { key: 'referringSpecialty', column: 'navstevy.zadajici_odbornost', label: 'Odbornost žádajícího', check: digits(3, 'Kód odbornosti') },
        { key: 'referringRequestDate', label: 'Datum žádosti', kind: 'date' },
    ];
}

/// The names the practice gave the visit's four free fields.
function useFieldNames(): string[] {
    const [names, setNames] = useState(['Pole 1', 'Pole 2', 'Pole 3', 'Pole 4']);
    useEffect(() => {
        invoke('get_system_parameters').then((parameters) => {
            const named = (index: number) => parameters.find((parameter) => parameter.key === `nazev_pole_${index}_navstevy`)?.value.trim();
            setNames((now) => now.map((fallback, index) => named(index + 1) || fallback));
        }, () => undefined);
    }, []);
    return names;
}

const moreKeys = ['seznamGraviditId', 'tyden', 'pm', 'mocB', 'mocC', 'pole1', 'pole2', 'pole3', 'pole4', 'spiro', 'rtg', 'fr',
    'referringDoctor', 'referringIcz', 'referringSpecialty', 'referringRequestDate'];
/// Whether a visit holds any of the further values, or is of another type than an out-patient one: then they are in view.
const hasMore = (values: Record<string, unknown>) =>
    String(values.visitType ?? 'A') !== 'A' || moreKeys.some((key) => String(values[key] ?? '').trim() !== '');

interface Item {
    id: number | null;
    code: string;
    name: string;
    count: string;
    diagnosis: string;
    billingStatus: string;
    /// What the form does not edit but the save writes: a stored item sends it back unchanged.
    kept?: { quadrant: string; tooth: string; priceKc?: string; specialty?: string };
}
interface Material extends Omit<Item, 'count'> {
    groupCode: string;
    quantity: string;
}
type Bundle = Reply<'get_procedure_bundles'>[number];

// The material groups of the billing and the codebook that each is picked from.
const materialGroups: [string, string, string][] = [
    ['1', 'Léky', 'cis_vzp_leky'], ['2', 'IVLP', 'cis_vzp_ivlp'], ['3', 'PZT', 'cis_vzp_pzt'], ['4', 'Stomatologické výrobky', 'cis_vzp_stomag'],
];
const groupName = (code: string) => materialGroups.find(([group]) => group === code)?.[1] ?? code;
const irregularCareRefusal = 'U pacienta se zatrženou volbou „Nepravidelná péče“ nelze vykazovat ZULP / PZT (v dávce 05 se vykazují pouze výkony).';

// A procedure billed under the visit's main diagnosis is stored without one of its own: it shows the main one.
type ProcedureRow = ClinicalCard['procedures'][number];
type MaterialRow = ClinicalCard['zulpItems'][number];
/// The visit's lines as stored, which the form's lines are compared with.
interface StoredLines { visit: VisitRow | null; procedures: ProcedureRow[]; materials: MaterialRow[] }
const linesOf = (card: ClinicalCard, visit: VisitRow | null): StoredLines => ({
    visit, procedures: card.procedures.filter((p) => visit && p.visitId === visit.id), materials: card.zulpItems.filter((z) => visit && z.visitId === visit.id) });
const proceduresOf = ({ visit, procedures }: StoredLines): Item[] => procedures.map((p) => ({
    id: p.id, code: p.code, name: p.name, count: String(p.count), diagnosis: p.diagnosis || visit!.primaryDiagnosis, billingStatus: p.billingStatus,
    kept: { quadrant: p.quadrant, tooth: p.tooth, priceKc: p.priceKc, specialty: p.specialty } }));
const materialsOf = ({ materials }: StoredLines): Material[] => materials.map((z) => ({
    id: z.id, groupCode: z.groupCode, code: z.code, name: z.name, quantity: showDecimal(z.quantity), diagnosis: z.diagnosis, billingStatus: z.billingStatus,
    kept: { quadrant: z.quadrant, tooth: z.tooth } }));
/// The lines as this station read them, for the program to compare each with its row as stored.
const readLines = ({ procedures, materials }: StoredLines) => ({
    procedures: procedures.map((p) => ({ id: p.id, code: p.code, count: p.count, diagnosis: p.diagnosis, specialty: p.specialty, quadrant: p.quadrant, tooth: p.tooth, priceKc: p.priceKc })),
    zulpItems: materials.map((z) => ({ id: z.id, groupCode: z.groupCode, code: z.code, quantity: z.quantity, priceKc: z.priceKc, diagnosis: z.diagnosis, quadrant: z.quadrant, tooth: z.tooth })),
});
const procedureLines: LineKind = {
    labels: { count: 'Počet', diagnosis: 'Diagnóza' },
    deleted: 'Jiná stanice tento výkon mezitím smazala; uložením jej přidáte znovu.',
    removed: (code) => `Výkon ${code}, který jste odebrali, mezitím změnila jiná stanice; uložením jej přesto odeberete.`,
};
const materialLines: LineKind = {
    labels: { quantity: 'Množství', diagnosis: 'Diagnóza' },
    deleted: 'Jiná stanice tento materiál mezitím smazala; uložením jej přidáte znovu.',
    removed: (code) => `Materiál ${code}, který jste odebrali, mezitím změnila jiná stanice; uložením jej přesto odeberete.`,
};

/// One visit: its report and vital signs, and the care that it bills.
export function VisitForm(props: { card: ClinicalCard; visit: VisitRow | null; onDone: (stored?: VisitRow) => Promise<void>; onGone?: () => Promise<void> }) {
    const session = useSession();
    const stored = props.visit;
    const fieldNames = useFieldNames();
    const pregnancies = props.card.gravidities ?? [];
    const linked = stored?.seznamGraviditId ?? null;
    const storedType = (stored?.visitType ?? '').trim() || 'A';
    const further = moreFields(pregnancies, linked, fieldNames, storedType);
    const fields = [...visitFields, ...further];
    const form = useFormState(fields, stored ? { ...stored, visitType: storedType, seznamGraviditId: linked ? String(linked) : '' }
        : { date: today(), time: nowTime(), visitType: 'A', seznamGraviditId: '' });
    // What the lines are compared with: as opened, or as stored when a save was refused over them.
    const storedLines = useRef(linesOf(props.card, stored));
    const [items, setItems] = useState<Item[]>(() => proceduresOf(storedLines.current));
    const [materials, setMaterials] = useState<Material[]>(() => materialsOf(storedLines.current));
    const [lineMarks, setLineMarks] = useState<{ procedures: Record<number, LineMark>; materials: Record<number, LineMark>; removed: string[] }>(
        { procedures: {}, materials: {}, removed: [] });
    // A line that the page's own checks refused, by its place: a new line has no id yet.
    const [lineFaults, setLineFaults] = useState<Record<string, LineMark>>({});
    // Under irregular care the program bills procedures only, one of each, and leaves the visit's material as stored.
    const irregular = Boolean(props.card.anamnesis.nepravidelnaPece);
    const storedMaterials = useRef(JSON.stringify(materials));
    const [careChanged, setCareChanged] = useState(false);
    // The card reloaded after the form opened, as after a save just before: care that nobody touched yet shows it.
    useEffect(() => {
        if (careChanged) return;
        const lines = linesOf(props.card, stored);
        if (JSON.stringify(lines) === JSON.stringify(storedLines.current)) return;
        storedLines.current = lines;
        setItems(proceduresOf(lines));
        setMaterials(materialsOf(lines));
        storedMaterials.current = JSON.stringify(materialsOf(lines));
    }, [props.card]);
    const releaseCare = useUnsaved(careChanged);
    const [bundles, setBundles] = useState<Bundle[]>([]);
    const [materialGroup, setMaterialGroup] = useState('1');
    const save = useSave();
    const careLines = useRef<HTMLDivElement>(null);
    useLock(careLines, save.busy);
    // What the form's values are compared with: the visit as opened, or as stored when a save was refused over it.
    const basis = useBasis<Record<string, unknown>>({ ...stored }, stored);
    // Open from the start where the visit holds such values; else a click away.
    const [moreOpen] = useState(() => hasMore(form.values));
    const furtherBox = useRef<HTMLDetailsElement>(null);
    const workplaceId = stored?.workplaceId || session.workplaceId;
    const [validation, setValidation] = useState<Validation | null>(null);
    // The workplace's policy marks each procedure as soon as it is in the form; the save takes the same answer for the
    // same codes rather than ask again.
    const codesKey = items.map((item) => item.code).join(',');
    const asked = useRef<{ key: string; answer: Promise<Validation> } | null>(null);
    const validationOf = (codes: string[]) => {
        const key = codes.join(',');
        if (asked.current?.key !== key) {
            const answer = validateCodes(workplaceId, codes);
            // A failed question is asked again at the next save.
            answer.catch(() => { if (asked.current?.answer === answer) asked.current = null; });
            asked.current = { key, answer };
        }
        return asked.current.answer;
    };
    useEffect(() => {
        if (!codesKey) return setValidation(null);
        validationOf(codesKey.split(',')).then(setValidation, () => setValidation(null));
    }, [codesKey]);
    const markOf = (code: string) => {
        const check = validation?.items.find((one) => one.code === code);
        return validation && check ? problemOf(validation, check) : null;
    };

    useEffect(() => {
        invoke('get_procedure_bundles').then(setBundles, () => setBundles([]));
    }, []);

    const diagnosisOf = () => String(form.values.primaryDiagnosis ?? '');
    /// Care that was under the old main diagnosis follows it to the new one.
    function change(key: string, value: unknown) {
        form.set(key, value);
        // A visit of a pregnancy is a pregnancy visit: only then does the program count its week.
        if (key === 'seznamGraviditId' && value && String(form.values.visitType ?? 'A') === 'A') form.set('visitType', 'G');
        if (key !== 'primaryDiagnosis') return;
        const before = diagnosisOf().trim().toUpperCase();
        const follows = (diagnosis: string) => !diagnosis.trim() || diagnosis.trim().toUpperCase() === before;
        const next = String(value);
        if (items.some((item) => follows(item.diagnosis)))
            changeItems(items.map((item) => (follows(item.diagnosis) ? { ...item, diagnosis: next } : item)));
        if (!irregular && materials.some((item) => follows(item.diagnosis)))
            changeMaterials(materials.map((item) => (follows(item.diagnosis) ? { ...item, diagnosis: next } : item)));
    }
    // A line's own refusal goes with the next change of the lines, as a field's does.
    const changeItems = (next: Item[]) => { setItems(next); setCareChanged(true); setLineFaults({}); };
    const changeMaterials = (next: Material[]) => { setMaterials(next); setCareChanged(true); setLineFaults({}); };

    /// A bundle's items join the form like picked ones, so that they are seen and can be changed before the save.
    function addBundle(id: string) {
        const bundle = bundles.find((b) => String(b.id) === id);
        if (!bundle) return;
        const diagnosis = (item: { diagnosis: string }) => item.diagnosis || bundle.defaultDiagnosis || diagnosisOf();
        changeItems([...items, ...bundle.items.filter((item) => item.itemType !== 'Z').map((item) => ({
            id: null, code: item.code, name: item.name, count: String(Math.max(1, Math.round(Number(item.quantity)))), diagnosis: diagnosis(item), billingStatus: '' }))]);
        if (!irregular) changeMaterials([...materials, ...bundle.items.filter((item) => item.itemType === 'Z').map((item) => ({
            id: null, groupCode: item.groupCode, code: item.code, name: item.name, quantity: String(item.quantity), diagnosis: diagnosis(item), billingStatus: '' }))]);
    }
    const addItem = (hit: CodebookHit) =>
        changeItems([...items, { id: null, code: hit.code, name: hit.name, count: '1', diagnosis: diagnosisOf(), billingStatus: '' }]);
    function addDiagnosis(hit: CodebookHit) {
        if (!diagnosisOf().trim()) return change('primaryDiagnosis', hit.code);
        form.set('secondaryDiagnoses', [...codes(String(form.values.secondaryDiagnoses ?? '')), hit.code].join(', '));
    }
    const addMaterial = (hit: CodebookHit) =>
        changeMaterials([...materials, { id: null, groupCode: materialGroup, code: hit.code, name: hit.name, quantity: '1', diagnosis: diagnosisOf(), billingStatus: '' }]);
    const searchProcedures = (query: string) =>
        invoke('search_visit_procedures_codebook', { workplaceId, query, limit: 20 });
    const searchMaterials = (query: string) =>
        invoke('search_external_codebook', { codebookKey: materialGroups.find(([group]) => group === materialGroup)![2], query, limit: 20 });

    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read) {
                // A refused field among the further values is shown, not left folded away.
                if (Object.keys(readFields(fields, form.values).errors).some((key) => moreKeys.includes(key)) && furtherBox.current) furtherBox.current.open = true;
                throw 'Opravte označená pole.';
            }
            if (irregular && JSON.stringify(materials) !== storedMaterials.current) throw irregularCareRefusal;
            setLineFaults({});
            // A refused line is marked at its field, which comes into view with the focus.
            const refuseLine = (line: string, key: string, mark: string, text: string) => {
                setLineFaults({ [line]: { text: mark, keys: [key] } });
                return text;
            };
            items.forEach((item, index) => {
                // The program stores at most 9 of one procedure on a line.
                const count = parseWhole(item.count, { min: 1, max: irregular ? 1 : 9 });
                if (!count.ok) throw refuseLine(`procedure-${index}`, 'count', irregular ? 'Počet: 1.' : 'Počet: celé číslo 1 až 9.',
                    irregular ? `U pacienta s nepravidelnou péčí se výkon ${item.code} vykazuje jednou: počet 1.`
                        : `Počet výkonu ${item.code} musí být celé číslo 1 až 9.`);
                const diagnosis = item.diagnosis && diagnosisCodeError(item.diagnosis);
                if (diagnosis) throw refuseLine(`procedure-${index}`, 'diagnosis', `Diagnóza: ${diagnosis}`, `Diagnóza výkonu ${item.code}: ${diagnosis}`);
            });
            materials.forEach((item, index) => {
                const quantity = parseDecimal(item.quantity, { positive: true });
                if (!quantity.ok) throw refuseLine(`material-${index}`, 'quantity', 'Množství: kladné číslo.', `Množství materiálu ${item.code} musí být kladné číslo.`);
                const beyond = numberRefusal(quantity.value, 'ambulantni_zulp_zum.mnozstvi');
                if (beyond) throw refuseLine(`material-${index}`, 'quantity', `Množství: ${beyond}`, `Množství materiálu ${item.code}: ${beyond}`);
                const diagnosis = item.diagnosis && diagnosisCodeError(item.diagnosis);
                if (diagnosis) throw refuseLine(`material-${index}`, 'diagnosis', `Diagnóza: ${diagnosis}`, `Diagnóza materiálu ${item.code}: ${diagnosis}`);
            });
            // Another workstation may have written the visit or its care since the form opened: the program lays only
            // what the person changed over that, and keeps the care added elsewhere, which it was not sent.
            const values: Record<string, unknown> = { ...basis.current, ...read };
            const opened = storedLines.current;
            // A line that is not among those read, as one that the person kept once told that another workstation
            // deleted it, goes in anew.
            const asRead = <L extends { id: number | null }>(lines: L[], readIds: number[]) => lines.map((line) => (line.id !== null && !readIds.includes(line.id) ? { ...line, id: null } : line));
            const procedures = asRead(items, opened.procedures.map((row) => row.id));
            const zulp = asRead(materials, opened.materials.map((row) => row.id));
            if (procedures.length) {
                const policy = verdict(await validationOf(procedures.map((item) => item.code)));
                if (policy.kind === 'refuse') throw policy.text;
                if (policy.kind === 'ask' && !(await save.ask(policy.text, { yes: 'Uložit přesto', no: 'Zpět' }))) return;
            }
            if (stored && billedIn(props.card, stored.id) && !(await save.ask('Návštěva obsahuje již vyúčtovanou péči. Opravdu ji změnit?'))) return;
            const dekurz = String(values.dekurz ?? '');
            const finding = String(values.finding ?? '');
            // Care without a diagnosis of its own is billed under the visit's main one.
            const main = String(values.primaryDiagnosis ?? '');
            const input = {
                ...values,
                id: stored?.id ?? null,
                patientId: props.card.anamnesis.id,
                visitType: String(values.visitType ?? '') || 'A',
                seznamGraviditId: Number(values.seznamGraviditId) || null,
                workplaceId: Number(values.workplaceId) || session.workplaceId,
                // The stored rich text stays only while it still shows the plain text that was edited.
                dekurzHtml: cleanHtml(stored?.dekurzHtml && stored.dekurz === dekurz ? stored.dekurzHtml : textAsHtml(dekurz)),
                findingHtml: cleanHtml(stored?.findingHtml && stored.finding === finding ? stored.findingHtml : textAsHtml(finding)),
                // The workplace's specialty, or the program would bill every procedure as general practice. A stored
                // procedure keeps its own, with its tooth and price; a material item's price is the codebook's unless typed.
                procedures: procedures.map((item) => ({ id: item.id, code: item.code, count: Number(item.count.trim()), diagnosis: item.diagnosis || main,
                    ...item.kept, specialty: item.kept?.specialty || stored?.workplaceSpecialty || session.specialtyCode })),
                zulpItems: zulp.map((item) => ({ id: item.id, groupCode: item.groupCode, code: item.code, quantity: parseDecimal(item.quantity).ok ? item.quantity.replace(',', '.').trim() : item.quantity, diagnosis: item.diagnosis || main, ...item.kept })),
            };
            // The program compares what this station read of the fields and lines that the person changed with those stored.
            const send = async (openedVisit: Record<string, unknown> | null) => {
                try {
                    return await invoke('create_patient_visit', {
                        input: input as Args<'create_patient_visit'>['input'],
                        read: (openedVisit && { ...openedVisit, id: stored!.id, patientId: input.patientId, ...readLines(opened) }) as Args<'create_patient_visit'>['read'],
                    });
                } catch (failure) {
                    if (isGone(failure)) await goneWith(await invoke('get_patient_clinical_card', { patientId: props.card.anamnesis.id }).catch(() => null));
                    if (isRefusedOverOthers(failure)) refusedOver(failure);
                    refusedInLines(failure);
                    throw failure;
                }
            };
            // A visit deleted meanwhile is said with what it left, from the card read once the program refused.
            const goneWith = async (card: ClinicalCard | null) => {
                if (!card || !stored || card.visits.some((row) => row.id === stored.id)) return;
                // The list beside loses it; what was typed stays here.
                void props.onGone?.();
                const careLeft = careLeftBy(props.card, card, stored.id);
                const said = `Návštěvu ze dne ${stored.date} mezitím smazala jiná stanice. Nic nebylo uloženo a co jste zapsali, zůstalo ve formuláři` +
                    (careLeft ? `; ${careLeft}` : '.');
                throw new Refused(said, { kind: 'deletedElsewhere', sentence: said });
            };
            // Each line that the refusal names is marked with what another workstation stored, and the next save
            // compares the fields that the person changed with that, so that saving again writes them.
            const refusedOver = (failure: unknown) => {
                const marked = linesRefused(failure, 'procedures', items, proceduresOf(opened), procedureLines);
                const markedMaterials = linesRefused(failure, 'zulpItems', materials, materialsOf(opened), materialLines);
                setLineMarks({ procedures: marked.marks, materials: markedMaterials.marks, removed: [...marked.removed, ...markedMaterials.removed] });
                const after = basisAfterRefusal({ procedures: opened.procedures, zulpItems: opened.materials }, failure);
                storedLines.current = { visit: opened.visit, procedures: after.procedures, materials: after.zulpItems };
            };
            // A value that the database refused in a line is marked at that line's field, as the page's own checks are.
            const refusedInLines = (failure: unknown) => {
                const faults: Record<string, LineMark> = {};
                for (const [list, place, lines] of [['procedures', 'procedure', procedures], ['zulpItems', 'material', zulp]] as const) {
                    for (const at of lineValuesRefused<{ id: number | null }>(failure, list, lines, (line) => line.id)) {
                        if (at.index === null) continue;
                        const line = `${place}-${at.index}`;
                        faults[line] = { text: valueRefused, keys: [...(faults[line]?.keys ?? []), at.field] };
                    }
                }
                if (Object.keys(faults).length) setLineFaults(faults);
            };
            setLineMarks({ procedures: {}, materials: {}, removed: [] });
            const row = await saveAsRead(stored ? basis : null, send, form.showErrors);
            form.saved();
            setCareChanged(false);
            releaseCare();
            notify('Návštěva uložena.');
            await props.onDone(row);
        });

    return (
        <Form class="visit-form" id="visit-form" onSave={submit}>
            <FieldGrid fields={visitFields} values={form.values} errors={form.errors} onChange={change} columns={2} />
            <details class="visit-more" id="visit-more" ref={furtherBox} open={moreOpen}>
                <summary>Těhotenství, další údaje a žádající lékař</summary>
                <FieldGrid fields={further} values={form.values} errors={form.errors} onChange={change} columns={2} />
            </details>
            <CodePicker id="diagnosis-search" label="Přidat diagnózu z číselníku MKN-10" codebook="diagnóz MKN-10" search={searchDiagnoses} onPick={addDiagnosis} />
            {/* The care lines that a save stores take no typing while it is on its way: a line added meanwhile would go in
                again with the next save. */}
            <div class="lockable" id="visit-care" ref={careLines}>
            <h3>Výkony</h3>
            <table class="data" id="visit-procedures">
                <thead><tr><th>Kód</th><th>Název</th><th>Počet</th><th>Diagnóza</th><th>Stav</th><th /></tr></thead>
                <tbody>{items.map((item, index) => {
                    const set = (key: keyof Item, value: string) => { const next = [...items]; next[index] = { ...item, [key]: value }; changeItems(next); };
                    const mark = lineFaults[`procedure-${index}`] ?? (item.id === null ? undefined : lineMarks.procedures[item.id]);
                    const marked = (key: string) => (mark?.keys.includes(key) ? { 'aria-invalid': true, 'aria-describedby': `procedure-mark-${index}` } : {});
                    return (<>
                        <tr>
                            <td>{item.code}</td><td>{item.name}{markOf(item.code) && <span class="mark-outside"> – {markOf(item.code)}</span>}</td>
                            <td><input aria-label={`Počet výkonu ${item.code}`} value={item.count} size={3} {...marked('count')} onInput={(event) => set('count', event.currentTarget.value)} /></td>
                            <td><input aria-label={`Diagnóza výkonu ${item.code}`} value={item.diagnosis} size={6} placeholder={diagnosisOf()} {...marked('diagnosis')} onInput={(event) => set('diagnosis', event.currentTarget.value)} /></td>
                            <td>{item.billingStatus === 'U' ? 'vyúčtováno' : ''}</td>
                            <td><button type="button" class="quiet" onClick={async () => {
                                if (item.billingStatus === 'U' && !(await ask(`Výkon ${item.code} je již vyúčtován. Opravdu jej odebrat?`))) return;
                                changeItems(items.filter((_, at) => at !== index));
                            }}>Odebrat</button></td>
                        </tr>
                        {mark && <tr class="line-mark"><td colSpan={6} class="field-error" id={`procedure-mark-${index}`}>{mark.text}</td></tr>}
                    </>);
                })}</tbody>
            </table>
            <CodePicker id="procedure-search" label="Přidat výkon (kód nebo název)" codebook="výkonů" search={searchProcedures} onPick={addItem} />
            {bundles.length > 0 && (
                <div class="picker">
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
                    const set = (key: keyof Material, value: string) => { const next = [...materials]; next[index] = { ...item, [key]: value }; changeMaterials(next); };
                    const mark = lineFaults[`material-${index}`] ?? (item.id === null ? undefined : lineMarks.materials[item.id]);
                    const marked = (key: string) => (mark?.keys.includes(key) ? { 'aria-invalid': true, 'aria-describedby': `material-mark-${index}` } : {});
                    return (<>
                        <tr>
                            <td>{groupName(item.groupCode)}</td><td>{item.code}</td><td>{item.name}</td>
                            <td><input aria-label={`Množství materiálu ${item.code}`} value={item.quantity} size={4} {...marked('quantity')} onInput={(event) => set('quantity', event.currentTarget.value)} /></td>
                            <td><input aria-label={`Diagnóza materiálu ${item.code}`} value={item.diagnosis} size={6} placeholder={diagnosisOf()} {...marked('diagnosis')} onInput={(event) => set('diagnosis', event.currentTarget.value)} /></td>
                            <td>{item.billingStatus === 'U' ? 'vyúčtováno' : ''}</td>
                            <td><button type="button" class="quiet" onClick={async () => {
                                if (item.billingStatus === 'U' && !(await ask(`Materiál ${item.code} je již vyúčtován. Opravdu jej odebrat?`))) return;
                                changeMaterials(materials.filter((_, at) => at !== index));
                            }}>Odebrat</button></td>
                        </tr>
                        {mark && <tr class="line-mark"><td colSpan={7} class="field-error" id={`material-mark-${index}`}>{mark.text}</td></tr>}
                    </>);
                })}</tbody>
            </table>
            {irregular ? <p class="warning" id="irregular-care">{irregularCareRefusal} Výkony se vykazují s počtem 1.</p> : <>
                <div class="picker">
                    <label for="material-group">Skupina materiálu</label>
                    <select id="material-group" value={materialGroup} onChange={(event) => setMaterialGroup(event.currentTarget.value)}>
                        {materialGroups.map(([group, name]) => <option value={group}>{name}</option>)}
                    </select>
                </div>
                {/* A new group starts a new search, so that no hit of the other codebook is taken. */}
                <CodePicker key={materialGroup} id="material-search" label="Přidat materiál (kód nebo název)" codebook="materiálu" search={searchMaterials} onPick={addMaterial} />
            </>}
            {lineMarks.removed.map((text) => <p class="field-error">{text}</p>)}
            </div>
            <ErrorLine text={save.error} />
            <div class="actions">
                <button type="submit" id="save-visit" disabled={save.busy}>Uložit návštěvu</button>
            </div>
        </Form>
    );
}
