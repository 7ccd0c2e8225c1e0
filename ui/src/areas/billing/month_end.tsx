import { useEffect, useState } from 'preact/hooks';
import { useSession } from '../../session/session';
import { BusyMark } from '../../common/busy';
import { invoke, type Reply } from '../../common/bridge';
import { useInView } from '../../common/focus_in_view';
import { ErrorLine, FieldGrid, useFormState, useSave, type Field } from '../../common/form';
import { WorkRefusal } from '../../common/lost_connection';
import { insurerPlaceholder, isSeededIcz, placeholderQuestion, PlaceholderWarning, workplacePlaceholders } from './placeholders';
import { batchLabel, batchTypes, billingError, insuranceKinds, isBusyElsewhere, previousMonth, type Batch } from './billing_values';

const periodFields: Field[] = [
    { key: 'year', column: 'davky.rok', label: 'Rok', kind: 'whole', required: true, min: 2000, max: 2100 },
    { key: 'month', column: 'davky.mesic', label: 'Měsíc', kind: 'whole', required: true, min: 1, max: 12 },
];
const bulkFields: Field[] = [
    { key: 'batchCharacter', label: 'Charakter dávky', kind: 'select', options: [['P', 'P – první podání'], ['O', 'O – opravná']] },
    { key: 'onlyCorrectionItems', label: 'Jen položky uvolněné k opravě', kind: 'check' },
    { key: 'vzpDrVersion', column: 'davky.verze_dr', label: 'Verze datového rozhraní', maxLength: 10, hint: 'Změna platí pro celý systém.' },
    { key: 'notes', column: 'davky.poznamky', label: 'Poznámka dávek', wide: true, maxLength: 255 },
];
const groups: [string, string][] = [['1', '1 léčiva'], ['2', '2 IVLP'], ['3', '3 zdravotnické prostředky'], ['4', '4 stomatologický materiál']];

/// Toggles one code in a list of ticked codes.
const toggled = <T,>(list: T[], value: T, on: boolean) => (on ? [...list.filter((x) => x !== value), value] : list.filter((x) => x !== value));

/// A group of check boxes; a change is told as one toggle, so that quick clicks never work on a stale list.
function Ticks<T extends string | number>(props: { id: string; legend: string; options: [T, string][]; ticked: T[]; onToggle: (value: T, on: boolean) => void }) {
    return (
        <fieldset class="ticks" id={props.id}>
            <legend>{props.legend}</legend>
            {props.options.map(([value, label]) => (
                <label class="check"><input type="checkbox" value={String(value)} checked={props.ticked.includes(value)}
                    onChange={(event) => props.onToggle(value, event.currentTarget.checked)} />{label}</label>
            ))}
        </fieldset>
    );
}

