import { useEffect, useRef, useState } from 'preact/hooks';
import { useShownUntilLeft } from '../../common/gone';
import type { PatientAreaProps } from '../../session/areas';
import { useSession } from '../../session/session';
import { errorText, invoke, refusedFields, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { parseDate, showDate, today } from '../../common/dates';
import { isChangedElsewhere, saveAsRead, useBasis, useReadAgainAfterRefusal } from '../../common/fresh_row';
import { lineValuesRefused, storedElsewhere, valueRefused } from '../../common/refusal_marks';
import { ErrorLine, Form, useSave } from '../../common/form';
import { textRefusal, type Column as Saved } from '../../common/limits';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { showMoney } from '../../common/numbers';
import { PrintView } from '../../common/print_view';
import { useUnsaved } from '../../common/unsaved';
import { usePanel, Workspace } from '../../common/workspace';
import { clockTime, eetStateOf, isFiscalised, readLines, signed, totalOf, type TypedLine } from './receipt_lines';
import './cash.css';

type Overview = Reply<'get_patient_cash_receipts'>;
type Receipt = Overview['receipts'][number];
type Facility = Reply<'get_clinic_facilities'>[number];

const payments = ['Hotově', 'Platební kartou', 'QR platba'];

const payerColumns = {
    payerName: 'pokladni_doklady.platce_nazev', payerIco: 'pokladni_doklady.platce_ico', payerDic: 'pokladni_doklady.platce_dic',
    payerStreet: 'pokladni_doklady.platce_ulice', payerZip: 'pokladni_doklady.platce_psc', payerCity: 'pokladni_doklady.platce_obec',
} as const satisfies Record<string, Saved>;

/// The payer's texts that are longer than the receipt keeps, by key.
function payerBeyond(payer: Record<keyof typeof payerColumns, string>) {
    const errors: Partial<Record<string, string>> = {};
    for (const [key, column] of Object.entries(payerColumns)) {
        const refusal = textRefusal(payer[key as keyof typeof payerColumns].trim(), column);
        if (refusal) errors[key] = refusal;
    }
    return errors;
}

/// The patient's cash receipts: issued from fee templates or typed lines, printed, cancelled by storno.
export function PatientReceipts({ card, readOnly, patientGone }: PatientAreaProps) {
    const session = useSession();
    const [overview, setOverview] = useState<Overview | null>(null);
    const [facilities, setFacilities] = useState<Facility[]>([]);
    const [loadError, setLoadError] = useState('');
    const [chosen, setChosen] = useState<Receipt | null>(null);
    const editing = usePanel<Receipt | 'new'>();
    const [printing, setPrinting] = useState<Receipt | null>(null);
    const act = useSave('Seznam pokladních dokladů');
    const patientId = card.anamnesis.id;
    // The workplaces too, which another station may have deleted with a receipt's.
    const load = () => {
        invoke('get_clinic_facilities').then(setFacilities, () => setFacilities([]));
        return invoke('get_patient_cash_receipts', { patientId }).then((found) => { setOverview(found); setLoadError(''); },
            (failure) => setLoadError(errorText(failure)));
    };
    useEffect(() => void load(), [patientId]);
    // The open form keeps the receipt that it opened, which it compares with.
    useReadAgainAfterRefusal(load);
    const receipts = overview?.receipts ?? null;
    const listed = chosen && receipts?.find((row) => row.id === chosen.id);
    // A receipt that another station deleted stays with its refusal until the person leaves it.
    const place = useRef<HTMLDivElement>(null);
    const { row: current, gone } = useShownUntilLeft(place, listed ?? null, chosen?.id ?? null);
    const testMode = (workplaceId: number) => {
        const facility = facilities.find((each) => each.id === workplaceId);
        return Boolean(facility?.eetEnabled && (facility.eetMode || 'PLAYGROUND') === 'PLAYGROUND');
    };
    const columns: Column<Receipt>[] = [
        { key: 'date', label: 'Datum', width: '100px', value: (row) => `${row.issueDate} ${row.issueTime}`, render: (row) => showDate(row.issueDate) },
        { key: 'number', label: 'Číslo', width: '110px', value: (row) => row.receiptNumber },
        { key: 'purpose', label: 'Účel', width: '3fr', value: (row) => row.purposeSummary },
        { key: 'total', label: 'Částka', width: '100px', align: 'right', value: (row) => row.totalAmount, render: (row) => `${showMoney(signed(row, row.totalAmount))} Kč` },
        { key: 'payment', label: 'Úhrada', width: '110px', givesWay: 1, value: (row) => row.paymentMethod },
        { key: 'eet', label: 'EET', width: '1.3fr', value: (row) => row.eetStatus,
            render: (row) => `${eetStateOf(row)}${row.isCancelled && row.eetStatus !== 'STORNO' ? ' · stornováno' : ''}${testMode(row.workplaceId) && row.eetStatus !== 'MIMO_EET' ? ' · testovací EET' : ''}` },
    ];
    const storno = (receipt: Receipt) =>
        act.run(async () => {
            const question = receipt.isCancelled
                ? `Doklad ${receipt.receiptNumber} je označen jako stornovaný, ale stornovací doklad k němu chybí. Vystavit jej se stejnými položkami?`
                : `Stornovat doklad ${receipt.receiptNumber} na ${showMoney(receipt.totalAmount)} Kč? Doklad se označí jako stornovaný a vystaví se k němu stornovací doklad se stejnými položkami.`;
            if (!(await act.ask(question, { yes: 'Stornovat', no: 'Zpět' }))) return;
            // The list shows the mark as soon as it is stored, so that a failed second step is seen and can be finished.
            if (!receipt.isCancelled) {
                // The mark goes on the receipt as stored now, so that nothing changed elsewhere is written back stale.
                const now = (await invoke('get_patient_cash_receipts', { patientId })).receipts.find((row) => row.id === receipt.id) ?? receipt;
                const { id: _, ...stored } = now;
                setOverview(await invoke('save_patient_cash_receipt', { input: { ...stored, id: receipt.id, isCancelled: true } }));
            }
            const after = await invoke('save_patient_cash_receipt', { input: {
                patientId, workplaceId: receipt.workplaceId, workplaceIco: receipt.workplaceIco, issueDate: today(), issueTime: clockTime(),
                items: receipt.items, paymentMethod: receipt.paymentMethod, receivedByName: session.fullName, receivedByUsername: session.username,
                isCancelled: true, cancelledReceiptId: receipt.id, payerType: receipt.payerType, payerIco: receipt.payerIco, payerDic: receipt.payerDic,
                payerName: receipt.payerName, payerStreet: receipt.payerStreet, payerZip: receipt.payerZip, payerCity: receipt.payerCity,
            } });
            setOverview(after);
            const cancelling = after.receipts.find((row) => row.cancelledReceiptId === receipt.id);
            notify(`Doklad ${receipt.receiptNumber} stornován${cancelling ? `, stornovací doklad ${cancelling.receiptNumber}` : ''}.${after.eetNotice ? ` ${after.eetNotice}` : ''}`,
                after.eetNotice ? 'warning' : 'done');
            if (cancelling) setChosen(cancelling);
        });
    const remove = (receipt: Receipt) =>
        act.run(async () => {
            // The other half of a storno stays in the books: the question names it.
            const cancelling = overview?.allReceipts.find((row) => row.cancelledReceiptId === receipt.id);
            const cancelled = receipt.cancelledReceiptId ? overview?.allReceipts.find((row) => row.id === receipt.cancelledReceiptId) : undefined;
            const stays = cancelling
                ? ` Jeho stornovací doklad ${cancelling.receiptNumber} (${showMoney(signed(cancelling, cancelling.totalAmount))} Kč) zůstane v evidenci a nebude už rušit žádný doklad.`
                : cancelled ? ` Doklad ${cancelled.receiptNumber}, který ruší, zůstane v evidenci označený jako stornovaný.` : '';
            if (!(await act.ask(`Smazat doklad ${receipt.receiptNumber} (${showMoney(signed(receipt, receipt.totalAmount))} Kč) z evidence?${stays}`,
                { yes: 'Smazat', no: 'Ponechat' }))) return;
            setOverview(await invoke('delete_patient_cash_receipt', { patientId, receiptId: receipt.id }));
            setChosen(null);
            notify('Doklad smazán.');
        });
    return (
        <div class="area-with-panel" id="patient-receipts">
            <div class="area-main">
                <div class="actions">
                    {!readOnly && <button type="button" id="new-receipt" disabled={!overview} onClick={() => editing.replace('new')}>Nový doklad</button>}
                    {overview && overview.pendingEetCount > 0 && <span class="warning" id="pending-eet">Na odeslání do EET čeká dokladů ambulance: {overview.pendingEetCount}</span>}
                </div>
                <DataList id="receipt-list" label="Pokladní doklady" rows={receipts} error={loadError} columns={columns} rowKey={(row) => row.id}
                    empty="Pacient nemá žádné pokladní doklady." selected={listed ?? null}
                    onSelect={(row) => { setChosen(row); act.setError(''); }} onOpen={(row) => !patientGone && setPrinting(row)} />
                <div class={gone ? 'detail-place record-gone' : 'detail-place'} ref={place}>{current && (
                    <section class="receipt-detail" id="receipt-detail">
                        <ReceiptBody receipt={current} testMode={testMode(current.workplaceId)} />
                        <ErrorLine text={act.error} />
                        <div class="actions">
                            {gone && <button type="button" id="leave-receipt" data-leaves onClick={() => { setChosen(null); act.setError(''); }}>Zpět na seznam dokladů</button>}
                            {!patientGone && <button type="button" id="print-receipt" onClick={() => setPrinting(current)}>Tisk…</button>}
                            {!readOnly && !current.cancelledReceiptId && !receipts?.some((row) => row.cancelledReceiptId === current.id) && (
                                <button type="button" id="storno-receipt" disabled={act.busy} onClick={() => void storno(current)}>Storno</button>
                            )}
                            {!readOnly && !isFiscalised(current) && !current.isCancelled && <button type="button" id="edit-receipt" onClick={() => editing.replace(current)}>Upravit</button>}
                            {!readOnly && !isFiscalised(current) && <button type="button" class="danger" id="delete-receipt" disabled={act.busy} onClick={() => void remove(current)}>Smazat</button>}
                            {isFiscalised(current) && !gone && (
                                <span class="muted" id="receipt-locked">{current.fik.trim() ? 'Fiskalizovaný doklad' : 'Doklad čekající na evidenci v EET (má již BKP)'} nelze upravit ani smazat, jen stornovat.</span>
                            )}
                            <BusyMark busy={act.busy} startedAt={act.startedAt} label="Storno" />
                        </div>
                    </section>
                )}</div>
            </div>
            {editing.open && overview && (
                <Workspace id="receipt-panel" record={editing.open} onClose={() => editing.show(null)}
                    title={editing.open === 'new' ? 'Nový pokladní doklad' : `Upravit doklad ${editing.open.receiptNumber}`}>
                    <ReceiptForm key={editing.open === 'new' ? 'new' : editing.open.id} overview={overview} stored={editing.open === 'new' ? null : editing.open}
                        patientId={patientId} testMode={testMode}
                        onSaved={(after, saved) => {
                            setOverview(after);
                            // The stored receipt is chosen and printed only from the panel that saved it.
                            if (!editing.opened.still()) return;
                            editing.opened.close();
                            if (saved) { setChosen(saved); setPrinting(saved); }
                        }} />
                </Workspace>
            )}
            {printing && (
                <PrintView title={`Pokladní doklad ${printing.receiptNumber}`} record={{ receiptId: printing.id }} list="Seznam pokladních dokladů"
                    onClose={() => setPrinting(null)}>
                    <h1>Příjmový pokladní doklad č. {printing.receiptNumber}</h1>
                    <p>{printing.workplaceName}{printing.workplaceIco ? `, IČO ${printing.workplaceIco}` : ''}</p>
                    <ReceiptBody receipt={printing} testMode={testMode(printing.workplaceId)} printed />
                    <p class="signature">Přijal(a): {printing.receivedByName}</p>
                </PrintView>
            )}
        </div>
    );
}

export function ReceiptBody({ receipt, testMode, printed }: { receipt: Receipt; testMode: boolean; printed?: boolean }) {
    return (
        <div class="receipt">
            {receipt.isCancelled && <p class="warning">{receipt.cancelledReceiptId ? 'Stornovací doklad' : 'Stornováno'}</p>}
            <p>Datum: {showDate(receipt.issueDate)} {receipt.issueTime} · Pacient: {receipt.patientName} ({receipt.patientBirthNumber}) · Úhrada: {receipt.paymentMethod}</p>
            {receipt.payerType === 'EMPLOYER' && (
                <p>Plátce: {receipt.payerName}, IČO {receipt.payerIco}{receipt.payerDic ? `, DIČ ${receipt.payerDic}` : ''}, {receipt.payerStreet}, {receipt.payerZip} {receipt.payerCity}</p>
            )}
            <table class="receipt-lines">
                <tbody>
                    {receipt.items.map((item) => <tr><td>{item.purpose}</td><td class="right">{showMoney(signed(receipt, item.amount))} Kč</td></tr>)}
                    <tr class="total"><td>Celkem</td><td class="right">{showMoney(signed(receipt, receipt.totalAmount))} Kč</td></tr>
                </tbody>
            </table>
            {receipt.eetStatus !== 'MIMO_EET' && (
                <p class="eet-codes">
                    EET: {eetStateOf(receipt)}{testMode ? ' – testovací prostředí, tržba není evidována' : ''}
                    {receipt.dicPoplatnika && <> · DIČ {receipt.dicPoplatnika} · provozovna {receipt.idProvozovny} · pokladna {receipt.idPokladny}</>}
                    {receipt.fik ? <><br />FIK: {receipt.fik}</> : receipt.bkp ? <><br />BKP: {receipt.bkp}<br />PKP: {receipt.pkp}</> : null}
                </p>
            )}
            {!printed && receipt.receivedByName && <p class="muted">Přijal(a): {receipt.receivedByName}</p>}
        </div>
    );
}

/// What the receipt form edits, as a stored receipt holds it: what a save compares with another workstation's change.
const editedOf = (row: Receipt) => ({ workplaceId: row.workplaceId, issueDate: row.issueDate, paymentMethod: row.paymentMethod,
    items: row.items.map((item) => ({ ...(item.id ? { id: item.id } : {}), purpose: item.purpose, amount: item.amount })), payerType: row.payerType, payerIco: row.payerIco,
    payerDic: row.payerDic, payerName: row.payerName, payerStreet: row.payerStreet, payerZip: row.payerZip, payerCity: row.payerCity });
type Edited = ReturnType<typeof editedOf>;

function ReceiptForm(props: {
    overview: Overview; stored: Receipt | null; patientId: number; testMode: (workplaceId: number) => boolean;
    onSaved: (after: Overview, saved: Receipt | null) => void;
}) {
    const session = useSession();
    const stored = props.stored;
    const [workplaceId, setWorkplaceId] = useState(stored?.workplaceId ?? session.workplaceId);
    const [date, setDate] = useState(showDate(stored?.issueDate ?? today()));
    const [dateError, setDateError] = useState('');
    // The line input that the last refusal points at, marked until it is typed in.
    const [refusedInput, setRefusedInput] = useState('');
    const [lines, setLines] = useState<TypedLine[]>(stored ? stored.items.map((item) => ({ id: item.id, purpose: item.purpose, amount: String(item.amount).replace('.', ',') })) : [{ purpose: '', amount: '' }]);
    const [payment, setPayment] = useState(stored?.paymentMethod ?? 'Hotově');
    const [payer, setPayer] = useState({ payerType: stored?.payerType ?? 'PATIENT', payerIco: stored?.payerIco ?? '', payerDic: stored?.payerDic ?? '',
        payerName: stored?.payerName ?? '', payerStreet: stored?.payerStreet ?? '', payerZip: stored?.payerZip ?? '', payerCity: stored?.payerCity ?? '' });
    const [payerErrors, setPayerErrors] = useState<Partial<Record<keyof typeof payer, string>>>({});
    // Beside each field that another workstation changed too, what it stored; cleared as the person types there.
    const [elsewhere, setElsewhere] = useState<Record<string, string>>({});
    const basis = useBasis<Edited | null>(stored && editedOf(stored), stored);
    const settle = (key: string) => setElsewhere(({ [key]: _, ...rest }) => rest);
    const [dirty, setDirty] = useState(false);
    const [fee, setFee] = useState(String(props.overview.feeTemplates[0]?.id ?? ''));
    const release = useUnsaved(dirty);
    const save = useSave('Seznam pokladních dokladů');
    const change = <T,>(set: (value: T) => void) => (value: T) => { set(value); setDirty(true); };
    const proposed = stored?.receiptNumber ?? props.overview.nextReceiptNumbersByWorkplace[String(workplaceId)] ?? '';
    const read = readLines(lines);
    // From the lines as they are now, so that quick typing in two fields loses neither.
    const editLines = (edit: (now: TypedLine[]) => TypedLine[]) => {
        setLines(edit);
        setDirty(true);
        settle('items');
    };
    const setLine = (index: number, key: keyof TypedLine, value: string) => {
        editLines((now) => now.map((line, at) => (at === index ? { ...line, [key]: value } : line)));
        if (refusedInput === `${key}-${index}`) setRefusedInput('');
    };
    const refused = (name: string) => (refusedInput === name ? true : undefined);
    const addTemplate = (purpose: string, amount: number) => {
        editLines((now) => [...now.filter((line) => line.purpose.trim() || line.amount.trim()), { purpose, amount: String(amount).replace('.', ',') }]);
    };
    const submit = () =>
        save.run(async () => {
            const day = parseDate(date);
            setDateError(day.ok ? '' : day.error);
            if (!day.ok) return;
            if ('error' in read) {
                setRefusedInput(read.input ?? '');
                return save.setError(read.error);
            }
            if (payer.payerType === 'EMPLOYER' && (!payer.payerName.trim() || !payer.payerIco.trim()))
                return save.setError('U plátce zaměstnavatele vyplňte název a IČO.');
            const beyond = payerBeyond(payer);
            setPayerErrors(beyond);
            if (Object.keys(beyond).length) return;
            const before = new Set(props.overview.allReceipts.map((row) => row.id));
            // The lines go with their keys beside those read: the program keeps a line, a field or an EET value left
            // alone as another workstation stored it meanwhile, and the lines added there.
            const mine: Edited = { workplaceId, issueDate: day.value, paymentMethod: payment, items: read.items, ...payer };
            const { id: _, ...kept } = stored ?? ({} as Partial<Receipt>);
            const inputOf = (row: Edited) => ({
                ...kept, ...row, id: stored?.id ?? null, receiptNumber: stored?.receiptNumber ?? proposed, patientId: props.patientId,
                workplaceIco: stored?.workplaceIco ?? '', issueTime: stored?.issueTime || clockTime(),
                receivedByName: stored?.receivedByName || session.fullName, receivedByUsername: stored?.receivedByUsername || session.username,
                payerIco: row.payerType === 'EMPLOYER' ? row.payerIco.trim() : row.payerIco,
            });
            const send = (was: Edited | null) => invoke('save_patient_cash_receipt', { input: inputOf(mine), read: was ? inputOf(was) : undefined });
            // A line's field that the refusal names is marked at its line, and told under the lines with what another
            // workstation stored there.
            const mark = (marks: Record<string, string>, failure: unknown) => {
                const lineFields = refusedFields(failure).filter((field) => field.key.startsWith('items.'));
                const at = (key: string) => {
                    const [, id, field] = key.split('.');
                    const index = field === undefined ? -1 : lines.findIndex((line) => String(line.id) === id);
                    return index < 0 ? '' : `${field}-${index}`;
                };
                const told = lineFields.map((field) => isChangedElsewhere(failure) ? `${field.label}: ${storedElsewhere(field.stored)}` : valueRefused);
                // A value refused at a line that the refusal names, a line added here too, is marked at its field.
                const refusedAt = lineValuesRefused(failure, 'items', lines, (line) => line.id, (line) => Boolean(line.purpose.trim() || line.amount.trim()))
                    .flatMap(({ index, field }) => (index === null ? [] : [`${field}-${index}`]));
                setRefusedInput(refusedAt[0] ?? lineFields.map((field) => at(field.key)).find(Boolean) ?? '');
                setElsewhere({ ...marks, ...(told.length ? { items: [...new Set(told)].join(' ') } : {}) });
            };
            setElsewhere({});
            const after = await saveAsRead(stored && basis.current ? basis as { current: Edited } : null, send, mark);
            setDirty(false);
            release();
            const saved = stored ? after.receipts.find((row) => row.id === stored.id) ?? null
                : after.receipts.filter((row) => !before.has(row.id)).sort((a, b) => b.id - a.id)[0] ?? null;
            // Why the sale is not registered, or waits, is told at once, not left to the state column.
            notify(`${saved ? `Doklad ${saved.receiptNumber} uložen.` : 'Doklad uložen.'}${after.eetNotice ? ` ${after.eetNotice}` : ''}`, after.eetNotice ? 'warning' : 'done');
            props.onSaved(after, saved);
        });
    const employer = payer.payerType === 'EMPLOYER';
    const payerField = (key: keyof typeof payer, label: string) => (
        <div class="cell">
            <label for={`receipt-${key}`}>{label}</label>
            <input id={`receipt-${key}`} value={payer[key]} aria-invalid={payerErrors[key] || elsewhere[key] ? true : undefined} aria-describedby={payerErrors[key] || elsewhere[key] ? `receipt-${key}-note` : undefined}
                onInput={(event) => { const value = event.currentTarget.value; setPayer((now) => ({ ...now, [key]: value })); setPayerErrors(({ [key]: _, ...rest }) => rest); settle(key); setDirty(true); }} />
            {(payerErrors[key] || elsewhere[key]) && <span id={`receipt-${key}-note`} class="field-error">{payerErrors[key] || elsewhere[key]}</span>}
        </div>
    );
    return (
        // Issued and registered, the receipt closes and prints: nothing is typed while that is on its way.
        <Form id="receipt-form" locked={save.busy} onSave={submit}>
            <div class="grid" style={{ gridTemplateColumns: 'repeat(3, minmax(0, 1fr))' }}>
                <div class="cell">
                    <label for="receipt-workplace">Pracoviště</label>
                    <select id="receipt-workplace" value={String(workplaceId)} disabled={Boolean(stored)} onChange={(event) => change(setWorkplaceId)(Number(event.currentTarget.value))}>
                        {session.availableWorkplaces.map((each) => <option value={String(each.id)}>{each.name}</option>)}
                    </select>
                </div>
                <div class="cell">
                    <label for="receipt-date">Datum vystavení *</label>
                    <input id="receipt-date" value={date} placeholder="dd.mm.rrrr" aria-invalid={dateError || elsewhere.issueDate ? true : undefined} onInput={(event) => { change(setDate)(event.currentTarget.value); setDateError(''); settle('issueDate'); }} />
                    {(dateError || elsewhere.issueDate) && <span class="field-error">{dateError || elsewhere.issueDate}</span>}
                </div>
                <div class="cell">
                    <label for="receipt-payment">Způsob úhrady</label>
                    <select id="receipt-payment" value={payment} aria-invalid={elsewhere.paymentMethod ? true : undefined} onChange={(event) => { change(setPayment)(event.currentTarget.value); settle('paymentMethod'); }}>
                        {payments.map((each) => <option value={each}>{each}</option>)}
                    </select>
                    {elsewhere.paymentMethod && <span class="field-error">{elsewhere.paymentMethod}</span>}
                </div>
            </div>
            <p class="muted">Číslo dokladu: {proposed || 'přidělí se při uložení'}{stored ? '' : ' (návrh; je-li mezitím obsazené, přidělí se další)'}</p>
            {props.testMode(workplaceId) && <p class="warning">EET tohoto pracoviště je v testovacím prostředí: tržby se neevidují.</p>}
            {props.overview.feeTemplates.length > 0 && (
                // One row however long the price list, so that the form and its refusal fit a small screen.
                <div class="fee-templates">
                    <label for="receipt-fee">Ceník</label>
                    <select id="receipt-fee" value={fee} onChange={(event) => setFee(event.currentTarget.value)}>
                        {props.overview.feeTemplates.map((each) => <option value={String(each.id)}>{each.purpose} · {showMoney(each.amount)} Kč</option>)}
                    </select>
                    <button type="button" class="quiet" id="add-receipt-fee" onClick={() => {
                        const chosen = props.overview.feeTemplates.find((each) => String(each.id) === fee);
                        if (chosen) addTemplate(chosen.purpose, chosen.amount);
                    }}>Přidat z ceníku</button>
                </div>
            )}
            <table class="receipt-form-lines">
                <thead><tr><th>Účel</th><th>Částka (Kč)</th><th /></tr></thead>
                <tbody>
                    {lines.map((line, index) => (
                        <tr>
                            <td><input aria-label={`Účel, řádek ${index + 1}`} name={`purpose-${index}`} aria-invalid={refused(`purpose-${index}`)} value={line.purpose} onInput={(event) => setLine(index, 'purpose', event.currentTarget.value)} /></td>
                            <td><input aria-label={`Částka, řádek ${index + 1}`} name={`amount-${index}`} aria-invalid={refused(`amount-${index}`)} inputMode="decimal" value={line.amount} onInput={(event) => setLine(index, 'amount', event.currentTarget.value)} /></td>
                            <td><button type="button" class="quiet" aria-label={`Odebrat řádek ${index + 1}`} onClick={() => editLines((now) => now.filter((_, at) => at !== index))}>✕</button></td>
                        </tr>
                    ))}
                </tbody>
            </table>
            {elsewhere.items && <p class="field-error" id="receipt-lines-elsewhere">{elsewhere.items}</p>}
            <div class="actions">
                <button type="button" class="quiet" id="add-receipt-line" onClick={() => editLines((now) => [...now, { purpose: '', amount: '' }])}>Přidat řádek</button>
                <strong>Celkem: {'items' in read ? `${showMoney(totalOf(read.items))} Kč` : '—'}</strong>
            </div>
            <fieldset class="payer">
                <legend>Plátce</legend>
                <label class="check"><input type="radio" name="payerType" checked={!employer} onChange={() => change(setPayer)({ ...payer, payerType: 'PATIENT' })} /> Pacient</label>
                <label class="check"><input type="radio" name="payerType" checked={employer} onChange={() => change(setPayer)({ ...payer, payerType: 'EMPLOYER' })} /> Zaměstnavatel</label>
                {employer && (
                    <div class="grid" style={{ gridTemplateColumns: 'repeat(3, minmax(0, 1fr))' }}>
                        {payerField('payerName', 'Název *')}{payerField('payerIco', 'IČO *')}{payerField('payerDic', 'DIČ')}
                        {payerField('payerStreet', 'Ulice')}{payerField('payerZip', 'PSČ')}{payerField('payerCity', 'Obec')}
                    </div>
                )}
            </fieldset>
            <ErrorLine text={save.error} />
            <div class="actions">
                <button type="submit" id="save-receipt" disabled={save.busy}>Vystavit doklad</button>
                <BusyMark busy={save.busy} startedAt={save.startedAt} label="Ukládám a evidují" />
            </div>
        </Form>
    );
}
