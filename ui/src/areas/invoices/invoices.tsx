import { useEffect, useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { useSession } from '../../session/session';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { showDate } from '../../common/dates';
import { ErrorLine, useSave } from '../../common/form';
import { useReadAgainAfterRefusal } from '../../common/fresh_row';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { showMoney } from '../../common/numbers';
import { usePanel, Workspace } from '../../common/workspace';
import { CheckerWay } from '../billing/checker_way';
import { lastExportFolder, saveExport } from './export_file';
import { InvoiceForm } from './invoice_form';
import { placeholderQuestion, PlaceholderWarning } from '../billing/placeholders';
import { batchLabel, fileIczSource, invoiceFileIcz, invoicePlaceholders, missingIssuerData, recalculatedAmounts, recalculatedInvoice, type Facility, type Insurer, type Invoice } from './invoice_values';
import './invoices.css';
import { pluralForm } from '../../common/plural';

type Page = Reply<'get_billing_invoices_page'>;
type Detail = Reply<'get_billing_invoice_detail'>;
const pageSize = 200;

/// The practice's invoices to the insurers, a page at a time from the program, with the detail and its FDAVKA file.
export function Invoices({ readOnly }: MenuAreaProps) {
    const [filter, setFilter] = useState({ insurerCode: '', year: -1, search: '' });
    const [page, setPage] = useState<Page | null>(null);
    const [rows, setRows] = useState<Invoice[] | null>(null);
    const [loadError, setLoadError] = useState('');
    const [insurers, setInsurers] = useState<Insurer[]>([]);
    const [facilities, setFacilities] = useState<Facility[]>([]);
    const choice = usePanel<Invoice>();
    const chosen = choice.open;
    const setChosen = choice.show;
    const panel = usePanel<Detail | 'new'>();
    const editing = panel.open;
    const setEditing = panel.show;
    const more = useSave();

    const load = async (wanted = 1) => {
        const reply = await invoke('get_billing_invoices_page', { input: { page: wanted, pageSize, ...filter } });
        setPage(reply);
        setRows((now) => (wanted === 1 ? reply.rows : [...(now ?? []), ...reply.rows]));
        setLoadError('');
        return reply;
    };
    useEffect(() => {
        setRows(null);
        load().catch((failure) => setLoadError(errorText(failure)));
    }, [filter.insurerCode, filter.year, filter.search]);
    // The open form keeps the invoice detail that it opened, which it compares with.
    const loadChoices = () => {
        invoke('get_insurance_companies').then(setInsurers, () => setInsurers([]));
        invoke('get_clinic_facilities').then(setFacilities, () => setFacilities([]));
    };
    useReadAgainAfterRefusal(() => {
        loadChoices();
        return load().catch((failure) => setLoadError(errorText(failure)));
    });
    useEffect(loadChoices, []);

    const columns: Column<Invoice>[] = [
        { key: 'number', label: 'Číslo', width: '90px', value: (row) => row.invoiceNumber },
        { key: 'issued', label: 'Vystavena', width: '100px', value: (row) => row.issueDate, render: (row) => showDate(row.issueDate) },
        { key: 'due', label: 'Splatnost', width: '100px', value: (row) => row.dueDate, render: (row) => showDate(row.dueDate) },
        { key: 'insurer', label: 'Pojišťovna', width: '2fr', value: (row) => `${row.insuranceCode} ${row.insuranceName}` },
        { key: 'period', label: 'Období', width: '1.6fr', value: (row) => row.periodFrom, render: (row) => `${showDate(row.periodFrom)} – ${showDate(row.periodTo)}` },
        { key: 'batches', label: 'Dávek', width: '60px', align: 'right', value: (row) => row.batchCount },
        { key: 'total', label: 'Celkem Kč', width: '120px', align: 'right', value: (row) => Number(row.totalAmountKc), render: (row) => showMoney(row.totalAmountKc) },
    ];
    // Beside an open panel only what tells the invoices apart.
    const narrow = ['number', 'issued', 'insurer', 'total'];
    const loaded = rows?.length ?? 0;
    const afterSave = async (saved: Invoice) => {
        // The form and the invoice that the save was made from: a panel opened meanwhile stays as it is.
        if (!panel.opened.still()) return void load().catch((failure) => setLoadError(errorText(failure)));
        panel.opened.close();
        await load().catch((failure) => setLoadError(errorText(failure)));
        if (panel.opened.still()) choice.opened.show(saved);
    };
    return (
        <div class="area-with-panel" id="invoices">
            <div class="area-main">
                <div class="toolbar money-toolbar">
                    <label class="check">Pojišťovna
                        <select id="invoice-filter-insurer" value={filter.insurerCode} onChange={(event) => setFilter({ ...filter, insurerCode: event.currentTarget.value })}>
                            <option value="">všechny</option>
                            {insurers.map((each) => <option value={each.code}>{each.code} {each.name}</option>)}
                        </select>
                    </label>
                    <label class="check">Rok
                        <select id="invoice-filter-year" value={String(filter.year)} onChange={(event) => setFilter({ ...filter, year: Number(event.currentTarget.value) })}>
                            <option value="-1">poslední</option>
                            <option value="0">všechny</option>
                            {(page?.availableYears ?? []).map((year) => <option value={String(year)}>{year}</option>)}
                        </select>
                    </label>
                    <input type="search" id="invoice-search" aria-label="Hledat fakturu" placeholder="Číslo, pojišťovna, datum, poznámka…"
                        onChange={(event) => setFilter({ ...filter, search: event.currentTarget.value })} />
                    {!readOnly && <button type="button" id="new-invoice" disabled={!page} onClick={() => setEditing('new')}>Nová faktura</button>}
                    <span class="count" id="invoice-count">
                        {page ? `${loaded} z ${page.totalCount} (celkem ${page.totalAllCount}) · ${showMoney(page.totalAmountKc)} Kč${page.appliedYear ? ` · rok ${page.appliedYear}` : ''}` : ''}
                    </span>
                </div>
                <DataList id="invoice-list" label="Faktury" rows={rows} error={loadError} columns={editing || chosen ? columns.filter((column) => narrow.includes(column.key)) : columns} rowKey={(row) => row.id}
                    empty="Žádná faktura neodpovídá výběru." selected={chosen} onSelect={setChosen} onOpen={setChosen} />
                {page && loaded < page.totalCount && (
                    <div class="actions">
                        <button type="button" class="quiet" id="more-invoices" disabled={more.busy}
                            onClick={() => void more.run(() => load(page.page + 1))}>Načíst další ({page.totalCount - loaded})</button>
                        <ErrorLine text={more.error} />
                    </div>
                )}
            </div>
            {editing ? (
                <Workspace id="invoice-panel" title={editing === 'new' ? 'Nová faktura' : `Upravit fakturu ${editing.invoice.invoiceNumber}`} onClose={() => setEditing(null)}>
                    <InvoiceForm detail={editing === 'new' ? null : editing} insurers={insurers} facilities={facilities}
                        maxInvoiceNumber={page?.maxInvoiceNumber ?? 0} onSaved={(saved) => void afterSave(saved)} />
                </Workspace>
            ) : chosen && (
                <Workspace id="invoice-detail-panel" title={`Faktura ${chosen.invoiceNumber}`} onClose={() => setChosen(null)}>
                    <InvoiceDetail invoice={chosen} readOnly={readOnly} facilities={facilities} onEdit={(detail) => setEditing(detail)}
                        onSaved={() => void load().catch((failure) => setLoadError(errorText(failure)))}
                        onDeleted={() => { setChosen(null); void load().catch((failure) => setLoadError(errorText(failure))); }} />
                </Workspace>
            )}
        </div>
    );
}

/// One invoice: its batches, the bank details beside it, and its file for the insurer saved and checked exactly as given.
function InvoiceDetail(props: { invoice: Invoice; readOnly: boolean; facilities: Facility[]; onEdit: (detail: Detail) => void; onSaved: () => void; onDeleted: () => void }) {
    const session = useSession();
    const [detail, setDetail] = useState<Detail | null>(null);
    const [loadError, setLoadError] = useState('');
    const [savedPath, setSavedPath] = useState('');
    const [check, setCheck] = useState<Reply<'check_billing_batch_vzp_kontrol'> | null>(null);
    const [showText, setShowText] = useState(false);
    const act = useSave();
    const checking = useSave();
    const load = () => invoke('get_billing_invoice_detail', { invoiceId: props.invoice.id }).then(setDetail, (failure) => setLoadError(errorText(failure)));
    useEffect(() => {
        setDetail(null);
        setSavedPath('');
        setCheck(null);
        void load();
    }, [props.invoice.id]);
    if (loadError) return <ErrorLine text={loadError} />;
    if (!detail) return <p class="list-state">Načítám…</p>;
    const invoice = detail.invoice;
    const filename = `FDAVKA.${invoice.insuranceCode}`;
    const missing = missingIssuerData(detail);
    const fileIcz = invoiceFileIcz(invoice.icz, detail.batches, props.facilities);
    const placeholders = invoicePlaceholders(fileIcz, detail.accountNumber);
    const exportFile = (useDialog: boolean) =>
        act.run(async () => {
            if ((missing.length || placeholders.length) && !(await act.ask(
                `${missing.length ? `Chybí ${missing.join(', ')}. Soubor ponese náhradní hodnoty.` : ''}${placeholderQuestion(placeholders)} Přesto uložit?`.trim(),
                { yes: 'Uložit', no: 'Zpět' }))) return;
            const remembered = lastExportFolder();
            const folder = remembered ? `naposledy použité složky ${remembered}` : `výchozí složky pro dávky ${detail.exportFolder}`;
            if (!useDialog && !(await act.ask(`Uložit ${filename} do ${folder}? Soubor stejného jména se v ní přepíše.`, { yes: 'Uložit', no: 'Zpět' }))) return;
            const result = await saveExport(invoice.id, filename, detail.fdavkaExportText, useDialog);
            if (!result.saved) return notify('Nic nebylo uloženo: dialog byl zavřen.', 'warning');
            setSavedPath(result.fullPath);
            notify(`Soubor uložen: ${result.fullPath} (${result.encoding})`);
        });
    const runCheck = () =>
        checking.run(async () => {
            // A result stays only until the next check starts: a refusal is never shown beside an earlier protocol.
            setCheck(null);
            const facility = props.facilities.find((each) => each.icz.trim() === invoice.icz.trim()) ?? props.facilities[0];
            setCheck(await invoke('check_billing_batch_vzp_kontrol', { input: {
                filename, content: detail.fdavkaExportText, encoding: 'CP852', facilityName: facility?.name ?? '', doctorName: session.fullName,
            } }));
        });
    // A batch changed after it was invoiced: the invoice keeps what it states until the person takes the batches' sums.
    const stale = !detail.matchesBatches;
    const recalculate = () =>
        act.run(async () => {
            const amounts = recalculatedAmounts(invoice, detail.batches);
            if (!(await act.ask(`Přepočítat fakturu č. ${invoice.invoiceNumber}? Její částky se vezmou z dávek: celkem ${showMoney(amounts.totalAmountKc)} Kč místo ${showMoney(invoice.totalAmountKc)} Kč ` +
                `(za dávky ${showMoney(amounts.batchesTotalKc)} Kč, za kapitaci ${showMoney(amounts.capitationTotalKc)} Kč). Ostatní údaje faktury zůstanou.`, { yes: 'Přepočítat', no: 'Zpět' }))) return;
            // From the invoice and its batches as stored now, so that a change made elsewhere meanwhile is neither lost nor
            // summed from a stale list.
            const now = await invoke('get_billing_invoice_detail', { invoiceId: invoice.id });
            const saved = await invoke('save_billing_invoice', { input: recalculatedInvoice(now.invoice, now.batches) });
            notify(`Faktura ${saved.invoiceNumber} je přepočítána: celkem ${showMoney(saved.totalAmountKc)} Kč.`);
            await load();
            props.onSaved();
        });
    const remove = () =>
        act.run(async () => {
            if (!(await act.ask(`Smazat fakturu č. ${invoice.invoiceNumber} (${showMoney(invoice.totalAmountKc)} Kč)? ${pluralForm(detail.batches.length, ['Její 1 dávka zůstane', `Její ${detail.batches.length} dávky zůstanou`, `Jejích ${detail.batches.length} dávek zůstane`])} bez faktury.`,
                { yes: 'Smazat fakturu', no: 'Ponechat' }))) return;
            await invoke('delete_billing_invoice', { invoiceId: invoice.id });
            notify(`Faktura ${invoice.invoiceNumber} smazána.`);
            props.onDeleted();
        });
    return (
        <div id="invoice-detail">
            <div class="invoice-sides">
                <dl class="facts">
                    <dt>Pojišťovna</dt><dd>{invoice.insuranceCode} {invoice.insuranceName}</dd>
                    <dt>Adresát</dt><dd>{invoice.addressName}, {invoice.addressStreet}, {invoice.addressZip} {invoice.addressCity}</dd>
                    <dt>Vystavena / splatná</dt><dd>{showDate(invoice.issueDate)} / {showDate(invoice.dueDate)}</dd>
                    <dt>Období</dt><dd>{showDate(invoice.periodFrom)} – {showDate(invoice.periodTo)}</dd>
                    <dt>IČZ / IČO</dt><dd>{invoice.icz || '—'} / {invoice.ico || '—'} · odběratel IČO {invoice.recipientIco || '—'}</dd>
                    <dt>IČZ v souboru</dt><dd id="invoice-file-icz">{detail.fdavkaExportText.slice(5, 13).trim() || fileIcz.icz} ({fileIczSource[fileIcz.from]})</dd>
                    <dt>Za dávky</dt><dd>{showMoney(invoice.batchesTotalKc)} Kč</dd>
                    <dt>Za kapitaci</dt><dd>{showMoney(invoice.capitationTotalKc)} Kč</dd>
                    <dt>Celkem</dt><dd><strong>{showMoney(invoice.totalAmountKc)} Kč</strong></dd>
                    {invoice.insurerNote && <><dt>Poznámka pro ZP</dt><dd>{invoice.insurerNote}</dd></>}
                </dl>
                <dl class="facts bank" aria-label="Bankovní spojení">
                    <dt>Peněžní ústav</dt><dd>{detail.bankName || '—'}</dd>
                    <dt>Účet</dt><dd id="invoice-account">{detail.accountNumber ? `${detail.accountNumber}/${detail.bankCode}` : '—'}</dd>
                    <dt>Specifický symbol</dt><dd>{detail.specificSymbol || '—'}</dd>
                </dl>
            </div>
            {stale && (
                <div class="warning" id="invoice-mismatch" role="alert">
                    <p>Faktura už neodpovídá svým dávkám: uvádí celkem {showMoney(invoice.totalAmountKc)} Kč, dávky na ní mají nyní {showMoney(detail.batchesSumKc)} Kč
                        (dávka se po vystavení faktury změnila, např. vyčleněním dokladů do opravné dávky). Soubor FDAVKA ani kontrolu nelze provést, dokud fakturu nepřepočítáte.</p>
                    {!props.readOnly && <button type="button" id="recalculate-invoice" disabled={act.busy} onClick={() => void recalculate()}>Přepočítat fakturu podle dávek</button>}
                </div>
            )}
            <PlaceholderWarning id="invoice-placeholders" heading="Faktura nese výchozí hodnoty instalace a pojišťovna ji odmítne." placeholders={placeholders} />
            {missing.length > 0 && <p class="warning" id="invoice-missing">Chybí {missing.join(', ')}.{!detail.bankCode.trim() ? ' Kód banky se zapisuje v části Správa → Nastavení systému (parametr kod_banky).' : ''}{!invoice.ico.trim() ? ' IČO dodavatele doplníte ve faktuře tlačítkem Upravit.' : ''}</p>}
            <h3>Dávky faktury</h3>
            {detail.batches.length ? (
                <ul class="invoice-batches">
                    {detail.batches.map((batch) => <li>{batchLabel(batch)} · {showMoney(batch.totalAmountKc)} Kč</li>)}
                    {stale && <li><strong>Dávky celkem {showMoney(detail.batchesSumKc)} Kč</strong></li>}
                </ul>
            ) : <p class="muted">Faktura nemá žádnou dávku.</p>}
            {/* Above the buttons pressed. */}
            <ErrorLine text={act.error || checking.error} />
            <div class="actions">
                <button type="button" id="export-invoice" disabled={act.busy || stale} onClick={() => void exportFile(false)}>Uložit {filename}</button>
                <button type="button" class="quiet" id="export-invoice-as" disabled={act.busy || stale} onClick={() => void exportFile(true)}>Uložit jako…</button>
                {savedPath && <button type="button" class="quiet" id="reveal-invoice-file"
                    onClick={() => void act.run(() => invoke('reveal_export_file_in_explorer', { filePath: savedPath }))}>Ukázat ve složce</button>}
                <button type="button" class="quiet" id="check-invoice" disabled={checking.busy || stale} onClick={() => void runCheck()}>Zkontrolovat</button>
                <BusyMark busy={checking.busy} startedAt={checking.startedAt} label="Kontrola pojišťovny" />
            </div>
            {savedPath && <p class="muted" id="invoice-saved-path">Uloženo: {savedPath}</p>}
            <CheckerWay refused={checking.refused} />
            {check && (
                <div class="checker" id="invoice-check">
                    <p>{check.message} (návratový kód {check.returnCode})</p>
                    {check.stdoutLog && <pre>{check.stdoutLog}</pre>}
                </div>
            )}
            {!stale && <button type="button" class="quiet" aria-expanded={showText} onClick={() => setShowText(!showText)}>{showText ? 'Skrýt text souboru' : 'Ukázat text souboru'}</button>}
            {showText && !stale && <pre class="file-text" id="invoice-file-text">{detail.fdavkaExportText}</pre>}
            {!props.readOnly && (
                <div class="actions">
                    <button type="button" id="edit-invoice" onClick={() => props.onEdit(detail)}>Upravit</button>
                    <button type="button" class="danger" id="delete-invoice" disabled={act.busy} onClick={() => void remove()}>Smazat</button>
                </div>
            )}
        </div>
    );
}
