import { useEffect, useRef, useState } from 'preact/hooks';
import type { ClinicalCard, PatientAreaProps } from '../../session/areas';
import { useSession } from '../../session/session';
import { errorText, invoke, refusalKind, refusedFields, type Reply } from '../../common/bridge';
import { showDate, today } from '../../common/dates';
import { saveAsRead, useBasis } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field, type Values } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { showDecimal, showMoney } from '../../common/numbers';
import { CodePicker } from '../../common/picker';
import { mayLeave } from '../../common/unsaved';
import { usePanel, Workspace } from '../../common/workspace';
import { showDiagnosis } from '../../common/code_words';

type Procedure = ClinicalCard['procedures'][number];
type Material = ClinicalCard['zulpItems'][number];
type Bundle = Reply<'get_procedure_bundles'>[number];

export const materialGroups: [string, string, string][] = [
    ['1', 'Léky', 'cis_vzp_leky'], ['2', 'IVLP', 'cis_vzp_ivlp'], ['3', 'PZT', 'cis_vzp_pzt'], ['4', 'Stomatologické výrobky', 'cis_vzp_stomag'],
];

export const procedureFields: Field[] = [
    { key: 'date', label: 'Datum', kind: 'date', required: true },
    { key: 'code', column: 'ambulantni_vykony.kod_vykonu', label: 'Kód výkonu', required: true, check: (text) => (/^\d{5}$/.test(text) ? null : 'Zadejte 5místný kód výkonu.') },
    { key: 'count', column: 'ambulantni_vykony.pocet', label: 'Počet', kind: 'whole', required: true, positive: true, max: 9 },
    { key: 'diagnosis', column: null, label: 'Diagnóza' },
    { key: 'priceKc', column: 'ambulantni_vykony.cena_jednodenni_kc', label: 'Cena (Kč)', kind: 'decimal', positive: true, hint: 'Jen u výkonů s vlastní cenou.' },
    { key: 'insuranceCode', column: 'ambulantni_vykony.pojistovna_kod', label: 'Pojišťovna', maxLength: 3 },
    { key: 'quadrant', column: 'ambulantni_vykony.kvadrant', label: 'Kvadrant' }, { key: 'tooth', column: 'ambulantni_vykony.zub', label: 'Zub' },
];
export const materialFields: Field[] = [
    { key: 'date', label: 'Datum', kind: 'date', required: true },
    { key: 'groupCode', label: 'Skupina', kind: 'select', options: materialGroups.map(([code, name]) => [code, name]) },
    { key: 'code', column: 'ambulantni_zulp_zum.kod_polozky', label: 'Kód položky', required: true },
    { key: 'quantity', column: 'ambulantni_zulp_zum.mnozstvi', label: 'Množství', kind: 'decimal', required: true, positive: true },
    { key: 'priceKc', column: 'ambulantni_zulp_zum.cena_uhrada', label: 'Cena (Kč)', kind: 'decimal', positive: true, hint: 'Prázdná: úhrada z číselníku.' },
    { key: 'diagnosis', column: null, label: 'Diagnóza' },
    { key: 'insuranceCode', column: 'ambulantni_zulp_zum.pojistovna_kod', label: 'Pojišťovna', maxLength: 3 },
    { key: 'quadrant', column: 'ambulantni_zulp_zum.kvadrant', label: 'Kvadrant' }, { key: 'tooth', column: 'ambulantni_zulp_zum.zub', label: 'Zub' },
];

// Beside an open panel the list scrolls sideways rather than squeeze the names away.
const nameWidth = 'minmax(110px, 3fr)';
const whereWidth = 'minmax(100px, 1.3fr)';
const billedText = (status: string) => (status === 'U' ? 'vyúčtováno' : status === 'O' ? 'k opravě' : '');
const visitOf = (card: ClinicalCard, visitId: number) => (visitId ? card.visits.find((visit) => visit.id === visitId) : undefined);

type Panel = { kind: 'procedure' | 'material'; stored: Values } | { kind: 'bundle' } | null;

