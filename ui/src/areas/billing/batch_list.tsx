import { useEffect, useState } from 'preact/hooks';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { ErrorLine, useSave } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { showMoney } from '../../common/numbers';
import { showDate } from '../../common/dates';
import { batchTypes, period, type Batch } from './billing_values';
import { BatchPlot } from './batch_plot';
import { counted } from '../../common/plural';
import { useReadAgainAfterRefusal } from '../../common/fresh_row';

type Page = Reply<'get_billing_batches_page'>;
interface Filter { year: number; insurerCode: string; batchType: string; search: string; onlyUnbilled: boolean; includeExcludedFromInvoicing: boolean }

const pageSize = 200;

const columns: Column<Batch>[] = [
    { key: 'number', label: 'Č.', width: '36px', value: (b) => b.batchNumber, align: 'right' },
    { key: 'period', label: 'Období', width: '60px', value: (b) => b.year * 100 + b.month, render: period },
    { key: 'insurer', label: 'Pojišťovna', width: 'minmax(76px, 1.4fr)', value: (b) => `${b.insuranceCode} ${b.insuranceName}` },
    { key: 'type', label: 'Typ', width: '56px', value: (b) => `${b.batchCharacter}${b.batchType}${b.insuranceKind ? ` / ${b.insuranceKind}` : ''}` },
    { key: 'docs', label: 'Dokl.', width: '40px', value: (b) => b.documentCount, align: 'right' },
    { key: 'points', label: 'Body', width: '56px', value: (b) => b.totalPoints, align: 'right' },
    { key: 'kc', label: 'Kč', width: '84px', value: (b) => Number(b.totalAmountKc), render: (b) => showMoney(b.totalAmountKc), align: 'right' },
    { key: 'invoice', label: 'Faktura', width: '64px', givesWay: 1, value: (b) => b.invoiceNumber ?? 0, render: (b) => b.invoiceNumber ?? '' },
    { key: 'paid', label: 'Uhrazeno', width: '120px', givesWay: 2, value: (b) => Number(b.paidAmountKc),
        render: (b) => (Number(b.paidAmountKc) > 0 || b.paidDate ? `${showMoney(b.paidAmountKc)} ${showDate(b.paidDate)}` : '') },
    { key: 'exclude', label: 'Nefakt.', width: '60px', givesWay: 3, value: (b) => (b.excludeFromInvoicing ? 1 : 0), render: (b) => (b.excludeFromInvoicing ? 'ano' : '') },
    { key: 'notes', label: 'Poznámka', width: 'minmax(100px, 1.6fr)', givesWay: 4, value: (b) => b.notes },
];

