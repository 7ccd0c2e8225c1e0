import { useEffect, useMemo, useState } from 'preact/hooks';
import { useSession } from '../../session/session';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { isoDate, today } from '../../common/dates';
import { saveAsRead, useBasis } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { notify } from '../../common/notices';
import { showMoney } from '../../common/numbers';
import { PlaceholderWarning } from '../billing/placeholders';
import { batchLabel, fileIczSource, invoiceAmounts, invoiceFileIcz, invoicePeriod, invoicePlaceholders, newInvoice, type Batch, type Facility, type Insurer, type Invoice } from './invoice_values';
import { counted, nouns, pluralForm } from '../../common/plural';

type Detail = Reply<'get_billing_invoice_detail'>;

const noteLength = 73;

export const invoiceFields = (insurers: Insurer[], editing: boolean): Field[] => [
    { key: 'insuranceCode', label: 'Pojišťovna', kind: 'select', readOnly: editing,
        options: [['', '— vyberte —'], ...insurers.map((each): [string, string] => [each.code, `${each.code} ${each.name}`])] },
    { key: 'invoiceNumber', column: 'faktury.cislo_faktury', label: 'Číslo faktury', kind: 'whole', required: true, positive: true },
    { key: 'invoiceType', column: 'faktury.typ_faktury', label: 'Druh faktury' },
    { key: 'issueDate', label: 'Datum vystavení', kind: 'date', required: true },
    { key: 'dueDate', label: 'Datum splatnosti', kind: 'date', required: true },
    { key: 'periodFrom', label: 'Období od', kind: 'date', required: true },
    { key: 'periodTo', label: 'Období do', kind: 'date', required: true },
    { key: 'icz', column: 'faktury.icz', label: 'IČZ', maxLength: 8, check: (text) => (/^\d{8}$/.test(text) ? null : 'IČZ má 8 číslic.') },
    { key: 'ico', column: 'faktury.ico', label: 'IČO dodavatele', maxLength: 15, check: (text) => (/^\d{1,8}$/.test(text) ? null : 'IČO má nejvýše 8 číslic.') },
    { key: 'recipientIco', column: 'faktury.ico_odberatele', label: 'IČO pojišťovny', maxLength: 15, check: (text) => (/^\d{1,8}$/.test(text) ? null : 'IČO má nejvýše 8 číslic.') },
    { key: 'careType', column: 'faktury.druh_pece', label: 'Druh péče', maxLength: 2, hint: 'Dvě číslice; prázdné = podle nastavení ambulance.',
        check: (text) => (/^\d{2}$/.test(text) ? null : 'Druh péče jsou dvě číslice, např. 01.') },
    { key: 'paymentType', column: 'faktury.druh_uhrady', label: 'Druh úhrady', required: true, maxLength: 1,
        check: (text) => (/^[1-4]$/.test(text) ? null : 'Druh úhrady je číslice 1 až 4.') },
    { key: 'addressName', column: 'faktury.adresa_nazev', label: 'Adresát', wide: true },
    { key: 'addressStreet', column: 'faktury.adresa_ulice', label: 'Ulice' },
    { key: 'addressZip', column: 'faktury.adresa_psc', label: 'PSČ' },
    { key: 'addressCity', column: 'faktury.adresa_mesto', label: 'Obec' },
    { key: 'signatureText', column: 'faktury.podpis', label: 'Podpis' },
    { key: 'headerText', column: 'faktury.zahlavi', label: 'Záhlaví', kind: 'area' },
    { key: 'footerText', column: 'faktury.pata', label: 'Pata', kind: 'area' },
    { key: 'insurerNote', column: 'faktury.poznamka_pro_zp', label: 'Poznámka pro pojišťovnu', kind: 'area', maxLength: noteLength },
    { key: 'internalNotes', column: 'faktury.poznamky_interni', label: 'Interní poznámka', kind: 'area' },
];

const plusDays = (iso: string, days: number) => {
    const [year, month, day] = iso.split('-').map(Number);
    return isoDate(new Date(year!, month! - 1, day! + days));
};