/// Procedures and material items of the patient recorded outside a visit, and procedure bundles applied at once.
export function CareOutsideVisit({ card, reload, readOnly }: PatientAreaProps) {
    const session = useSession();
    const opening = usePanel<NonNullable<Panel>>();
    const panel = opening.open;
    // Another item replaces the open form only when what it holds may go.
    const setPanel = (next: Panel) => void mayLeave().then((yes) => yes && opening.show(next));
    const where = (visitId: number) => {
        const visit = visitOf(card, visitId);
        return visit ? `návštěva ${showDate(visit.date)}` : visitId ? `návštěva #${visitId}` : 'mimo návštěvu';
    };
    const open = (kind: 'procedure' | 'material', row: Procedure | Material) => {
        if (readOnly) return;
        if (row.visitId) return notify('Položku návštěvy upravte ve formuláři návštěvy.', 'warning');
        // A zero price is no price: the save then takes the codebook's.
        setPanel({ kind, stored: { ...row, priceKc: Number(row.priceKc) > 0 ? row.priceKc : '' } });
    };
    const release = useSave();
    // Billed care given back for correction is billed again by the next corrective batch.
    const releaseForCorrection = (itemType: 'VYKON' | 'ZULP', row: Procedure | Material) =>
        release.run(async () => {
            const what = itemType === 'VYKON' ? 'výkon' : 'materiál';
            if (!(await release.ask(`Uvolnit ${what} ${row.code} ze dne ${showDate(row.date)} k opravě? Z dávky ${row.batchNumber}/${row.batchYear} se odpojí`
                + ' a vyúčtuje se znovu v opravné dávce.', { yes: 'Uvolnit k opravě', no: 'Ponechat' }))) return;
            await invoke('release_patient_item_for_correction', { input: { itemType, itemId: row.id } });
            notify(`${itemType === 'VYKON' ? 'Výkon' : 'Materiál'} ${row.code} uvolněn k opravě.`);
            await reload();
        });
    const releaseColumn = <T extends Procedure | Material>(itemType: 'VYKON' | 'ZULP'): Column<T> => ({
        key: 'release', label: '', width: '120px', givesWay: 1, value: () => '',
        render: (row) => (row.billingStatus === 'U' && !readOnly
            ? <button type="button" class="quiet" data-release={row.id} disabled={release.busy}
                onClick={(event) => { event.stopPropagation(); void releaseForCorrection(itemType, row); }}>Uvolnit k opravě</button>
            : null),
    });
    const procedureColumns: Column<Procedure>[] = [
        { key: 'date', label: 'Datum', width: '100px', value: (row) => showDate(row.date) },
        { key: 'code', label: 'Kód', width: '70px', value: (row) => row.code },
        { key: 'name', label: 'Název', width: nameWidth, value: (row) => row.name },
        { key: 'count', label: 'Počet', width: '60px', align: 'right', givesWay: 2, value: (row) => row.count },
        { key: 'points', label: 'Body', width: '60px', align: 'right', givesWay: 4, value: (row) => row.points },
        { key: 'dg', label: 'Dg.', width: '70px', givesWay: 3, value: (row) => showDiagnosis(row.diagnosis) },
        { key: 'where', label: 'Zapsáno', width: whereWidth, givesWay: 5, value: (row) => where(row.visitId) },
        { key: 'billed', label: 'Stav', width: '90px', value: (row) => billedText(row.billingStatus) },
        releaseColumn<Procedure>('VYKON'),
    ];
    const materialColumns: Column<Material>[] = [
        { key: 'date', label: 'Datum', width: '100px', value: (row) => showDate(row.date) },
        { key: 'code', label: 'Kód', width: '80px', value: (row) => row.code },
        { key: 'name', label: 'Název', width: nameWidth, value: (row) => row.name },
        { key: 'quantity', label: 'Množství', width: '80px', align: 'right', givesWay: 2, value: (row) => showDecimal(row.quantity) },
        { key: 'price', label: 'Cena', width: '90px', align: 'right', givesWay: 3, value: (row) => showMoney(row.priceKc) },
        { key: 'where', label: 'Zapsáno', width: whereWidth, givesWay: 4, value: (row) => where(row.visitId) },
        { key: 'billed', label: 'Stav', width: '90px', value: (row) => billedText(row.billingStatus) },
        releaseColumn<Material>('ZULP'),
    ];
    const fresh = { date: today(), insuranceCode: card.anamnesis.insuranceCode, billingStatus: '' };
    return (
        <div class="area-with-panel" id="care-outside-visit">
            <div class="area-main">
                {!readOnly && (
                    <div class="actions">
                        <button type="button" id="add-procedure" onClick={() => setPanel({ kind: 'procedure', stored: { ...fresh, count: 1 } })}>Přidat výkon</button>
                        <button type="button" id="add-material" onClick={() => setPanel({ kind: 'material', stored: { ...fresh, groupCode: '1', quantity: '1' } })}>Přidat materiál</button>
                        <button type="button" id="apply-bundle" onClick={() => setPanel({ kind: 'bundle' })}>Vložit soubor výkonů…</button>
                    </div>
                )}
                <ErrorLine text={release.error} />
                <h3>Výkony</h3>
                <DataList id="outside-procedures" label="Výkony" rows={card.procedures} columns={procedureColumns} rowKey={(row) => row.id}
                    empty="Pacient nemá žádné výkony." onOpen={(row) => open('procedure', row)} initialSort={{ key: 'date', down: true }} />
                <h3>Materiál (ZULP, PZT)</h3>
                <DataList id="outside-materials" label="Materiál" rows={card.zulpItems} columns={materialColumns} rowKey={(row) => row.id}
                    empty="Pacient nemá žádný vykázaný materiál." onOpen={(row) => open('material', row)} />
            </div>
            {panel && (
                <Workspace id="care-panel" panel={opening} title={panel.kind === 'bundle' ? 'Vložit soubor výkonů a ZULP' : panel.kind === 'procedure'
                    ? (panel.stored.id ? 'Upravit výkon' : 'Nový výkon mimo návštěvu') : (panel.stored.id ? 'Upravit materiál' : 'Nový materiál mimo návštěvu')}
                    onClose={() => setPanel(null)}>
                    {panel.kind === 'bundle'
                        ? <BundleForm card={card} workplaceId={session.workplaceId} specialty={session.specialtyCode} onDone={async () => { opening.opened.close(); await reload(); }} />
                        : <CareItemForm key={opening.key} kind={panel.kind} stored={panel.stored} patientId={card.anamnesis.id} workplaceId={session.workplaceId}
                            irregular={Boolean(card.anamnesis.nepravidelnaPece)}
                            specialty={session.specialtyCode} onDone={async (row) => { opening.opened.done(row && { ...panel, stored: { ...row } }); await reload(); }} />}
                </Workspace>
            )}
        </div>
    );
}

