import { useEffect, useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { isAdmin, useSession } from '../../session/session';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { deleteAsRead, saveAsRead, useBasis, useReadAgainAfterRefusal } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { showDecimal } from '../../common/numbers';
import { CodePicker } from '../../common/picker';
import { usePanel, Workspace } from '../../common/workspace';
import { mayLeave } from '../../common/unsaved';
import { showDiagnosis } from '../../common/code_words';
import { diagnosisCodeError } from './diagnosis_codes';
import { materialGroups } from './outside_visit';
import { pluralForm } from '../../common/plural';

type Bundle = Reply<'get_procedure_bundles'>[number];
type Item = Bundle['items'][number];

const bundleFields: Field[] = [
    { key: 'name', column: 'soubory_vykonu.nazev', label: 'Název souboru', required: true, wide: true },
    { key: 'defaultDiagnosis', column: 'soubory_vykonu.diagnoza_vychozi', label: 'Výchozí diagnóza', check: diagnosisCodeError },
    { key: 'sortOrder', column: 'soubory_vykonu.poradi', label: 'Pořadí', kind: 'whole', positive: true },
];
const itemFields: Field[] = [
    { key: 'itemType', label: 'Druh', kind: 'select', options: [['V', 'Výkon'], ['Z', 'Materiál (ZULP)']] },
    { key: 'groupCode', label: 'Skupina materiálu', kind: 'select', options: materialGroups.map(([code, name]) => [code, name]) },
    { key: 'code', column: 'soubory_vykonu_polozky.kod', label: 'Kód', required: true, maxLength: 10 },
    { key: 'name', column: 'soubory_vykonu_polozky.nazev', label: 'Název (prázdný: z číselníku)' },
    { key: 'quantity', column: 'soubory_vykonu_polozky.mnozstvi', label: 'Množství', kind: 'decimal', required: true, positive: true },
    { key: 'unitPriceKc', column: 'soubory_vykonu_polozky.cena_mj', label: 'Cena za jednotku (Kč)', kind: 'decimal', positive: true, hint: 'Jen u materiálu.' },
    { key: 'diagnosis', column: 'soubory_vykonu_polozky.diagnoza', label: 'Diagnóza', check: diagnosisCodeError },
];
const bundleColumns: Column<Bundle>[] = [
    { key: 'order', label: 'Pořadí', width: '60px', align: 'right', value: (row) => row.sortOrder },
    { key: 'name', label: 'Soubor', width: '3fr', value: (row) => row.name },
    { key: 'dg', label: 'Dg.', width: '70px', value: (row) => showDiagnosis(row.defaultDiagnosis) },
    { key: 'items', label: 'Položek', width: '70px', align: 'right', value: (row) => row.items.length },
];

/// The practice's procedure bundles: a bundle's procedures and material items go into a visit at once.
export function ProcedureBundles(_props: MenuAreaProps) {
    const session = useSession();
    const editable = isAdmin(session);
    const [bundles, setBundles] = useState<Bundle[] | null>(null);
    const [loadError, setLoadError] = useState('');
    const panel = usePanel<Bundle | 'new'>();
    const open = panel.open;
    const setOpen = panel.show;
    const load = () => invoke('get_procedure_bundles').then((found) => { setBundles(found); setLoadError(''); return found; },
        (failure) => { setLoadError(errorText(failure)); return null; });
    useEffect(() => void load(), []);
    useReadAgainAfterRefusal(load);
    // The editor keeps the bundle that it opened, which it compares with, while the list beside it is read again; its
    // items and the panel's heading are as last read.
    const listed = open && open !== 'new' ? bundles?.find((one) => one.id === open.id) ?? open : null;
    // Opened from the list, a bundle starts clean, the same one again too: a refusal belongs to what it was said over.
    const [opened, setOpened] = useState(0);
    const choose = async (row: Bundle) => {
        if (!(await mayLeave())) return;
        setOpened((count) => count + 1);
        setOpen(row);
    };
    // A save answers the bundle as stored: the panel shows that one, and the list is read again.
    const saved = async (bundle: Bundle) => {
        panel.opened.show(bundle);
        setBundles((all) => all?.map((one) => (one.id === bundle.id ? bundle : one)) ?? all);
        await load();
    };
    return (
        <div class="area-with-panel" id="procedure-bundles">
            <div class="area-main">
                {editable && <div class="actions"><button type="button" id="new-bundle" onClick={() => setOpen('new')}>Nový soubor</button></div>}
                <DataList label="Soubory výkonů" rows={bundles} error={loadError} columns={bundleColumns} rowKey={(row) => row.id}
                    empty="Ambulance nemá žádné soubory výkonů." onOpen={choose} />
            </div>
            {open && (
                <Workspace key={opened} id="bundle-panel" title={open === 'new' ? 'Nový soubor výkonů' : `Soubor ${(listed ?? open).name}`} onClose={() => setOpen(null)}>
                    <BundleEditor key={open === 'new' ? 'new' : `${open.id}-${opened}`} stored={open === 'new' ? null : open} items={listed?.items ?? []} editable={editable}
                        onSaved={saved} onDeleted={async () => { panel.opened.close(); await load(); }} />
                </Workspace>
            )}
        </div>
    );
}

function BundleEditor(props: { stored: Bundle | null; items: Item[]; editable: boolean; onSaved: (bundle: Bundle) => Promise<void>; onDeleted: () => Promise<void> }) {
    const stored = props.stored;
    const fields = props.editable ? bundleFields : bundleFields.map((field) => ({ ...field, readOnly: true }));
    const form = useFormState(fields, stored ?? { name: '', defaultDiagnosis: '', sortOrder: '' });
    const [item, setItem] = useState<Item | 'new' | null>(null);
    // What the save compares with: the bundle as opened, or as stored when a save was refused over it.
    const basis = useBasis<Record<string, unknown>>({ ...stored }, stored);
    const save = useSave('Seznam souborů výkonů');
    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read) return;
            // Another workstation may have changed the bundle since the form opened: the program lays only what the person
            // changed over it.
            const edited: Record<string, unknown> = { ...basis.current, ...read };
            const inputOf = (row: Record<string, unknown>) => ({
                id: stored?.id ?? null, name: String(row.name).trim(), defaultDiagnosis: String(row.defaultDiagnosis ?? ''),
                sortOrder: row.sortOrder === '' || row.sortOrder === undefined ? stored?.sortOrder ?? null : Number(row.sortOrder) });
            const send = (opened: Record<string, unknown> | null) => invoke('save_procedure_bundle', { input: inputOf(edited), read: opened ? inputOf(opened) : undefined });
            const bundle = await saveAsRead(stored ? basis : null, send, form.showErrors);
            form.saved();
            notify('Soubor výkonů uložen.');
            await props.onSaved(bundle);
        });
    const remove = () =>
        save.run(async () => {
            if (!stored || !(await save.ask(`Smazat soubor „${stored.name}“ ${pluralForm(props.items.length, ['s 1 položkou', `se všemi ${props.items.length} položkami`, `se všemi ${props.items.length} položkami`])}?`, { yes: 'Smazat', no: 'Ponechat' }))) return;
            const read = { id: stored.id, name: stored.name, defaultDiagnosis: stored.defaultDiagnosis, sortOrder: stored.sortOrder };
            await deleteAsRead(() => invoke('delete_procedure_bundle', { bundleId: stored.id, read, readItems: props.items }));
            form.saved();
            notify('Soubor výkonů smazán.');
            await props.onDeleted();
        });
    const removeItem = (row: Item) =>
        save.run(async () => {
            if (!stored || !(await save.ask(`Odebrat ${row.code} ${row.name} ze souboru?`, { yes: 'Odebrat', no: 'Ponechat' }))) return;
            await deleteAsRead(() => invoke('delete_procedure_bundle_item', { itemId: row.id, read: row }));
            await props.onSaved({ ...stored, items: props.items.filter((other) => other.id !== row.id) });
        });
    const columns: Column<Item>[] = [
        // An item is read by its code, name and quantity; in the panel's width its diagnosis and then its kind give way.
        { key: 'type', label: 'Druh', width: '50px', givesWay: 1, value: (row) => (row.itemType === 'Z' ? 'ZULP' : 'výkon') },
        { key: 'code', label: 'Kód', width: '64px', value: (row) => row.code },
        { key: 'name', label: 'Název', width: 'minmax(140px, 2fr)', value: (row) => row.name },
        { key: 'quantity', label: 'Množství', width: '64px', align: 'right', value: (row) => showDecimal(row.quantity) },
        { key: 'dg', label: 'Dg.', width: '56px', givesWay: 2, value: (row) => showDiagnosis(row.diagnosis) },
        ...(props.editable ? [{ key: 'remove', label: '', width: '72px', value: () => '',
            render: (row: Item) => <button type="button" class="quiet" onClick={(event) => { event.stopPropagation(); void removeItem(row); }}>Odebrat</button> }] : []),
    ];
    return (
        <>
            <Form id="bundle-form" onSave={submit}>
                <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
                <ErrorLine text={save.error} />
                {props.editable && (
                    <div class="actions">
                        <button type="submit" id="save-bundle" disabled={save.busy}>Uložit soubor</button>
                        {stored && <button type="button" class="danger" id="delete-bundle" onClick={() => void remove()}>Smazat soubor…</button>}
                    </div>
                )}
            </Form>
            {stored && (
                <>
                    <h3>Položky</h3>
                    {props.editable && !item && <div class="actions"><button type="button" id="add-bundle-item" onClick={() => setItem('new')}>Přidat položku</button></div>}
                    <DataList id="bundle-items" label="Položky souboru" rows={props.items} columns={columns} rowKey={(row) => row.id}
                        empty="Soubor zatím nemá žádnou položku." onOpen={(row) => props.editable && setItem(row)} />
                    {item && (
                        <ItemForm key={item === 'new' ? 'new' : item.id} bundleId={stored.id} stored={item === 'new' ? null : item}
                            onCancel={() => setItem(null)} onSaved={async (bundle) => { setItem(null); await props.onSaved(bundle); }} />
                    )}
                </>
            )}
        </>
    );
}