/// One page of the batches, filtered on the program's side; the list scrolls only the rows in view.
export function BatchList(props: { version: number; readOnly: boolean; onOpen: (batchId: number) => void; onChanged: () => void }) {
    const [filter, setFilter] = useState<Filter>({ year: -1, insurerCode: '', batchType: '', search: '', onlyUnbilled: false, includeExcludedFromInvoicing: false });
    const [typed, setTyped] = useState('');
    const [page, setPage] = useState(1);
    const [reply, setReply] = useState<Page | null>(null);
    const [error, setError] = useState('');
    const [selected, setSelected] = useState<Batch | null>(null);
    const [insurers, setInsurers] = useState<Reply<'get_insurance_companies'>>([]);
    const [plot, setPlot] = useState(false);
    const remove = useSave();

    // A refusal over a record gone has the batches, and the insurers they are chosen by, read again.
    const [readAgain, setReadAgain] = useState(0);
    useReadAgainAfterRefusal(() => setReadAgain((count) => count + 1));
    useEffect(() => {
        invoke('get_insurance_companies').then(setInsurers, () => setInsurers([]));
    }, [readAgain]);
    useEffect(() => {
        let current = true;
        setError('');
        invoke('get_billing_batches_page', { input: { ...filter, page, pageSize } }).then(
            (next) => {
                if (!current) return;
                setReply(next);
                setSelected((was) => next.rows.find((row) => row.id === was?.id) ?? null);
            },
            (failure) => current && setError(errorText(failure)),
        );
        return () => void (current = false);
    }, [filter, page, props.version, readAgain]);
    // The search is asked for a moment after the last key, not at every key.
    useEffect(() => {
        const timer = window.setTimeout(() => typed !== filter.search && change({ search: typed }), 250);
        return () => clearTimeout(timer);
    }, [typed]);

    function change(next: Partial<Filter>) {
        setFilter((now) => ({ ...now, ...next }));
        setPage(1);
    }
    const pages = reply ? Math.max(1, Math.ceil(reply.totalCount / reply.pageSize)) : 1;
    const year = reply?.appliedYear ?? 0;

    const deleteBatch = (batch: Batch) =>
        remove.run(async () => {
            const invoiced = batch.invoiceNumber ? ` Dávka je na faktuře č. ${batch.invoiceNumber}; faktura si ponechá své částky, dokud ji v části Faktury nepřepočítáte podle zbylých dávek.` : '';
            const paid = Number(batch.paidAmountKc) > 0 || batch.paidDate ? ' Dávka je už uhrazená.' : '';
            const question = `Smazat dávku č. ${batch.batchNumber} (${period(batch)}, ZP ${batch.insuranceCode}, ${batch.documentCount} dokl.)?` +
                `${invoiced}${paid} Všechny výkony, položky, cesty a registrace v ní se uvolní k novému vyúčtování.`;
            if (!(await remove.ask(question, { yes: 'Smazat dávku', no: 'Ponechat' }))) return;
            await invoke('delete_billing_batch', { batchId: batch.id });
            notify(`Dávka č. ${batch.batchNumber} byla smazána.`);
            props.onChanged();
        });

    return (
        <div class="batch-list-screen" id="batch-list-screen">
            <div class="toolbar batch-filter">
                <label class="check">Rok
                    <select id="batch-year" value={String(filter.year === -1 ? year : filter.year)}
                        onChange={(event) => change({ year: Number(event.currentTarget.value) })}>
                        <option value="0">všechny</option>
                        {(reply?.availableYears ?? []).map((y) => <option value={String(y)}>{y}</option>)}
                    </select>
                </label>
                <label class="check">Pojišťovna
                    <select id="batch-insurer" value={filter.insurerCode} onChange={(event) => change({ insurerCode: event.currentTarget.value })}>
                        <option value="">všechny</option>
                        {insurers.map((i) => <option value={i.code}>{i.code} {i.name}</option>)}
                    </select>
                </label>
                <label class="check">Typ
                    <select id="batch-type" value={filter.batchType} onChange={(event) => change({ batchType: event.currentTarget.value })}>
                        <option value="">všechny</option>
                        {batchTypes.filter(([code]) => code !== 'JP').map(([code, label]) => <option value={code}>{label}</option>)}
                    </select>
                </label>
                <input type="search" id="batch-search" aria-label="Hledat dávku" placeholder="Číslo, M/RRRR, pojišťovna, poznámka, faktura"
                    value={typed} onInput={(event) => setTyped(event.currentTarget.value)} />
                <label class="check"><input type="checkbox" id="batch-only-unbilled" checked={filter.onlyUnbilled}
                    onChange={(event) => change({ onlyUnbilled: event.currentTarget.checked })} />jen nefakturované</label>
                {filter.onlyUnbilled && (
                    <label class="check"><input type="checkbox" id="batch-include-excluded" checked={filter.includeExcludedFromInvoicing}
                        onChange={(event) => change({ includeExcludedFromInvoicing: event.currentTarget.checked })} />i vyřazené a uhrazené</label>
                )}
                <button type="button" class="quiet" id="batch-plot-toggle" aria-pressed={plot} disabled={!year}
                    title={year ? 'Částky dávek roku po měsících' : 'Graf je pro jeden zvolený rok'}
                    onClick={() => setPlot(!plot)}>{plot ? 'Skrýt graf' : 'Graf roku'}</button>
            </div>
            {plot && year > 0 && reply && <BatchPlot year={year} filter={filter} />}
            <DataList id="batch-list" label="Dávky" rows={reply?.rows ?? (error ? [] : null)} error={error}
                empty={filter.search || filter.insurerCode || filter.batchType || filter.onlyUnbilled ? 'Filtru neodpovídá žádná dávka.' : 'Zatím nebyla založena žádná dávka.'}
                columns={columns} rowKey={(b) => b.id} selected={selected} onSelect={setSelected} onOpen={(b) => props.onOpen(b.id)}
                rowClass={(b) => (b.excludeFromInvoicing ? 'excluded' : '')} />
            <div class="footer batch-footer">
                <button type="button" id="open-batch" disabled={!selected} onClick={() => selected && props.onOpen(selected.id)}
                    title="Otevřením se přepočítají ceny dokladů položek (Z)">Otevřít dávku</button>
                {!props.readOnly && (
                    <button type="button" class="danger" id="delete-batch" disabled={!selected || remove.busy}
                        onClick={() => selected && void deleteBatch(selected)}>Smazat dávku</button>
                )}
                <span class="muted">Otevřením dávky se přepočítají ceny jejích dokladů položek (Z).</span>
                <span class="count" id="batch-count">
                    {reply ? `${reply.totalCount} z ${counted(reply.totalAllCount, ['dávky', 'dávek', 'dávek'])} · ${reply.totalDocs} dokl. · ${reply.totalPoints} b. · ${showMoney(reply.totalKc)} Kč` : ''}
                </span>
                <button type="button" class="quiet" id="batch-previous" disabled={page <= 1} onClick={() => setPage(page - 1)}>‹ Předchozí</button>
                <span id="batch-page">{page} / {pages}</span>
                <button type="button" class="quiet" id="batch-next" disabled={page >= pages} onClick={() => setPage(page + 1)}>Další ›</button>
            </div>
            <ErrorLine text={remove.error} />
        </div>
    );
}