export function CareItemForm(props: {
    kind: 'procedure' | 'material'; stored: Values; patientId: number; workplaceId: number; specialty: string; onDone: (stored?: object) => Promise<void>;
    /// The patient is under irregular care: the program stores one of each procedure.
    irregular?: boolean;
}) {
    const fields = props.kind === 'procedure' ? procedureFields : materialFields;
    const form = useFormState(fields, props.stored);
    // What the save compares with: the item as opened, or as stored when a save was refused over it.
    const basis = useBasis<Values>({ ...props.stored }, props.stored);
    const save = useSave();
    // The billing state that the save is of: as read, or as stored once the program refused a save over another.
    const billing = useRef(String(props.stored.billingStatus ?? ''));
    const isBilled = props.stored.billingStatus === 'U';
    const what = props.kind === 'procedure' ? 'Výkon' : 'Materiál';
    const group = String(form.values.groupCode || '1');
    const stored = {
        id: typeof props.stored.id === 'number' ? props.stored.id : null,
        patientId: props.patientId,
        // A stored item keeps its own workplace; its billing state goes back as it came. A material row does not
        // carry its workplace: without one the program keeps the stored item's.
        workplaceId: typeof props.stored.workplaceId === 'number' && props.stored.workplaceId > 0 ? props.stored.workplaceId
            : typeof props.stored.id === 'number' ? null : props.workplaceId,
        billingStatus: String(props.stored.billingStatus ?? ''),
    };
    // A stored procedure is billed, and its codes offered, as at its own workplace.
    const specialty = String(props.stored.specialty ?? '').trim() || props.specialty;
    const search = (query: string) =>
        props.kind === 'procedure'
            ? invoke('search_visit_procedures_codebook', { workplaceId: stored.workplaceId ?? props.workplaceId, query, limit: 20 })
            : invoke('search_external_codebook', { codebookKey: materialGroups.find(([code]) => code === group)![2], query, limit: 20 });
    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read) return;
            const edited = { ...basis.current, ...read };
            const text = (key: string) => String(edited[key] ?? '').trim();
            if (props.kind === 'procedure' && props.irregular && Number(edited.count) > 1)
                throw `U pacienta s nepravidelnou péčí se výkon ${text('code')} vykazuje jednou: počet 1.`;
            const askBilled = async () => billing.current !== 'U' || save.ask(`${what} ${String(props.stored.code)} je již vyúčtován. Opravdu jej změnit?`, { yes: 'Změnit', no: 'Zpět' });
            if (!(await askBilled())) return;
            // The same record of what this station read, for the program to compare the changed fields with the stored;
            // it keeps what a batch or another workstation wrote meanwhile wherever the person left it as read.
            const itemOf = (row: Values, group?: string) => ({ ...stored, billingStatus: billing.current, visitId: null, date: String(row.date ?? '').trim(),
                code: String(row.code ?? '').trim(), count: Number(row.count), diagnosis: String(row.diagnosis ?? '').trim(), specialty,
                quadrant: String(row.quadrant ?? '').trim(), tooth: String(row.tooth ?? '').trim(), priceKc: String(row.priceKc ?? '').trim(),
                insuranceCode: String(row.insuranceCode ?? '').trim(),
                ...(group === undefined ? {} : { groupCode: group, quantity: String(row.quantity ?? '').trim() }) });
            const sendOnce = (opened: Values | null): Promise<unknown> => props.kind === 'procedure'
                ? invoke('save_patient_procedure', { input: itemOf(edited), read: opened ? itemOf(opened) : undefined })
                : invoke('save_patient_zulp', { input: itemOf(edited, group), read: opened ? itemOf(opened, String(opened.groupCode ?? '1')) : undefined });
            // A batch billed the item, gave it back or freed it since it was read: the person is asked as about a billed
            // item before it goes again, of the state stored now.
            const send = async (opened: Values | null): Promise<unknown> => {
                try {
                    return await sendOnce(opened);
                } catch (failure) {
                    const state = refusedFields(failure).find((field) => field.key === 'billingStatus');
                    if (!opened || refusalKind(failure) !== 'changedElsewhere' || !state?.changedHere) throw failure;
                    billing.current = String(state.read ?? '');
                    if (!(await askBilled())) return undefined;
                    return await sendOnce(opened);
                }
            };
            const row = await saveAsRead(stored.id ? basis : null, send, form.showErrors);
            if (row === undefined) return;
            form.saved();
            notify(`${what} uložen.`);
            await props.onDone(row as object);
        });
    const remove = () =>
        save.run(async () => {
            const question = isBilled ? `${what} ${String(props.stored.code)} je již vyúčtován. Opravdu jej smazat?` : `Smazat ${what.toLowerCase()} ${String(props.stored.code)}?`;
            if (!(await save.ask(question, { yes: 'Smazat', no: 'Ponechat' }))) return;
            if (props.kind === 'procedure') await invoke('delete_patient_procedure', { procedureId: Number(props.stored.id) });
            else await invoke('delete_patient_zulp', { zulpId: Number(props.stored.id) });
            form.saved();
            await props.onDone();
        });
    return (
        <Form id={props.kind === 'procedure' ? 'procedure-form' : 'material-form'} onSave={submit}>
            {isBilled && <p class="warning">{what} je již vyúčtován v dávce pojišťovně.</p>}
            <CodePicker key={group} id={props.kind === 'procedure' ? 'outside-procedure-search' : 'outside-material-search'}
                label={props.kind === 'procedure' ? 'Hledat výkon (kód nebo název)' : 'Hledat materiál (kód nebo název)'}
                codebook={props.kind === 'procedure' ? 'výkonů' : 'materiálu'} search={search}
                onPick={(hit) => { form.set('code', hit.code); form.set('name', hit.name); }} />
            {form.values.name ? <p class="muted">{String(form.values.name)}</p> : null}
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <ErrorLine text={save.error} />
            <div class="actions">
                <button type="submit" id={props.kind === 'procedure' ? 'save-procedure' : 'save-material'} disabled={save.busy}>Uložit</button>
                {Boolean(props.stored.id) && <button type="button" class="danger" id={props.kind === 'procedure' ? 'delete-procedure' : 'delete-material'} onClick={() => void remove()}>Smazat</button>}
            </div>
        </Form>
    );
}