/// The month's end: the price check of individually billed items, then one run that makes every batch of the period.
export function MonthEnd(props: { onCreated: () => void; onOpen: (batchId: number) => void }) {
    const session = useSession();
    const [insurers, setInsurers] = useState<Reply<'get_insurance_companies'>>([]);
    const [facilities, setFacilities] = useState<Reply<'get_clinic_facilities'> | null>(null);
    const [prefs, setPrefs] = useState<Reply<'get_user_billing_batch_prefs'> | null>(null);
    const [chosen, setChosen] = useState({ insurers: [] as string[], types: [] as string[], kinds: [] as string[], workplaces: [] as number[] });
    const [priceGroups, setPriceGroups] = useState<string[]>(['1', '2', '3', '4']);
    const [mode, setMode] = useState<'all' | 'cap_only'>('all');
    const [onlyCorrections, setOnlyCorrections] = useState(false);
    const [priceMessage, setPriceMessage] = useState('');
    const [made, setMade] = useState<{ summary: string; batches: Batch[] } | null>(null);
    const [loadError, setLoadError] = useState('');
    const when = useFormState(periodFields, previousMonth());
    const form = useFormState(bulkFields, { batchCharacter: 'P', onlyCorrectionItems: false, vzpDrVersion: '', notes: '' });
    const prices = useSave();
    const bulk = useSave();

    useEffect(() => {
        // The workplaces as stored now: their codes may have been set since the login.
        invoke('get_clinic_facilities').then(setFacilities, () => setFacilities(null));
        Promise.all([invoke('get_insurance_companies'), invoke('get_user_billing_batch_prefs', { username: session.username })]).then(
            ([companies, stored]) => {
                setInsurers(companies);
                setPrefs(stored);
                form.reset({ batchCharacter: 'P', onlyCorrectionItems: false, vzpDrVersion: stored.vzpDrVersion, notes: '' });
                const known = new Set(session.availableWorkplaces.map((w) => w.id));
                setChosen({
                    insurers: stored.insurerCodes.filter((code) => companies.some((c) => c.code.trim() === code.trim())),
                    types: stored.batchTypes, kinds: stored.insuranceKinds,
                    workplaces: stored.workplaceIds.filter((id) => known.has(id)),
                });
            },
            (failure) => setLoadError(billingError(failure)),
        );
    }, []);

    // What the batches would carry: the insurer's contract IČZ, or the workplace's IČZ where the insurer has none, and
    // the workplace's IČP on every document.
    const chosenInsurers = insurers.filter((each) => chosen.insurers.includes(each.code.trim()));
    const chosenWorkplaces = chosen.workplaces
        .map((id) => facilities?.find((each) => each.id === id) ?? session.availableWorkplaces.find((each) => each.id === id))
        .filter((each) => each !== undefined);
    const takesWorkplaceIcz = chosenInsurers.some((each) => !each.contractIcz.trim());
    const placeholders = [
        ...chosenInsurers.filter((each) => isSeededIcz(each.contractIcz)).map(insurerPlaceholder),
        ...chosenWorkplaces.flatMap((each) => workplacePlaceholders(each, { icz: takesWorkplaceIcz, icp: true })),
    ];

    const madeInView = useInView<HTMLDivElement>(made);
    const priceInView = useInView<HTMLParagraphElement>(priceMessage);

    const period = () => {
        const read = when.read();
        return read ? { year: read.year as number, month: read.month as number } : null;
    };

    const checkPrices = () =>
        prices.run(async () => {
            const at = period();
            if (!at) return;
            const what = mode === 'all' ? 'nastaví ceny podle aktuálního číselníku' : 'sníží ceny nad nové maximum číselníku';
            const scope = onlyCorrections ? 'u všech položek uvolněných k opravě' : `u nevyúčtovaných položek ${at.month}/${at.year}`;
            if (!(await prices.ask(`Kontrola cen ${what} ${scope} (skupiny ${priceGroups.join(', ')}). Pokračovat?`, { yes: 'Upravit ceny', no: 'Zpět' }))) return;
            setPriceMessage('');
            const reply = await invoke('sync_stomag_prices_for_billing', { input: { ...at, onlyCorrections, mode, groups: priceGroups } });
            when.saved();
            setPriceMessage(reply.message);
        });

    const runBulk = () =>
        bulk.run(async () => {
            const at = period();
            const values = form.read();
            if (!at || !values) return;
            const missing = [
                [chosen.insurers, 'alespoň jednu pojišťovnu'], [chosen.types, 'alespoň jeden typ dávky'],
                [chosen.kinds, 'alespoň jeden druh pojištění'], [chosen.workplaces, 'alespoň jedno pracoviště'],
            ].filter(([list]) => !(list as unknown[]).length).map(([, what]) => what);
            if (missing.length) throw `Vyberte ${missing.join(', ')}.`;
            const version = String(values.vzpDrVersion ?? '').trim();
            const versionChanged = prefs !== null && version !== prefs.vzpDrVersion.trim();
            const split = chosen.types.includes('98') && chosen.types.includes('90') ? ' Péče se rozdělí mezi dávky 98 a 90 podle IČZ žadatele.' : '';
            const versionNote = versionChanged ? ` Verze datového rozhraní se změní na ${version || 'výchozí'} pro celý systém.` : '';
            const question = `Založit dávky za ${at.month}/${at.year} pro pojišťovny ${chosen.insurers.join(', ')}, typy ${chosen.types.join(', ')} ` +
                `a druhy pojištění ${chosen.kinds.join(', ')}? Vyúčtovaná péče se označí jako vyúčtovaná.${split}${versionNote}${placeholderQuestion(placeholders)}`;
            if (!(await bulk.ask(question, { yes: 'Založit dávky', no: 'Zpět' }))) return;
            setMade(null);
            try {
                const reply = await invoke('generate_bulk_billing_batches', {
                    input: {
                        username: session.username, insurerCodes: chosen.insurers, batchTypes: chosen.types, insuranceKinds: chosen.kinds,
                        workplaceIds: chosen.workplaces, ...at, batchCharacter: String(values.batchCharacter),
                        onlyCorrectionItems: Boolean(values.onlyCorrectionItems), notes: String(values.notes ?? ''),
                        ...(versionChanged ? { vzpDrVersion: version } : {}),
                    },
                });
                form.saved();
                when.saved();
                if (versionChanged && prefs) setPrefs({ ...prefs, vzpDrVersion: version });
                setMade({ summary: reply.summaryMessage, batches: reply.createdBatches });
                props.onCreated();
            } catch (failure) {
                throw billingError(failure);
            }
        });

    return (
        <div class="month-end" id="month-end">
            <ErrorLine text={loadError} />
            <FieldGrid fields={periodFields} values={when.values} errors={when.errors} onChange={when.set} columns={4} />
            <section id="price-check">
                <h3>1. Kontrola cen položek (ZULP, PZT, STOMAG)</h3>
                <div class="ticks-row">
                    <label class="check"><input type="radio" name="price-mode" id="price-mode-all" checked={mode === 'all'} onChange={() => setMode('all')} />aktualizace na aktuální číselník</label>
                    <label class="check"><input type="radio" name="price-mode" id="price-mode-cap" checked={mode === 'cap_only'} onChange={() => setMode('cap_only')} />snížení cen nad nové maximum</label>
                </div>
                <Ticks id="price-groups" legend="Skupiny" options={groups} ticked={priceGroups} onToggle={(value, on) => setPriceGroups((now) => toggled(now, value, on))} />
                <label class="check"><input type="checkbox" id="price-only-corrections" checked={onlyCorrections}
                    onChange={(event) => setOnlyCorrections(event.currentTarget.checked)} />jen položky uvolněné k opravě (bez ohledu na období)</label>
                <div class="actions">
                    <button type="button" id="run-price-check" disabled={prices.busy || !priceGroups.length} onClick={() => void checkPrices()}>Zkontrolovat ceny…</button>
                    <BusyMark busy={prices.busy} startedAt={prices.startedAt} label="Kontroluji ceny" />
                </div>
                <WorkRefusal text={prices.error} refused={prices.refused} id="price-check-error" failed="Kontrola cen se nedokončila."
                    stays="Ceny se přepisují všechny, nebo žádná, takže platí dosavadní ceny položek." />
                {priceMessage && <p class="note result" id="price-check-message" ref={priceInView}>{priceMessage}</p>}
            </section>
            <section id="bulk-run">
                <h3>2. Hromadné založení dávek</h3>
                <Ticks id="bulk-insurers" legend="Pojišťovny" options={insurers.map((i): [string, string] => [i.code.trim(), `${i.code} ${i.name}`])}
                    ticked={chosen.insurers} onToggle={(value, on) => setChosen((now) => ({ ...now, insurers: toggled(now.insurers, value, on) }))} />
                <Ticks id="bulk-types" legend="Typy dávek" options={batchTypes} ticked={chosen.types}
                    onToggle={(value, on) => setChosen((now) => ({ ...now, types: toggled(now.types, value, on) }))} />
                {chosen.types.includes('98') && chosen.types.includes('90') && (
                    <p class="hint">Typy 98 i 90 spolu: péče s IČZ žadatele půjde do dávky 90, ostatní do 98.</p>
                )}
                <Ticks id="bulk-kinds" legend="Druhy pojištění" options={insuranceKinds} ticked={chosen.kinds}
                    onToggle={(value, on) => setChosen((now) => ({ ...now, kinds: toggled(now.kinds, value, on) }))} />
                <Ticks id="bulk-workplaces" legend="Pracoviště" options={session.availableWorkplaces.map((w): [number, string] => [w.id, w.name])}
                    ticked={chosen.workplaces} onToggle={(value, on) => setChosen((now) => ({ ...now, workplaces: toggled(now.workplaces, value, on) }))} />
                <p class="hint">Pracoviště jen vybírají péči; dávka se nezakládá za každé pracoviště zvlášť.</p>
                <FieldGrid fields={bulkFields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
                {prefs && String(form.values.vzpDrVersion ?? '').trim() !== prefs.vzpDrVersion.trim() && (
                    <p class="warning" id="version-warning">Verze datového rozhraní se změní pro celý systém (nyní {prefs.vzpDrVersion || 'výchozí'}).</p>
                )}
                <PlaceholderWarning id="bulk-placeholders" heading="Dávky by nesly výchozí hodnoty instalace a pojišťovna je odmítne."
                    placeholders={placeholders} />
                <div class="actions">
                    <button type="button" id="run-bulk" disabled={bulk.busy} onClick={() => void runBulk()}>Založit dávky…</button>
                    <BusyMark busy={bulk.busy} startedAt={bulk.startedAt} label="Zakládám dávky" />
                    {isBusyElsewhere(bulk.refused) && <button type="button" class="quiet" id="retry-bulk" onClick={() => void runBulk()}>Zkusit znovu</button>}
                </div>
                <WorkRefusal text={bulk.error} refused={bulk.refused} id="bulk-error" failed="Hromadné založení dávek se nedokončilo."
                    stays="Dávky vznikají všechny, nebo žádná, takže doklady zůstávají, jak byly." />
                {made && (
                    <div class="note result" id="bulk-result" ref={madeInView}>
                        <p>{made.summary}</p>
                        <ul class="made-batches">
                            {made.batches.map((batch) => (
                                <li><button type="button" class="quiet link" data-batch={batch.id} onClick={() => props.onOpen(batch.id)}>{batchLabel(batch)}</button></li>
                            ))}
                        </ul>
                    </div>
                )}
            </section>
        </div>
    );
}
