import { useEffect, useMemo, useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { isAdmin, useSession } from '../../session/session';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { showDate } from '../../common/dates';
import { DataList, type Column } from '../../common/list';
import { mayLeave } from '../../common/unsaved';
import { CatalogueTable } from './catalogue_table';
import { devices } from './devices';
import { clinicDiagnoses, dayCarePrices } from './priced_catalogues';
import { bloodGroups, dentalMarks, preparedTexts, referringDoctors, scopesOf, type PreparedText } from './small_catalogues';
import { WorkplaceProcedures } from './workplace_procedures';
import './catalogues.css';
import { showDecimal } from '../../common/numbers';

type Insurer = Reply<'get_insurance_companies'>[number];

const sections = [
    ['procedures', 'Povolené výkony pracovišť'],
    ['diagnoses', 'Diagnózy pracoviště'],
    ['day-care', 'Jednodenní péče'],
    ['devices', 'Přístroje'],
    ['texts', 'Připravené texty'],
    ['doctors', 'Odesílající lékaři'],
    ['blood', 'Krevní skupiny'],
    ['dental', 'Značky zubního kříže'],
    ['transport', 'Doprava'],
    ['marital', 'Rodinné stavy'],
] as const;
type Section = (typeof sections)[number][0];

/// The practice's own lists; only administrators change them.
export function Catalogues(props: MenuAreaProps) {
    const session = useSession();
    const readOnly = props.readOnly || !isAdmin(session);
    const [section, setSection] = useState<Section>('procedures');
    const choose = async (next: Section) => {
        if (next !== section && (await mayLeave())) setSection(next);
    };
    return (
        <section class="catalogues-screen list-screen" id="catalogues">
            <nav class="catalogue-nav" aria-label="Katalogy ambulance">
                {sections.map(([key, title]) => (
                    <button type="button" id={`catalogue-${key}`} aria-current={key === section ? 'page' : undefined}
                        onClick={() => void choose(key)}>{title}</button>
                ))}
                {readOnly && <p class="muted catalogue-readonly">Jen pro čtení: katalogy mění správce.</p>}
            </nav>
            <div class="catalogue-body">
                <h1>{sections.find(([key]) => key === section)![1]}</h1>
                <SectionScreen key={section} section={section} readOnly={readOnly} />
            </div>
        </section>
    );
}

function SectionScreen(props: { section: Section; readOnly: boolean }) {
    switch (props.section) {
        case 'procedures': return <WorkplaceProcedures readOnly={props.readOnly} />;
        case 'diagnoses': return <ClinicDiagnoses readOnly={props.readOnly} />;
        case 'day-care': return <DayCare readOnly={props.readOnly} />;
        case 'devices': return <CatalogueTable catalogue={devices} readOnly={props.readOnly} />;
        case 'texts': return <PreparedTexts readOnly={props.readOnly} />;
        case 'doctors': return <CatalogueTable catalogue={referringDoctors} readOnly={props.readOnly} />;
        case 'blood': return <CatalogueTable catalogue={bloodGroups} readOnly={props.readOnly} />;
        case 'dental': return <CatalogueTable catalogue={dentalMarks} readOnly={props.readOnly} />;
        case 'transport': return <ReadOnlyList id="transport-codes" label="Doprava" load={() => invoke('get_transport_codes')} columns={transportColumns}
            rowKey={(row) => row.code} empty="Číselník dopravy je prázdný." />;
        case 'marital': return <ReadOnlyList id="marital-statuses" label="Rodinné stavy" load={() => invoke('get_marital_statuses')} columns={maritalColumns}
            rowKey={(row) => row.code} empty="Číselník rodinných stavů je prázdný." />;
    }
}

function ClinicDiagnoses(props: { readOnly: boolean }) {
    const session = useSession();
    const [workplaceId, setWorkplaceId] = useState(session.workplaceId || session.availableWorkplaces[0]?.id || 1);
    const catalogue = useMemo(() => ({
        ...clinicDiagnoses(workplaceId),
        toolbar: (
            <span class="toolbar-line">
                <label for="diagnoses-workplace">Pracoviště</label>
                <select id="diagnoses-workplace" value={String(workplaceId)} onChange={(event) => setWorkplaceId(Number(event.currentTarget.value))}>
                    {session.availableWorkplaces.map((each) => <option value={String(each.id)}>{each.name || each.icp || each.id}</option>)}
                </select>
            </span>
        ),
    }), [workplaceId]);
    return <CatalogueTable catalogue={catalogue} readOnly={props.readOnly} />;
}

function DayCare(props: { readOnly: boolean }) {
    const [insurers, setInsurers] = useState<Insurer[] | null>(null);
    useEffect(() => void invoke('get_insurance_companies').then(setInsurers, () => setInsurers([])), []);
    const catalogue = useMemo(() => dayCarePrices(insurers ?? []), [insurers]);
    if (!insurers) return <p class="list-state">Načítám…</p>;
    return <CatalogueTable catalogue={catalogue} readOnly={props.readOnly} />;
}

function PreparedTexts(props: { readOnly: boolean }) {
    const [scope, setScope] = useState('');
    const [scopes, setScopes] = useState<string[]>([]);
    useEffect(() => {
        invoke('get_prepared_texts').then(
            (texts: PreparedText[]) => setScopes([...new Set(texts.flatMap(scopesOf))].sort((a, b) => a.localeCompare(b, 'cs'))),
            () => setScopes([]),
        );
    }, []);
    const catalogue = useMemo(() => ({
        ...preparedTexts(scope),
        toolbar: (
            <span class="toolbar-line">
                <label for="texts-scope">Kde se nabízí</label>
                <select id="texts-scope" value={scope} onChange={(event) => setScope(event.currentTarget.value)}>
                    <option value="">všude</option>
                    {scopes.map((each) => <option value={each}>{each}</option>)}
                </select>
            </span>
        ),
    }), [scope, scopes]);
    return <CatalogueTable catalogue={catalogue} readOnly={props.readOnly} />;
}

type Transport = Reply<'get_transport_codes'>[number];
type Marital = Reply<'get_marital_statuses'>[number];
const transportColumns: Column<Transport>[] = [
    { key: 'code', label: 'Kód', width: '70px', value: (row) => row.code },
    { key: 'name', label: 'Název', width: '3fr', value: (row) => row.name },
    { key: 'points', label: 'Body', width: '80px', align: 'right', value: (row) => showDecimal(row.points) },
    { key: 'priceKc', label: 'Cena Kč', width: '90px', align: 'right', value: (row) => showDecimal(row.priceKc) },
    { key: 'documentNumber', label: 'Doklad', width: '70px', align: 'right', value: (row) => row.documentNumber },
    { key: 'maxKm', label: 'Max. km', width: '70px', align: 'right', value: (row) => row.maxKm || '' },
];
const maritalColumns: Column<Marital>[] = [
    { key: 'code', label: 'Kód', width: '70px', value: (row) => row.code },
    { key: 'description', label: 'Rodinný stav', width: '3fr', value: (row) => row.description },
    { key: 'shortName', label: 'Zkratka', width: '1fr', value: (row) => row.shortName },
    { key: 'validFrom', label: 'Platí od', width: '100px', value: (row) => row.validFrom, render: (row) => showDate(row.validFrom) || row.validFrom },
    { key: 'validTo', label: 'Platí do', width: '100px', value: (row) => row.validTo, render: (row) => showDate(row.validTo) || row.validTo },
];

/// A codebook that the synchronisation keeps; here it is only shown.
function ReadOnlyList<T>(props: { id: string; label: string; load: () => Promise<T[]>; columns: Column<T>[]; rowKey: (row: T) => string; empty: string }) {
    const [rows, setRows] = useState<T[] | null>(null);
    const [error, setError] = useState('');
    useEffect(() => void props.load().then(setRows, (failure) => setError(errorText(failure))), [props.id]);
    return (
        <div class="area-main">
            <p class="hint">Číselník udržuje Aktualizace číselníků; zde se jen zobrazuje.</p>
            <DataList id={`${props.id}-list`} label={props.label} rows={rows} error={error} columns={props.columns} rowKey={props.rowKey} empty={props.empty} />
        </div>
    );
}