const bundleFields: Field[] = [
    { key: 'date', label: 'Datum', kind: 'date', required: true },
    { key: 'fallbackDiagnosis', column: null, label: 'Diagnóza, kde ji položka nemá' },
];

function BundleForm(props: { card: ClinicalCard; workplaceId: number; specialty: string; onDone: () => Promise<void> }) {
    const [bundles, setBundles] = useState<Bundle[] | null>(null);
    const [loadError, setLoadError] = useState('');
    const [bundleId, setBundleId] = useState(0);
    const form = useFormState(bundleFields, { date: today() });
    const save = useSave();
    useEffect(() => {
        invoke('get_procedure_bundles').then((found) => { setBundles(found); setBundleId(found[0]?.id ?? 0); }, (failure) => setLoadError(errorText(failure)));
    }, []);
    const bundle = bundles?.find((each) => each.id === bundleId);
    const submit = () =>
        save.run(async () => {
            const values = form.read();
            if (!values) return;
            if (!bundle) return save.setError('Nejprve vyberte soubor výkonů a ZULP.');
            const result = await invoke('apply_procedure_bundle_to_patient', { input: {
                patientId: props.card.anamnesis.id, bundleId: bundle.id, visitId: null, workplaceId: props.workplaceId,
                date: String(values.date), insuranceCode: props.card.anamnesis.insuranceCode,
                fallbackDiagnosis: String(values.fallbackDiagnosis ?? '').trim() || bundle.defaultDiagnosis, specialty: props.specialty,
            } });
            form.saved();
            notify(result.message);
            await props.onDone();
        });
    if (loadError) return <ErrorLine text={loadError} />;
    if (!bundles) return <p class="list-state">Načítám soubory výkonů…</p>;
    if (!bundles.length) return <p class="list-state empty">Žádný soubor výkonů není založen (Správa → Soubory výkonů).</p>;
    return (
        <Form id="bundle-form" locked={save.busy} onSave={submit}>
            <div class="cell wide">
                <label for="bundle-choice">Soubor výkonů a ZULP</label>
                <select id="bundle-choice" value={String(bundleId)} onChange={(event) => setBundleId(Number(event.currentTarget.value))}>
                    {bundles.map((each) => <option value={String(each.id)}>{each.name}</option>)}
                </select>
            </div>
            {bundle && (
                <ul class="muted">
                    {bundle.items.map((item) => <li>{item.itemType} {item.code} {item.name} × {showDecimal(item.quantity)}</li>)}
                </ul>
            )}
            <FieldGrid fields={bundleFields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <ErrorLine text={save.error} />
            <div class="actions"><button type="submit" id="save-bundle" disabled={save.busy}>Vložit soubor</button></div>
        </Form>
    );
}
