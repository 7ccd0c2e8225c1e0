import { useLayoutEffect, useMemo, useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { monthOf, parseDate, showDate } from '../../common/dates';
import { ErrorLine, useSave } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { showMoney } from '../../common/numbers';
import { BarPlot } from '../../common/plot';
import { filterReceipts, isPending, paymentMethods, receiptLimit, sumsByPeriod, type Receipt } from './cash_sums';
import { eetStateOf, signed } from './receipt_lines';
import { counted, nouns, pluralForm } from '../../common/plural';
import { useReadAgainAfterRefusal } from '../../common/fresh_row';

type Overview = Reply<'get_patient_cash_receipts'>;
type Facility = Reply<'get_clinic_facilities'>[number];
type Resent = Reply<'resend_pending_eet_cash_receipts'>;

/// The practice's receipts of a period with their EET state, and the sending of those still waiting. It opens on the
/// current month, so that a day without receipts does not look like an empty cash desk.
export function ReceiptOverview({ readOnly, openPatient }: MenuAreaProps) {
    const [overview, setOverview] = useState<Overview | null>(null);
    const [facilities, setFacilities] = useState<Facility[]>([]);
    const [loadError, setLoadError] = useState('');
    const [month] = useState(() => monthOf(new Date()));
    const [typed, setTyped] = useState({ from: showDate(month.from), to: showDate(month.to) });
    const [dateErrors, setDateErrors] = useState({ from: '', to: '' });
    const [filter, setFilter] = useState({ from: month.from, to: month.to, workplaceId: 0, state: '' });
    const [ticked, setTicked] = useState<Set<number>>(new Set());
    const [resent, setResent] = useState<Resent | null>(null);
    const [ico, setIco] = useState('');
    const send = useSave();
    // Asked for before the frame that draws the screen's frame, so that the program reads while the page draws.
    const load = () => {
        invoke('get_patient_cash_receipts', { patientId: 0 }).then((found) => { setOverview(found); setLoadError(''); },
            (failure) => setLoadError(errorText(failure)));
        invoke('get_clinic_facilities').then(setFacilities, () => setFacilities([]));
    };
    useLayoutEffect(load, []);
    useReadAgainAfterRefusal(load);
    const all = overview?.allReceipts ?? null;
    const rows = useMemo(() => (all ? filterReceipts(all, filter) : null), [all, filter]);
    const sums = useMemo(() => sumsByPeriod(rows ?? []), [rows]);
    const icos = [...new Set(facilities.map((each) => each.ico.trim()).filter(Boolean))];
    const testMode = (workplaceId: number) => {
        const facility = facilities.find((each) => each.id === workplaceId);
        return Boolean(facility?.eetEnabled && facility.eetMode !== 'PROD');
    };
    const setDay = (which: 'from' | 'to', text: string) => {
        setTyped({ ...typed, [which]: text });
        if (!text.trim()) { setDateErrors({ ...dateErrors, [which]: '' }); return setFilter({ ...filter, [which]: '' }); }
        const day = parseDate(text);
        setDateErrors({ ...dateErrors, [which]: day.ok ? '' : day.error });
        if (day.ok) setFilter({ ...filter, [which]: day.value });
    };
    const columns: Column<Receipt>[] = [
        ...(readOnly ? [] : [{ key: 'tick', label: '✓', width: '28px', value: (row: Receipt) => (ticked.has(row.id) ? 1 : 0),
            render: (row: Receipt) => isPending(row) ? (
                <input type="checkbox" aria-label={`Doodeslat ${row.receiptNumber}`} checked={ticked.has(row.id)}
                    onClick={(event) => event.stopPropagation()}
                    onChange={(event) => { const next = new Set(ticked); if (event.currentTarget.checked) next.add(row.id); else next.delete(row.id); setTicked(next); }} />
            ) : null }]),
        { key: 'number', label: 'Číslo', width: '96px', value: (row) => row.receiptNumber },
        { key: 'date', label: 'Datum', width: '84px', value: (row) => `${row.issueDate} ${row.issueTime}`, render: (row) => showDate(row.issueDate) },
        { key: 'patient', label: 'Pacient', width: 'minmax(170px, 1.6fr)', value: (row) => row.patientName,
            render: (row) => <button type="button" class="quiet link" onClick={() => openPatient(row.patientId, 'cash')}>{row.patientName || `pacient ${row.patientId}`}</button> },
        { key: 'workplace', label: 'Pracoviště', width: 'minmax(110px, 0.8fr)', givesWay: 3, value: (row) => row.workplaceName },
        { key: 'purpose', label: 'Účel', width: 'minmax(200px, 1.2fr)', value: (row) => row.purposeSummary },
        { key: 'amount', label: 'Kč', width: '76px', align: 'right', value: (row) => row.totalAmount,
            render: (row) => showMoney(signed(row, row.totalAmount)) },
        { key: 'payment', label: 'Úhrada', width: '112px', givesWay: 4, value: (row) => row.paymentMethod },
        { key: 'payer', label: 'Plátce', width: '72px', givesWay: 5, value: (row) => (row.payerType === 'EMPLOYER' ? row.payerName : 'pacient') },
        { key: 'eet', label: 'EET', width: 'minmax(120px, 1.2fr)', givesWay: 1, value: (row) => row.eetStatus,
            render: (row) => `${eetStateOf(row)}${row.isCancelled && row.eetStatus !== 'STORNO' ? ' · storno' : ''}${testMode(row.workplaceId) && row.eetStatus !== 'MIMO_EET' ? ' · test' : ''}` },
        { key: 'codes', label: 'FIK / BKP', width: 'minmax(300px, 1.6fr)', givesWay: 2, value: (row) => row.fik || row.bkp, render: (row) => (row.fik ? `FIK ${row.fik}` : row.bkp ? `BKP ${row.bkp}` : '') },
        { key: 'sent', label: 'Odesláno', width: '124px', givesWay: 6, value: (row) => row.eetSentAt },
    ];
    const resend = (how: 'all' | 'ticked' | 'ico') =>
        send.run(async () => {
            const what = how === 'ticked' ? counted(ticked.size, ['označený doklad', 'označené doklady', 'označených dokladů']) : how === 'ico' ? `všechny čekající doklady IČO ${ico}` : pluralForm(overview?.pendingEetCount ?? 0, ['čekající doklad', `všechny ${overview?.pendingEetCount ?? 0} čekající doklady`, `všech ${overview?.pendingEetCount ?? 0} čekajících dokladů`]);
            const test = facilities.some((each) => each.eetEnabled && each.eetMode !== 'PROD');
            if (!(await send.ask(`Doodeslat do EET ${what}? Každý doklad může trvat až 15 s.${test ? ' Pracoviště v testovacím režimu posílají na testovací server; tržby se neevidují.' : ''}`,
                { yes: 'Doodeslat', no: 'Zpět' }))) return;
            const reply = await invoke('resend_pending_eet_cash_receipts', { input: {
                receiptIds: how === 'ticked' ? [...ticked] : [], workplaceIco: how === 'ico' ? ico : null, patientId: 0,
            } });
            setResent(reply);
            setOverview(reply.bundle);
            setTicked(new Set());
        });
    const pending = overview?.pendingEetCount ?? 0;
    // The count is the practice's whole: its receipts are shown whatever their date.
    const showPending = () => {
        setTyped({ from: '', to: '' });
        setDateErrors({ from: '', to: '' });
        setFilter({ ...filter, from: '', to: '', state: 'pending' });
    };
    const anyTest = facilities.some((each) => each.eetEnabled && each.eetMode !== 'PROD');
    return (
        <div id="receipt-overview" class="receipt-overview">
            <div class="toolbar money-toolbar">
                <label class="check">Od <input id="receipts-from" value={typed.from} size={10} aria-invalid={dateErrors.from ? true : undefined} onInput={(event) => setDay('from', event.currentTarget.value)} /></label>
                <label class="check">Do <input id="receipts-to" value={typed.to} size={10} aria-invalid={dateErrors.to ? true : undefined} onInput={(event) => setDay('to', event.currentTarget.value)} /></label>
                <label class="check">Pracoviště
                    <select id="receipts-workplace" value={String(filter.workplaceId)} onChange={(event) => setFilter({ ...filter, workplaceId: Number(event.currentTarget.value) })}>
                        <option value="0">všechna</option>
                        {facilities.map((each) => <option value={String(each.id)}>{each.name}</option>)}
                    </select>
                </label>
                <label class="check">Stav
                    <select id="receipts-state" value={filter.state} onChange={(event) => setFilter({ ...filter, state: event.currentTarget.value })}>
                        <option value="">všechny</option>
                        <option value="pending">čeká na EET</option>
                        <option value="ODESLANO">evidováno (FIK)</option>
                        <option value="MIMO_EET">mimo EET</option>
                        <option value="cancelled">stornované</option>
                    </select>
                </label>
                <span class="count" id="receipts-count">{rows ? `${counted(rows.length, nouns.receipt)} · ${showMoney(sums.total)} Kč bez storen` : ''}</span>
            </div>
            {(dateErrors.from || dateErrors.to) && <p class="field-error">{dateErrors.from || dateErrors.to}</p>}
            {all && all.length >= receiptLimit && (
                <p class="warning" id="receipts-limit">Přehled obsahuje jen {counted(receiptLimit, ['nejnovější doklad', 'nejnovější doklady', 'nejnovějších dokladů'])} ambulance; starší v něm ani v součtech nejsou.</p>
            )}
            {pending > 0 && (
                <div class="actions eet-pending">
                    <span class="badge warning" id="pending-eet-count">Čeká na EET: {pending}</span>
                    <button type="button" class="quiet" id="show-pending-eet" title="Doklady, které čekají na EET, ze všech dní" onClick={showPending}>Zobrazit čekající</button>
                    {anyTest && <span class="muted">Některá pracoviště jsou v testovacím režimu EET (PLAYGROUND).</span>}
                    {!readOnly && <>
                        <button type="button" id="resend-eet" disabled={send.busy} onClick={() => void resend('all')}>Doodeslat EET</button>
                        <button type="button" class="quiet" id="resend-eet-ticked" disabled={send.busy || !ticked.size} onClick={() => void resend('ticked')}>Doodeslat označené ({ticked.size})</button>
                        {icos.length > 0 && <>
                            <select aria-label="IČO" id="resend-eet-ico" value={ico} onChange={(event) => setIco(event.currentTarget.value)}>
                                <option value="">IČO…</option>
                                {icos.map((each) => <option value={each}>{each}</option>)}
                            </select>
                            <button type="button" class="quiet" id="resend-eet-ico-run" disabled={send.busy || !ico} onClick={() => void resend('ico')}>Doodeslat za IČO</button>
                        </>}
                    </>}
                    <BusyMark busy={send.busy} startedAt={send.startedAt} label="Odesílám do EET" />
                </div>
            )}
            <ErrorLine text={send.error} />
            {resent && (
                <p class={resent.sentCount === resent.attemptedCount ? 'note' : 'warning'} id="resend-result">
                    {resent.message}{resent.lastError && resent.sentCount !== resent.attemptedCount ? ` Poslední chyba: ${resent.lastError}` : ''}
                </p>
            )}
            <DataList id="practice-receipt-list" label="Pokladní doklady ambulance" rows={rows} error={loadError} columns={columns} rowKey={(row) => row.id}
                empty="Ve zvoleném období nejsou žádné doklady." />
            {rows && rows.length > 0 && (
                <div class="cash-sums">
                    <table class="receipt-lines" id="receipt-sums">
                        <thead><tr><th>Období</th>{paymentMethods.map((method) => <th class="right">{method}</th>)}</tr></thead>
                        <tbody>
                            {sums.labels.map((label, at) => <tr><td>{label}</td>{paymentMethods.map((method) => <td class="right">{showMoney(sums.byMethod[method]![at])}</td>)}</tr>)}
                        </tbody>
                    </table>
                    <BarPlot label="Tržby podle způsobu úhrady" labels={sums.labels} height={160}
                        series={paymentMethods.map((method) => ({ label: method, values: sums.byMethod[method]! }))} />
                </div>
            )}
        </div>
    );
}