function ItemForm(props: { bundleId: number; stored: Item | null; onCancel: () => void; onSaved: (bundle: Bundle) => Promise<void> }) {
    const stored = props.stored;
    const form = useFormState(itemFields, stored ?? { itemType: 'V', groupCode: '1', quantity: '1', unitPriceKc: '' });
    // What the save compares with: the item as opened, or as stored when a save was refused over it.
    const basis = useBasis<Record<string, unknown>>({ ...stored }, stored);
    const save = useSave('Seznam souborů výkonů');
    const type = String(form.values.itemType ?? 'V');
    const group = String(form.values.groupCode ?? '1');
    const search = (query: string) => type === 'Z'
        ? invoke('search_external_codebook', { codebookKey: materialGroups.find(([code]) => code === group)?.[2] ?? 'cis_vzp_leky', query, limit: 20 })
        : invoke('search_external_codebook', { codebookKey: 'cis_vykony', query, limit: 20 });
    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read) return;
            // What another workstation changed meanwhile the program keeps wherever the person left the field as read.
            const edited: Record<string, unknown> = { ...basis.current, ...read };
            const values = edited;
            const code = String(values.code).trim();
            if (type === 'V' && !/^\d{5}$/.test(code)) return form.showErrors({ code: 'Zadejte 5místný kód výkonu.' });
            if (type === 'V' && !Number.isInteger(Number(values.quantity))) return form.showErrors({ quantity: 'Výkon se vykazuje v celých kusech.' });
            const input = {
                id: stored?.id ?? null, bundleId: props.bundleId, itemType: type, groupCode: type === 'Z' ? group : '', code,
                name: String(values.name ?? ''), quantity: String(values.quantity), unitPriceKc: type === 'Z' ? String(values.unitPriceKc ?? '') : '',
                diagnosis: String(values.diagnosis ?? ''), sortOrder: stored ? Number(values.sortOrder) : null };
            const readOf = (row: Record<string, unknown>) => ({
                id: input.id, bundleId: props.bundleId, itemType: String(row.itemType ?? 'V'), groupCode: String(row.groupCode ?? ''), code: String(row.code ?? ''),
                name: String(row.name ?? ''), quantity: String(row.quantity ?? ''), unitPriceKc: String(row.unitPriceKc ?? ''),
                diagnosis: String(row.diagnosis ?? ''), sortOrder: input.sortOrder });
            const send = (opened: Record<string, unknown> | null) => invoke('save_procedure_bundle_item', { input, read: opened ? readOf(opened) : undefined });
            const bundle = await saveAsRead(stored ? basis : null, send, form.showErrors);
            form.saved();
            notify('Položka uložena.');
            await props.onSaved(bundle);
        });
    return (
        <Form id="bundle-item-form" class="sub-form" part onSave={submit}>
            <h3>{stored ? `Položka ${stored.code}` : 'Nová položka'}</h3>
            <CodePicker key={`${type}-${group}`} id="bundle-item-search" label={type === 'Z' ? 'Hledat materiál' : 'Hledat výkon'}
                codebook={type === 'Z' ? 'materiálu' : 'výkonů'} search={search} onPick={(hit) => form.setMany({ code: hit.code, name: hit.name })} />
            <FieldGrid fields={type === 'Z' ? itemFields : itemFields.filter((field) => field.key !== 'groupCode' && field.key !== 'unitPriceKc')}
                values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <ErrorLine text={save.error} />
            <div class="actions">
                <button type="submit" id="save-bundle-item" disabled={save.busy}>Uložit položku</button>
                <button type="button" class="quiet" data-leaves onClick={props.onCancel}>Zrušit</button>
            </div>
        </Form>
    );
}
