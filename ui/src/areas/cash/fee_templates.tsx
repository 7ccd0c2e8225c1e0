import { useEffect, useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { errorText, invoke, Refused, type Reply } from '../../common/bridge';
import { deleteAsRead, isChangedElsewhere, saveAsRead, useBasis, useReadAgainAfterRefusal } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { showMoney } from '../../common/numbers';
import { usePanel, Workspace } from '../../common/workspace';

type Fee = Reply<'save_cash_fee_template'>[number];

/// Refuses a fee equal to another in name and amount: the program would drop the later one without a word.
export const feeFields = (fees: Fee[], id: number | null): Field[] => [
    { key: 'purpose', column: 'pokladni_cenik.nazev', label: 'Účel platby', required: true, wide: true },
    { key: 'amount', column: 'pokladni_cenik.castka', label: 'Částka (Kč)', kind: 'decimal', required: true,
        check: (text, values) => {
            const amount = Number(text.replace(/\s/g, '').replace(',', '.'));
            const purpose = String(values.purpose ?? '').trim().toLowerCase();
            return fees.some((fee) => fee.id !== id && fee.purpose.trim().toLowerCase() === purpose && fee.amount === amount)
                ? 'Stejný poplatek se stejnou částkou už v ceníku je.' : null;
        } },
    { key: 'sortOrder', column: 'pokladni_cenik.poradi', label: 'Pořadí', kind: 'whole', min: 0, hint: '0 se řadí první.' },
];

/// The price list of self-pay fees that a receipt's lines are filled from.
export function FeeTemplates({ readOnly }: MenuAreaProps) {
    const [fees, setFees] = useState<Fee[] | null>(null);
    const [loadError, setLoadError] = useState('');
    const panel = usePanel<Fee | 'new'>();
    const open = panel.open;
    const setOpen = panel.show;
    const act = useSave('Seznam poplatků');
    const load = () => invoke('get_patient_cash_receipts', { patientId: 0 })
        .then((found) => { setFees(found.feeTemplates); setLoadError(''); }, (failure) => setLoadError(errorText(failure)));
    useEffect(() => void load(), []);
    useReadAgainAfterRefusal(load);
    // The form keeps the fee that it opened, which it compares with, while the list beside it is read again.
    const choose = (row: Fee) => setOpen((was) => (was && was !== 'new' && was.id === row.id ? was : row));
    const feesNow = async () => (await invoke('get_patient_cash_receipts', { patientId: 0 })).feeTemplates;
    // A row moves one place from where it is stored now, whatever the list showed: it trades places with its neighbour
    // as stored now. Each half compares the place it read, so that a move made elsewhere meanwhile is neither
    // scrambled nor half overwritten: the first half is taken back, and the list shows the order as stored.
    const move = (fee: Fee, step: -1 | 1) =>
        act.run(async () => {
            const list = await feesNow();
            const at = list.findIndex((each) => each.id === fee.id);
            const other = list[at + step];
            if (at < 0 || !other) return setFees(list);
            fee = list[at]!;
            // Neighbours trade places; equal positions get distinct ones.
            const mine = Math.max(0, other.sortOrder === fee.sortOrder ? fee.sortOrder + step : other.sortOrder);
            const place = (row: Fee, sortOrder: number, read: Fee) => invoke('save_cash_fee_template', { input: { ...row, sortOrder }, read });
            const refused = async (failure: unknown) => {
                if (!isChangedElsewhere(failure)) throw failure;
                setFees(await feesNow());
                throw new Refused('Pořadí ceníku mezitím změnila jiná stanice; nic nebylo posunuto. Seznam ukazuje pořadí, jak je uloženo nyní: posuňte řádek znovu.', { kind: 'changedElsewhere' });
            };
            try {
                await place(other, fee.sortOrder, other);
            } catch (failure) {
                return refused(failure);
            }
            try {
                setFees(await place(fee, mine, fee));
            } catch (failure) {
                if (isChangedElsewhere(failure)) await place(other, other.sortOrder, { ...other, sortOrder: fee.sortOrder }).catch(() => undefined);
                return refused(failure);
            }
        });
    const remove = (fee: Fee) =>
        act.run(async () => {
            if (!(await act.ask(`Smazat z ceníku „${fee.purpose}“ (${showMoney(fee.amount)} Kč)? Vystavené doklady se nezmění.`, { yes: 'Smazat', no: 'Ponechat' }))) return;
            const after = await deleteAsRead(() => invoke('delete_cash_fee_template', { templateId: fee.id, read: fee }));
            setFees(after);
            setOpen(null);
            notify(after.length ? 'Poplatek smazán.' : 'Ceník je prázdný; při dalším otevření se obnoví 15 výchozích poplatků.');
        });
    const exportList = () =>
        act.run(async () => {
            const content = JSON.stringify((fees ?? []).map(({ purpose, amount, sortOrder }) => ({ purpose, amount, sortOrder })), null, 2);
            const result = await invoke('save_billing_export_file', { input: {
                filename: 'cenik-poplatku.json', content, encoding: 'UTF8', useDialog: true,
                dialogTitle: 'Uložit ceník poplatků', dialogFilter: 'Ceník (*.json)|*.json|Všechny soubory (*.*)|*.*',
            } });
            notify(result.saved ? `Ceník uložen: ${result.fullPath}` : 'Nic nebylo uloženo: dialog byl zavřen.', result.saved ? 'done' : 'warning');
        });
    const columns: Column<Fee>[] = [
        { key: 'order', label: 'Pořadí', width: '70px', align: 'right', value: (row) => row.sortOrder },
        { key: 'purpose', label: 'Účel', width: '3fr', value: (row) => row.purpose },
        { key: 'amount', label: 'Částka', width: '110px', align: 'right', value: (row) => row.amount, render: (row) => `${showMoney(row.amount)} Kč` },
        ...(readOnly ? [] : [{ key: 'move', label: 'Posun', width: '90px', value: () => '', render: (row: Fee) => (
            <span>
                <button type="button" class="quiet" aria-label={`Posunout ${row.purpose} výš`} onClick={(event) => { event.stopPropagation(); void move(row, -1); }}>▲</button>
                <button type="button" class="quiet" aria-label={`Posunout ${row.purpose} níž`} onClick={(event) => { event.stopPropagation(); void move(row, 1); }}>▼</button>
            </span>
        ) }]),
    ];
    const current = open === 'new' ? 'new' : open && (fees?.find((fee) => fee.id === open.id) ?? open);
    return (
        <div class="area-with-panel" id="fee-templates">
            <div class="area-main">
                <div class="actions">
                    {!readOnly && <button type="button" id="new-fee" disabled={!fees} onClick={() => setOpen('new')}>Nový poplatek</button>}
                    <button type="button" class="quiet" id="export-fees" disabled={!fees?.length || act.busy} onClick={() => void exportList()}>Uložit ceník jako JSON…</button>
                </div>
                <ErrorLine text={act.error} />
                <DataList id="fee-list" label="Ceník poplatků" rows={fees} error={loadError} columns={columns} rowKey={(row) => row.id}
                    empty="Ceník je prázdný." selected={current === 'new' ? null : current ?? null} onSelect={choose} onOpen={choose} />
            </div>
            {current && fees && (
                <Workspace id="fee-panel" key={panel.key} panel={panel} title={current === 'new' ? 'Nový poplatek' : current.purpose} onClose={() => setOpen(null)}>
                    <FeeForm stored={open === 'new' || !open ? null : open} fees={fees} readOnly={readOnly}
                        onSaved={(after, purpose) => { setFees(after); panel.opened.show(after.find((fee) => fee.purpose === purpose) ?? null); }}
                        onDelete={() => current !== 'new' && void remove(current)} />
                </Workspace>
            )}
        </div>
    );
}

function FeeForm(props: { stored: Fee | null; fees: Fee[]; readOnly: boolean; onSaved: (after: Fee[], purpose: string) => void; onDelete: () => void }) {
    const fields = feeFields(props.fees, props.stored?.id ?? null).map((field) => (props.readOnly ? { ...field, readOnly: true } : field));
    const nextOrder = Math.max(0, ...props.fees.map((fee) => fee.sortOrder)) + 1;
    const form = useFormState(fields, props.stored ? { ...props.stored, amount: String(props.stored.amount) } : { purpose: '', amount: '', sortOrder: nextOrder });
    // What the save compares with: the fee as opened, or as stored when a save was refused over it.
    const basis = useBasis<Record<string, unknown>>(props.stored ? { ...props.stored, amount: String(props.stored.amount) } : {}, props.stored);
    const save = useSave('Seznam poplatků');
    const submit = () =>
        save.run(async () => {
            const typed = form.read();
            if (!typed) return;
            // Another workstation may have changed the fee since the form opened: the program lays only what the person
            // changed over it.
            const opened = props.stored ? basis.current : typed;
            const edited = { ...opened, ...typed };
            const read = edited;
            const purpose = String(read.purpose).trim();
            const inputOf = (row: Record<string, unknown>) => ({
                id: props.stored?.id ?? null, purpose: String(row.purpose ?? '').trim(), amount: Number(row.amount),
                sortOrder: row.sortOrder === '' || row.sortOrder === undefined ? 0 : Number(row.sortOrder) });
            const send = (was: Record<string, unknown> | null) => invoke('save_cash_fee_template', { input: inputOf(read), read: was ? inputOf(was) : undefined });
            // A fee opened as stored is saved with what was read, also once it is gone, so that it stays deleted.
            const after = await saveAsRead(props.stored ? basis : null, send, form.showErrors);
            form.saved();
            notify(`Poplatek „${purpose}“ uložen.`);
            props.onSaved(after, purpose);
        });
    return (
        <Form id="fee-form" onSave={submit}>
            <FieldGrid fields={fields} values={form.values} errors={form.errors} columns={2} onChange={form.set} />
            <ErrorLine text={save.error} />
            {!props.readOnly && (
                <div class="actions">
                    <button type="submit" id="save-fee" disabled={save.busy}>Uložit poplatek</button>
                    {props.stored && <button type="button" class="danger" id="delete-fee" onClick={props.onDelete}>Smazat</button>}
                </div>
            )}
        </Form>
    );
}