/// A new invoice or a change of one: its batches ticked from the insurer's free ones, its amounts summed here.
export function InvoiceForm(props: { detail: Detail | null; insurers: Insurer[]; facilities: Facility[]; maxInvoiceNumber: number; onSaved: (saved: Invoice) => void }) {
    const session = useSession();
    const stored = props.detail?.invoice;
    const facility = props.facilities.find((each) => each.id === session.workplaceId) ?? props.facilities[0];
    const fields = useMemo(() => invoiceFields(props.insurers, Boolean(stored)), [props.insurers, stored]);
    const start = stored ?? newInvoice(undefined, facility, props.maxInvoiceNumber + 1, today(), plusDays(today(), 30));
    const form = useFormState(fields, start);
    // What the save compares with: the invoice as opened, or as stored when a save was refused over it.
    const basis = useBasis<Invoice | null>(stored ?? null, stored);
    const [free, setFree] = useState<Batch[] | null>(null);
    const [freeTotal, setFreeTotal] = useState(0);
    const [freeError, setFreeError] = useState('');
    const [ticked, setTicked] = useState<Set<number>>(() => new Set(props.detail?.batches.map((batch) => batch.id) ?? []));
    const save = useSave('Seznam faktur');
    const insurerCode = String(form.values.insuranceCode ?? '');

    const loadFree = async (page: number) => {
        const reply = await invoke('get_billing_batches_page', { input: { page, pageSize: 500, insurerCode, onlyUnbilled: true } });
        setFree((now) => (page === 1 ? reply.rows : [...(now ?? []), ...reply.rows]));
        setFreeTotal(reply.totalCount);
    };
    useEffect(() => {
        if (!insurerCode) return setFree([]);
        setFree(null);
        setFreeError('');
        loadFree(1).catch((failure) => setFreeError(errorText(failure)));
    }, [insurerCode]);

    // The invoice's own batches first, then the free ones of its insurer.
    const offered = useMemo(() => {
        const own = props.detail?.batches ?? [];
        return [...own, ...(free ?? []).filter((batch) => !own.some((mine) => mine.id === batch.id))];
    }, [props.detail, free]);
    const chosen = offered.filter((batch) => ticked.has(batch.id));
    const amounts = invoiceAmounts(chosen);
    const fileIcz = invoiceFileIcz(String(form.values.icz ?? ''), chosen, props.facilities);
    const placeholders = invoicePlaceholders(fileIcz, null);
    // Beside the field, the IČZ that the file will really carry: the file passes over an empty or a seeded one.
    const withFileIcz = fields.slice(1).map((field) =>
        (field.key === 'icz' ? { ...field, hint: `Soubor ponese IČZ ${fileIcz.icz} (${fileIczSource[fileIcz.from]}).` } : field));

    const pickInsurer = (code: string) => {
        const insurer = props.insurers.find((each) => each.code === code);
        const filled = newInvoice(insurer, facility, Number(form.values.invoiceNumber) || props.maxInvoiceNumber + 1, '', '');
        form.setMany({ insuranceCode: code, icz: filled.icz, ico: String(form.values.ico || filled.ico), addressName: filled.addressName, addressStreet: filled.addressStreet,
            addressZip: filled.addressZip, addressCity: filled.addressCity, headerText: filled.headerText, footerText: filled.footerText });
        setTicked(new Set());
    };
    const tick = (batch: Batch, on: boolean) => {
        const next = new Set(ticked);
        if (on) next.add(batch.id);
        else next.delete(batch.id);
        setTicked(next);
        const period = invoicePeriod(offered.filter((each) => next.has(each.id)));
        if (period.from) form.setMany({ periodFrom: period.from, periodTo: period.to });
    };

    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read) return;
            if (!String(read.insuranceCode ?? '')) return save.setError('Vyberte pojišťovnu.');
            const number = Number(read.invoiceNumber);
            if (number !== stored?.invoiceNumber) {
                const same = await invoke('get_billing_invoices_page', { input: { page: 1, pageSize: 500, year: 0, search: String(number) } });
                const clash = same.rows.find((row) => row.invoiceNumber === number && row.id !== stored?.id);
                if (clash && !(await save.ask(`Faktura č. ${number} už existuje (${clash.insuranceName}, vystavena ${clash.issueDate}). Uložit i tak pod stejným číslem?`,
                    { yes: 'Uložit', no: 'Změnit číslo' }))) return;
            }
            if (!chosen.length && !(await save.ask('Faktura nemá žádnou dávku. Uložit ji bez dávek?', { yes: 'Uložit', no: 'Zpět' }))) return;
            // The batches read are those the form opened with: the program attaches and frees only what was ticked here,
            // keeps what another workstation attached or changed meanwhile, and sums the amounts again where it kept more.
            const openedIds = props.detail?.batches.map((batch) => batch.id) ?? [];
            const edited = { ...stored, ...read } as Invoice;
            const inputOf = (row: Invoice, batchIds = chosen.map((batch) => batch.id)) => {
                const { id: _, legacyId: _l, insuranceName: _n, batchCount: _c, ...kept } = row;
                return { ...kept, ...invoiceAmounts(chosen), id: stored?.id ?? null, invoiceNumber: Number(kept.invoiceNumber),
                    attachedBatchIds: batchIds } as Parameters<typeof invoke<'save_billing_invoice'>>[1]['input'];
            };
            const send = (was: Invoice | null) => invoke('save_billing_invoice', { input: inputOf(edited), read: was ? inputOf(was, openedIds) : undefined });
            const saved = await saveAsRead(basis.current && stored ? basis as { current: Invoice } : null, send, form.showErrors);
            form.saved();
            notify(`Faktura ${saved.invoiceNumber} uložena (${counted(saved.batchCount, nouns.batch)}, ${showMoney(saved.totalAmountKc)} Kč).`);
            props.onSaved(saved);
        });
    const note = String(form.values.insurerNote ?? '');
    return (
        <Form id="invoice-form" locked={save.busy} onSave={submit}>
            <FieldGrid fields={fields.slice(0, 1)} values={form.values} errors={form.errors} columns={1}
                onChange={(key, value) => (key === 'insuranceCode' ? pickInsurer(String(value)) : form.set(key, value))} />
            <fieldset>
                <legend>Dávky</legend>
                {freeError && <ErrorLine text={freeError} />}
                {!insurerCode ? <p class="muted">Nejprve vyberte pojišťovnu.</p> : free === null ? <p class="list-state">Načítám dávky…</p> : offered.length ? (
                    <div class="batch-picks" id="invoice-batches">
                        {offered.map((batch) => (
                            <label>
                                <input type="checkbox" checked={ticked.has(batch.id)} onChange={(event) => tick(batch, event.currentTarget.checked)} />
                                {batchLabel(batch)} · {showMoney(batch.totalAmountKc)} Kč{batch.batchType === '80' ? ' · kapitace' : ''}
                            </label>
                        ))}
                        {free.length < freeTotal && <button type="button" class="quiet" onClick={() => void loadFree(Math.floor(free.length / 500) + 1)}>Načíst další volné dávky</button>}
                    </div>
                ) : <p class="muted">Pojišťovna nemá žádnou dávku bez faktury.</p>}
                <p id="invoice-amounts">Za dávky {showMoney(amounts.batchesTotalKc)} Kč · za kapitaci {showMoney(amounts.capitationTotalKc)} Kč · <strong>celkem {showMoney(amounts.totalAmountKc)} Kč</strong></p>
            </fieldset>
            <PlaceholderWarning id="invoice-placeholders" heading="Faktura by nesla výchozí hodnoty instalace a pojišťovna ji odmítne." placeholders={placeholders} />
            <FieldGrid fields={withFileIcz} values={form.values} errors={form.errors} columns={3} onChange={form.set} />
            <p class="hint" id="insurer-note-left">Poznámka pro pojišťovnu: {pluralForm(noteLength - note.length, ['zbývá', 'zbývají', 'zbývá'])} {counted(noteLength - note.length, nouns.character)} (do souboru jde jako jeden řádek).</p>
            <ErrorLine text={save.error} />
            <div class="actions">
                <button type="submit" id="save-invoice" disabled={save.busy}>Uložit fakturu</button>
                <BusyMark busy={save.busy} startedAt={save.startedAt} label="Ukládám" />
            </div>
        </Form>
    );
}
