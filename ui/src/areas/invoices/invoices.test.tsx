import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { beforeAll, describe, expect, it } from 'vitest';
import { answer, replied, sent, refusal } from '../../../test/program';
import type { Reply } from '../../common/bridge';
import { SessionContext, type Session } from '../../session/session';
import { QuestionBox } from '../../common/question';
import { hasUnsaved } from '../../common/unsaved';
import { Insurers } from './insurers';
import { InvoiceForm } from './invoice_form';
import { invoiceAmounts, invoiceFileIcz, invoicePeriod, missingIssuerData, type Batch, type Insurer } from './invoice_values';
import { listenAreaOpen } from '../../common/app_events';
import { Trips, type Trip } from './trips';
import { showDate } from '../../common/dates';
import { refusedBesideList, type ListBesideForm } from '../../../test/refused_list';
import { Invoices } from './invoices';
import { offered, withPageStyle } from '../../../test/offered';

const session = { username: 'sestra', fullName: 'Marie Sestra', userId: 2, role: 'Sestra', workplaceId: 1, availableWorkplaces: [{ id: 1, name: 'Ordinace' }], prava: '' } as unknown as Session;
const within = (children: preact.ComponentChildren) => <SessionContext.Provider value={session}><QuestionBox />{children}</SessionContext.Provider>;
const lastSent = (command: string) => [...sent].reverse().find((call) => call.command === command)?.args;

beforeAll(() => {
    HTMLElement.prototype.getBoundingClientRect = () => ({ width: 800, height: 600, top: 0, left: 0, right: 800, bottom: 600, x: 0, y: 0, toJSON: () => ({}) });
});

const batch = (id: number, type: string, amount: string, month: number): Batch => ({
    id, legacyId: '', invoiceId: null, invoiceNumber: null, facilityCode: '', insuranceCode: '111', insuranceName: 'VZP', sentenceType: 'D', batchCharacter: 'P',
    batchType: type, icz: '12345678', branchCode: '', year: 2026, month, batchNumber: id, documentCount: 3, totalPoints: 100, totalAmountKc: amount,
    insuranceKind: '1', vzpDrVersion: '6.2.48', periodFrom: '', periodTo: '', pointValue: '1.0000', paidAmountKc: '0.00', paidDate: '', submittedInfo: '', notes: '', excludeFromInvoicing: false,
});

describe('an invoice\'s sums and period', () => {
    it.each([
        [[], { batchesTotalKc: '0.00', capitationTotalKc: '0.00', totalAmountKc: '0.00' }],
        [[batch(1, '98', '1234.50', 1), batch(2, '98', '0.10', 1), batch(3, '80', '0.20', 1)], { batchesTotalKc: '1234.60', capitationTotalKc: '0.20', totalAmountKc: '1234.80' }],
    ])('%j sums to %j, exactly to the heller', (batches, expected) => expect(invoiceAmounts(batches)).toEqual(expected));

    it('covers the months of its batches, and names the stand-ins of missing bank data', () => {
        expect(invoicePeriod([batch(1, '98', '1', 2), batch(2, '98', '1', 1)])).toEqual({ from: '2026-01-01', to: '2026-02-28' });
        expect(missingIssuerData({ bankCode: '', invoice: { ico: '' } })).toEqual(['kód banky (v souboru bude 0100)', 'IČO (v souboru bude 00000000)']);
    });
});

describe('the IČZ that an invoice file carries', () => {
    const workplaces = [{ id: 2, icz: '22222222', name: 'Druhé' }, { id: 1, icz: '11111111', name: 'První' }];
    it.each([
        ['12345678', 'invoice', '12345678', []],
        // A stand-in of a fresh installation, an empty text or "icp" passes over to the newest batch of the invoice.
        ['00000000', 'batch', '44444444', [{ ...batch(1, '98', '1', 1), icz: '33333333' }, { ...batch(2, '98', '1', 2), icz: '44444444' }]],
        ['icp', 'workplace', '11111111', [{ ...batch(1, '98', '1', 1), icz: '00000000' }]],
        ['', 'workplace', '11111111', []],
    ] as const)('an invoice IČZ %j gives the IČZ of the %s, %s', (icz, from, expected, batches) =>
        expect(invoiceFileIcz(icz, [...batches], workplaces)).toMatchObject({ icz: expected, from }));
    it('is the file\'s own stand-in when no workplace has one', () =>
        expect(invoiceFileIcz('', [], [{ id: 1, icz: ' ', name: '' }])).toEqual({ icz: '76000000', from: 'file' }));
});

const insurer: Insurer = {
    code: '111', name: 'VZP', contractIcz: '87654321', pointValue: '1.0200', pointValueNs: '', capitationFee: '62.00', transportCode: '', transportPoints: '', transportKc: '',
    otherInsurersTrips: false, invoiceHeader: 'Fakturujeme', invoiceFooter: 'Děkujeme', addressName: 'Všeobecná zdravotní pojišťovna', addressStreet: 'Orlická 4', addressZip: '13000', addressCity: 'Praha', web: '',
};
const facility = { id: 1, icz: '12345678', ico: '11223344', name: 'Ordinace' } as never;
const storedInvoice = (changes: Partial<Reply<'get_billing_invoice_detail'>['invoice']> = {}) => ({
    id: 9, legacyId: '', invoiceNumber: 12, invoiceType: 'Faktura ZP', insuranceCode: '111', insuranceName: 'VZP', icz: '87654321', ico: '11223344',
    recipientIco: '41197518', issueDate: '05.01.2027', dueDate: '04.02.2027', periodFrom: '01.12.2026', periodTo: '31.12.2026', batchesTotalKc: '300.00',
    capitationTotalKc: '0.00', totalAmountKc: '300.00', careType: '01', paymentType: '1', addressName: 'VZP', addressStreet: 'Orlická 4', addressZip: '13000',
    addressCity: 'Praha', headerText: '', footerText: '', signatureText: 'MUDr. Lékař', insurerNote: 'Prosinec', internalNotes: '', batchCount: 2, ...changes,
});

describe('the invoice form', () => {
    it('prefills from the insurer, sums the ticked batches and sends every field with amounts as texts', async () => {
        answer('get_billing_batches_page', () => ({ rows: [batch(5, '98', '1000.50', 1), batch(6, '80', '200.00', 1)], totalCount: 2 }));
        answer('get_billing_invoices_page', () => ({ rows: [] }));
        answer('save_billing_invoice', (args) => ({ ...(args.input as object), id: 9, batchCount: 2, insuranceName: 'VZP' }));
        render(within(<InvoiceForm detail={null} insurers={[insurer]} facilities={[facility]} maxInvoiceNumber={41} onSaved={() => {}} />));
        fireEvent.change(screen.getByLabelText('Pojišťovna'), { target: { value: '111' } });
        fireEvent.click(await screen.findByLabelText(/#5 /));
        fireEvent.click(screen.getByLabelText(/#6 /));
        expect(screen.getByText(/celkem 1 200,50 Kč/)).toBeTruthy();
        // The period that the batches fill in is written as every date of the page.
        expect([(screen.getByLabelText(/^Období od/) as HTMLInputElement).value, (screen.getByLabelText(/^Období do/) as HTMLInputElement).value])
            .toEqual(['01.01.2026', '31.01.2026']);
        fireEvent.input(screen.getByLabelText('IČO pojišťovny'), { target: { value: '41197518' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit fakturu' }));
        await waitFor(() => expect(lastSent('save_billing_invoice')).toBeTruthy());
        const input = lastSent('save_billing_invoice')!.input as Record<string, unknown>;
        expect(input).toMatchObject({
            id: null, invoiceNumber: 42, invoiceType: 'Faktura ZP', insuranceCode: '111', icz: '87654321', ico: '11223344', recipientIco: '41197518',
            periodFrom: '2026-01-01', periodTo: '2026-01-31', batchesTotalKc: '1000.50', capitationTotalKc: '200.00', totalAmountKc: '1200.50',
            careType: '01', paymentType: '1', addressName: 'Všeobecná zdravotní pojišťovna', headerText: 'Fakturujeme', footerText: 'Děkujeme', attachedBatchIds: [5, 6],
        });
        expect(Object.keys(input)).toHaveLength(26);
        expect(input.issueDate).toMatch(/^\d{4}-\d\d-\d\d$/);
        await replied('save_billing_invoice');
    });

    it('changes an invoice from its detail: its own batches ticked beside the free ones, one left out is detached', async () => {
        const stored = storedInvoice();
        // The second is a corrective batch: it is named by its character, as the batch screens name it.
        const own = [{ ...batch(1, '98', '100.00', 12), invoiceId: 9 }, { ...batch(2, '98', '200.00', 12), invoiceId: 9, batchCharacter: 'O' }];
        answer('get_billing_batches_page', () => ({ rows: [batch(3, '98', '50.00', 12)], totalCount: 1 }));
        answer('save_billing_invoice', (args) => ({ ...stored, ...(args.input as object) }));
        const detail = { invoice: stored, batches: own, fdavkaExportText: '', bankName: '', accountNumber: '', bankCode: '', specificSymbol: '', exportFolder: '', batchesSumKc: '300.00', matchesBatches: true };
        answer('get_billing_invoice_detail', () => detail);
        render(within(<InvoiceForm detail={detail} insurers={[insurer]} facilities={[facility]} maxInvoiceNumber={12} onSaved={() => {}} />));
        fireEvent.click(await screen.findByLabelText(/#1 /));
        expect(screen.getByLabelText(/#2 /).closest('label')!.textContent).toMatch(/^#2 \(ZP 111, typ O98, 12\/2026, 3 dokl\.\)/);
        expect(screen.getByLabelText(/#3 /).closest('label')!.textContent).toContain('typ P98');
        fireEvent.click(screen.getByLabelText(/#3 /));
        const pressed = sent.length;
        fireEvent.click(screen.getByRole('button', { name: 'Uložit fakturu' }));
        await waitFor(() => expect(lastSent('save_billing_invoice')).toBeTruthy());
        // Nothing is read first: the program keeps what another workstation stored or attached meanwhile.
        expect(sent.slice(pressed).map((call) => call.command)).toEqual(['save_billing_invoice']);
        expect(lastSent('save_billing_invoice')!.input).toMatchObject({
            id: 9, invoiceNumber: 12, issueDate: '2027-01-05', dueDate: '2027-02-04', periodFrom: '2026-12-01', periodTo: '2026-12-31', signatureText: 'MUDr. Lékař',
            insurerNote: 'Prosinec', recipientIco: '41197518', batchesTotalKc: '250.00', totalAmountKc: '250.00', attachedBatchIds: [2, 3],
        });
        // The batches as the form opened: the program frees #1 and attaches #3, and keeps what another workstation did.
        expect(lastSent('save_billing_invoice')!.read).toMatchObject({ attachedBatchIds: [1, 2] });
        await replied('save_billing_invoice');
    });

    it('keeps the workplace\'s IČZ over an insurer\'s seeded one, shows the IČZ of the file, and leads to a workplace still seeded', async () => {
        answer('get_billing_batches_page', () => ({ rows: [], totalCount: 0 }));
        const opened: [string, string | undefined][] = [];
        const stop = listenAreaOpen((key, item) => opened.push([key, item]));
        const seeded = { ...insurer, contractIcz: '00000000' };
        const { unmount } = render(within(<InvoiceForm detail={null} insurers={[seeded]} facilities={[facility]} maxInvoiceNumber={0} onSaved={() => {}} />));
        fireEvent.change(screen.getByLabelText('Pojišťovna'), { target: { value: '111' } });
        expect((screen.getByLabelText('IČZ') as HTMLInputElement).value).toBe('12345678');
        expect(screen.getByText(/^Soubor ponese IČZ/).textContent).toBe('Soubor ponese IČZ 12345678 (z faktury).');
        expect(document.getElementById('invoice-placeholders')).toBeNull();
        unmount();

        // A fresh installation: the workplace too still has the seeded code, and the file would carry it.
        render(within(<InvoiceForm detail={null} insurers={[seeded]} facilities={[{ ...(facility as object), icz: '00000000' } as never]} maxInvoiceNumber={0} onSaved={() => {}} />));
        fireEvent.change(screen.getByLabelText('Pojišťovna'), { target: { value: '111' } });
        expect(screen.getByText(/^Soubor ponese IČZ/).textContent).toBe('Soubor ponese IČZ 00000000 (z prvního pracoviště ambulance).');
        const warning = document.getElementById('invoice-placeholders')!;
        expect(warning.textContent).toMatch(/pojišťovna ji odmítne.*Pracoviště Ordinace má IČZ 00000000.*Pokladna → Pracoviště a EET/);
        fireEvent.click(screen.getByRole('button', { name: 'Otevřít pracoviště' }));
        expect(opened).toEqual([['practice-cash', 'facility:1']]);
        stop();
        await replied('get_billing_batches_page');
    });

    it('refuses a note longer than a line of the file, a wrong payment kind and an impossible date, keeping what was typed', async () => {
        answer('get_billing_batches_page', () => ({ rows: [], totalCount: 0 }));
        render(within(<InvoiceForm detail={null} insurers={[insurer]} facilities={[facility]} maxInvoiceNumber={0} onSaved={() => {}} />));
        fireEvent.input(screen.getByLabelText('Poznámka pro pojišťovnu'), { target: { value: 'x'.repeat(74) } });
        fireEvent.input(screen.getByLabelText('Druh úhrady *'), { target: { value: '5' } });
        fireEvent.input(screen.getByLabelText('Datum splatnosti *'), { target: { value: '31.2.2026' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit fakturu' }));
        expect(await screen.findByText('Nejvýše 73 znaků (zadáno 74).')).toBeTruthy();
        expect(screen.getByText('Druh úhrady je číslice 1 až 4.')).toBeTruthy();
        expect(screen.getByText('Datum 31.2.2026 v kalendáři neexistuje.')).toBeTruthy();
        expect(sent.some((call) => call.command === 'save_billing_invoice')).toBe(false);
        expect((screen.getByLabelText('Datum splatnosti *') as HTMLInputElement).value).toBe('31.2.2026');
    });
});

describe('an invoice whose batches changed after it was issued', () => {
    it('says so beside its amounts, saves and checks no file, and is recalculated from its batches as stored now', async () => {
        const stored = storedInvoice({ id: 1, invoiceNumber: 1, issueDate: '05.04.2026', dueDate: '05.05.2026', periodFrom: '01.03.2026', periodTo: '31.03.2026',
            batchesTotalKc: '1205.88', totalAmountKc: '1205.88', internalNotes: 'interní' });
        let batches = [{ ...batch(1, '98', '144.83', 3), invoiceId: 1 }, { ...batch(2, '36', '277.05', 3), invoiceId: 1 }];
        let invoice = stored;
        const detail = () => ({ invoice, batches, fdavkaExportText: invoice.totalAmountKc === '421.88' ? 'F2.00…' : '', bankName: 'Banka', accountNumber: '123456',
            bankCode: '0100', specificSymbol: '', exportFolder: '/tmp', batchesSumKc: '421.88', matchesBatches: invoice.totalAmountKc === '421.88' });
        answer('get_billing_invoices_page', () => ({ rows: [invoice], totalCount: 1, totalAllCount: 1, totalAmountKc: Number(invoice.totalAmountKc), maxInvoiceNumber: 1, availableYears: [2026], appliedYear: 2026, page: 1, pageSize: 200 }));
        answer('get_insurance_companies', () => [insurer]);
        answer('get_clinic_facilities', () => [facility]);
        answer('get_billing_invoice_detail', () => detail());
        answer('save_billing_invoice', (args) => (invoice = { ...stored, ...(args.input as object), batchCount: 2 } as typeof stored));
        render(within(<Invoices readOnly={false} openPatient={() => {}} />));
        fireEvent.click(await waitFor(() => {
            const row = document.querySelector('#invoice-list .list-row');
            if (!row) throw new Error('no invoice listed yet');
            return row;
        }));
        const warning = await screen.findByText(/Faktura už neodpovídá svým dávkám/);
        expect(warning.textContent).toMatch(/uvádí celkem 1\s205,88 Kč, dávky na ní mají nyní 421,88 Kč/);
        for (const name of ['Uložit FDAVKA.111', 'Uložit jako…', 'Zkontrolovat']) expect((screen.getByRole('button', { name }) as HTMLButtonElement).disabled).toBe(true);

        // Another workstation attached nothing new, but a batch changed again meanwhile: the sums come from the detail read now.
        batches = [{ ...batches[0]!, totalAmountKc: '144.83' }, batches[1]!];
        fireEvent.click(screen.getByRole('button', { name: 'Přepočítat fakturu podle dávek' }));
        expect((await screen.findByRole('dialog')).textContent).toMatch(/Její částky se vezmou z dávek: celkem 421,88 Kč místo 1\s205,88 Kč/);
        fireEvent.click(screen.getByRole('button', { name: 'Přepočítat' }));
        await waitFor(() => expect(lastSent('save_billing_invoice')).toBeTruthy());
        const input = lastSent('save_billing_invoice')!.input as Record<string, unknown>;
        expect(input).toMatchObject({ id: 1, batchesTotalKc: '421.88', capitationTotalKc: '0.00', totalAmountKc: '421.88', issueDate: '2026-04-05', dueDate: '2026-05-05',
            periodFrom: '2026-03-01', periodTo: '2026-03-31', internalNotes: 'interní', attachedBatchIds: [1, 2] });
        expect(Object.keys(input)).toHaveLength(26);
        await waitFor(() => expect(document.getElementById('invoice-mismatch')).toBeNull());
        expect((screen.getByRole('button', { name: 'Uložit FDAVKA.111' }) as HTMLButtonElement).disabled).toBe(false);
        await replied('get_billing_invoices_page');
    });
});

describe('an invoice deleted at another station', () => {
    it('says above „Uložit FDAVKA…“ that no file was written, lists the invoices without it and offers only the way out', async () => {
        withPageStyle();
        const stored = storedInvoice({ id: 1, invoiceNumber: 2026001, issueDate: '05.04.2026', dueDate: '05.05.2026', periodFrom: '01.03.2026', periodTo: '31.03.2026',
            batchesTotalKc: '144.83', totalAmountKc: '144.83' });
        let rows = [stored];
        answer('get_billing_invoices_page', () => ({ rows, totalCount: rows.length, totalAllCount: rows.length, totalAmountKc: 0, maxInvoiceNumber: 2026001,
            availableYears: [2026], appliedYear: 2026, page: 1, pageSize: 200 }));
        answer('get_insurance_companies', () => [insurer]);
        answer('get_clinic_facilities', () => [facility]);
        answer('get_billing_invoice_detail', () => ({ invoice: stored, batches: [{ ...batch(1, '98', '144.83', 3), invoiceId: 1 }], fdavkaExportText: 'F2.00…',
            bankName: 'Banka', accountNumber: '123456', bankCode: '0100', specificSymbol: '', exportFolder: '/tmp', batchesSumKc: '144.83', matchesBatches: true }));
        answer('save_billing_export_file', () => {
            rows = [];
            throw refusal('Záznam mezitím smazala jiná stanice; žádný soubor se nezapsal.', 'deletedElsewhere');
        });
        render(within(<Invoices readOnly={false} openPatient={() => {}} />));
        fireEvent.click(await waitFor(() => {
            const row = document.querySelector('#invoice-list .list-row');
            if (!row) throw new Error('no invoice listed yet');
            return row;
        }));
        fireEvent.click(await screen.findByRole('button', { name: 'Uložit FDAVKA.111' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Uložit' }));
        const line = await screen.findByText('Záznam mezitím smazala jiná stanice; žádný soubor se nezapsal.');
        expect(line.compareDocumentPosition(document.getElementById('export-invoice')!) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
        await replied();
        await waitFor(() => expect(document.querySelector('#invoice-list .list-row')).toBeNull());
        expect(offered(screen.getByRole('complementary'))).toEqual(['Zavřít panel']);
    });
});

describe('the insurers', () => {
    it('sends all seventeen keys with the point value as a text with a point, and shows a refusal beside the form', async () => {
        answer('get_insurance_companies', () => [insurer]);
        answer('get_transport_codes', () => []);
        answer('save_insurance_company', () => { throw 'Chyba při ukládání pojišťovny: Data too long'; });
        // Sent here for one insurer, its form opens at once.
        const { unmount } = render(within(<Insurers readOnly={false} openPatient={() => {}} item="111" />));
        expect(await screen.findByRole('button', { name: 'Uložit pojišťovnu' })).toBeTruthy();
        unmount();
        render(within(<Insurers readOnly={false} openPatient={() => {}} />));
        fireEvent.click(await screen.findByText('VZP'));
        fireEvent.input(screen.getByLabelText('Hodnota bodu (Kč) *'), { target: { value: '1,12' } });
        fireEvent.input(screen.getByLabelText('Kapitační platba (Kč)'), { target: { value: 'hodně' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit pojišťovnu' }));
        expect(await screen.findByText('Zadejte číslo, desetinná místa za čárkou.')).toBeTruthy();
        fireEvent.input(screen.getByLabelText('Kapitační platba (Kč)'), { target: { value: '65,5' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit pojišťovnu' }));
        expect((await screen.findByRole('alert')).textContent).toContain('Data too long');
        const item = lastSent('save_insurance_company')!.item as Record<string, unknown>;
        expect(item).toMatchObject({ code: '111', pointValue: '1.12', capitationFee: '65.5', pointValueNs: '', otherInsurersTrips: false, web: '' });
        expect(Object.keys(item).sort()).toEqual(Object.keys(insurer).sort());
        // What the form opened with goes beside it, for the program to compare with the stored insurer.
        expect(lastSent('save_insurance_company')!.read).toMatchObject({ pointValue: insurer.pointValue, capitationFee: insurer.capitationFee });
        expect((screen.getByLabelText('Hodnota bodu (Kč) *') as HTMLInputElement).value).toBe('1,12');
        await replied('get_transport_codes');
    });

    it('keeps the web typed into a new insurer while its save is on its way, unsaved beside the insurer as stored, and its next save stores it', async () => {
        const stored: Insurer[] = [];
        answer('get_insurance_companies', () => stored.map((one) => ({ ...one })));
        answer('get_transport_codes', () => []);
        let release = () => {};
        const held = new Promise<void>((done) => { release = done; });
        answer('save_insurance_company', async (args) => {
            const item = args.item as Insurer;
            if (!stored.length) await held;
            stored.splice(0, stored.length, item);
            return null;
        });
        render(within(<Insurers readOnly={false} openPatient={() => {}} />));
        fireEvent.click(await screen.findByRole('button', { name: 'Nová pojišťovna' }));
        fireEvent.input(await screen.findByLabelText('Kód *'), { target: { value: '201' } });
        fireEvent.input(screen.getByLabelText('Název *'), { target: { value: 'VoZP' } });
        fireEvent.input(screen.getByLabelText('Hodnota bodu (Kč) *'), { target: { value: '1' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit pojišťovnu' }));
        await waitFor(() => expect(sent.some((call) => call.command === 'save_insurance_company')).toBe(true));
        fireEvent.input(screen.getByLabelText('Web'), { target: { value: 'www.vozp.cz' } });
        release();
        await replied();
        expect(screen.getByRole('complementary', { name: 'Pojišťovna 201' })).toBeTruthy();
        expect((screen.getByLabelText('Web') as HTMLInputElement).value).toBe('www.vozp.cz');
        expect(hasUnsaved()).toBe(true);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit pojišťovnu' }));
        await replied();
        expect(stored[0]).toMatchObject({ code: '201', name: 'VoZP', web: 'www.vozp.cz' });
        // It compares with the insurer as the first save stored it, and leaves nothing unsaved.
        expect(lastSent('save_insurance_company')!.read).toMatchObject({ code: '201', web: '' });
        expect(hasUnsaved()).toBe(false);
    });

    it('keeps the web typed into an existing insurer while the save of its name is on its way: unsaved, asked before leaving, and stored by the next save', async () => {
        let stored: Insurer = { ...insurer };
        let release = () => {};
        const held = new Promise<void>((done) => { release = done; });
        let reads = 0;
        answer('get_insurance_companies', async () => { if (++reads === 2) await held; return [{ ...stored }]; });
        answer('get_transport_codes', () => []);
        const saved: Insurer[] = [];
        answer('save_insurance_company', async (args) => {
            const item = args.item as Insurer;
            saved.push(item);
            stored = { ...item };
            return null;
        });
        render(within(<Insurers readOnly={false} openPatient={() => {}} />));
        fireEvent.click(await screen.findByText('VZP'));
        fireEvent.input(screen.getByLabelText('Název *'), { target: { value: 'VZP ČR' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit pojišťovnu' }));
        await waitFor(() => expect(reads).toBe(2));
        fireEvent.input(screen.getByLabelText('Web'), { target: { value: 'www.vzp.cz' } });
        release();
        await replied();
        expect(saved[0]).toMatchObject({ name: 'VZP ČR', web: '' });
        expect((screen.getByLabelText('Web') as HTMLInputElement).value).toBe('www.vzp.cz');
        expect((screen.getByLabelText('Název *') as HTMLInputElement).value).toBe('VZP ČR');
        expect(hasUnsaved()).toBe(true);
        // Closing the panel asks, and „Ne“ keeps it open with the web typed.
        fireEvent.click(screen.getByRole('button', { name: 'Zavřít panel' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Ne' }));
        await replied();
        expect((screen.getByLabelText('Web') as HTMLInputElement).value).toBe('www.vzp.cz');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit pojišťovnu' }));
        await replied();
        expect(saved[1]).toMatchObject({ name: 'VZP ČR', web: 'www.vzp.cz' });
        expect(stored.web).toBe('www.vzp.cz');
        expect(hasUnsaved()).toBe(false);
    });

    it('lists the stored point value and fee as their fields show them, without the places the database pads them with', async () => {
        answer('get_insurance_companies', () => [{ ...insurer, pointValue: '1.2000', capitationFee: '62.00' }]);
        answer('get_transport_codes', () => []);
        render(within(<Insurers readOnly={false} openPatient={() => {}} />));
        const row = (await screen.findByText('VZP')).closest('[role=option]')!;
        expect(row.textContent).toContain('1,2');
        expect(row.textContent).not.toContain('1,2000');
        expect(row.textContent).toContain('62');
        expect(row.textContent).not.toContain('62,00');
        fireEvent.click(screen.getByText('VZP'));
        expect((screen.getByLabelText('Hodnota bodu (Kč) *') as HTMLInputElement).value).toBe('1,2');
        expect((screen.getByLabelText('Kapitační platba (Kč)') as HTMLInputElement).value).toBe('62');
        await replied('get_transport_codes');
    });
});

const trip = {
    id: 3, legacyId: '', patientId: 7, patientLegacyId: '7', patientLabel: 'Nováková Jana, 855501/1234', patientStreet: 'Lipová 1', patientCity: 'Brno', patientZip: '60200',
    insuranceCode: '111', workplaceId: 1, date: '2026-12-01', time: '09:30:00', worker: 'Marie', km: 12, fromStreet: 'Hlavní 5', fromCity: 'Brno', fromZip: '60300',
    toStreet: 'Lipová 1', toCity: 'Brno', toZip: '60200', billToInsurance: true, notes: '', billingStatus: 'U', batchYear: '2026', batchNumber: '4',
};
const tripList = { trips: [trip], workerSuggestions: ['Marie'], nsProcedureCodes: ['01150'], clinicStreet: 'Hlavní 5', clinicCity: 'Brno', clinicZip: '60300' };

describe('the trips', () => {
    it('names the list\'s patient filter apart from the trip\'s patient, and filters and clears it without asking about the open form', async () => {
        answer('get_home_visit_trips', () => ({ ...tripList, trips: [trip, { ...trip, id: 4, patientId: 8, patientLabel: 'Dvořák Petr, 700101/1234', toStreet: 'Polní 2' }] }));
        answer('get_patients', () => []);
        render(within(<Trips readOnly={false} openPatient={() => {}} />));
        fireEvent.click(await screen.findByText('Lipová 1, Brno'));
        fireEvent.input(screen.getByLabelText('Km *'), { target: { value: '15' } });
        expect(screen.getByLabelText('Pacient cesty').id).toBe('trip-patient');
        const filter = screen.getByLabelText('Hledat pacienta');
        const listed = () => document.getElementById('trip-list')!.textContent!;
        fireEvent.input(filter, { target: { value: 'dvoř' } });
        await waitFor(() => expect(listed()).not.toContain('Nováková'));
        expect(listed()).toContain('Dvořák Petr');
        fireEvent.input(filter, { target: { value: '' } });
        fireEvent.keyDown(filter, { key: 'Escape' });
        await waitFor(() => expect(listed()).toContain('Nováková'));
        expect(screen.queryByRole('dialog')).toBeNull();
        expect((screen.getByLabelText('Km *') as HTMLInputElement).value).toBe('15');

        // Another trip in place of the changed form asks first, and a no keeps what was typed.
        fireEvent.click(screen.getByText('Dvořák Petr, 700101/1234'));
        expect((await screen.findByRole('dialog')).textContent).toContain('Neuložené změny budou ztraceny.');
        fireEvent.click(screen.getByRole('button', { name: 'Ne' }));
        await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
        expect((screen.getByLabelText('Km *') as HTMLInputElement).value).toBe('15');
        await replied('get_patients');
    });

    it('keeps a billed trip\'s billing state out of a change, warns first, and checks the date and the time', async () => {
        answer('get_home_visit_trips', () => tripList);
        answer('get_patients', () => []);
        answer('save_home_visit_trip', (args) => ({ ...trip, ...(args.input as object) }));
        render(within(<Trips readOnly={false} openPatient={() => {}} />));
        fireEvent.click(await screen.findByText('Lipová 1, Brno'));
        fireEvent.input(screen.getByLabelText('Datum *'), { target: { value: '30.2.2026' } });
        fireEvent.input(screen.getByLabelText('Čas *'), { target: { value: '25:00' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit cestu' }));
        expect(await screen.findByText('Datum 30.2.2026 v kalendáři neexistuje.')).toBeTruthy();
        expect(screen.getByText('Zadejte čas jako HH:MM (00:00–23:59).')).toBeTruthy();
        fireEvent.input(screen.getByLabelText('Datum *'), { target: { value: '2.12.2026' } });
        fireEvent.input(screen.getByLabelText('Čas *'), { target: { value: '10:15' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit cestu' }));
        expect((await screen.findByRole('dialog')).textContent).toContain('vyúčtovaná v dávce 4/2026');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await waitFor(() => expect(lastSent('save_home_visit_trip')).toBeTruthy());
        const input = lastSent('save_home_visit_trip')!.input as Record<string, unknown>;
        expect(input).toMatchObject({ id: 3, patientId: 7, date: '2026-12-02', time: '10:15', km: 12, workplaceId: 1, billToInsurance: true, worker: 'Marie' });
        expect('billingStatus' in input).toBe(false);
        await replied('save_home_visit_trip', 'get_home_visit_trips', 'get_patients');
    });
});

describe('a list beside a form, once a save is refused over another workstation\'s change', () => {
    const open = (text: string) => async () => fireEvent.click(await screen.findByText(text));
    const input = (label: string) => () => screen.getByLabelText(label) as HTMLInputElement;
    const unbilled = { ...trip, billingStatus: '', batchYear: '', batchNumber: '' };
    it.each<[string, ListBesideForm]>([
        ['the insurers', {
            list: 'get_insurance_companies', reply: (stored) => [stored], row: insurer as never, elsewhere: { pointValue: '1.1500', name: 'VZP ČR' },
            show: () => { answer('get_transport_codes', () => []); render(within(<Insurers readOnly={false} openPatient={() => {}} />)); },
            open: open('VZP'), field: input('Hodnota bodu (Kč) *'), typed: '1,12', save: 'Uložit pojišťovnu', command: 'save_insurance_company',
            refusal: 'Pole „Hodnota bodu (Kč)“ mezitím změnila jiná stanice: nyní obsahuje „1,15“.', saved: () => null,
            listed: () => document.getElementById('insurer-list')!, shows: 'VZP ČR', untouched: (args) => (args.item as Insurer).name, untouchedNow: 'VZP ČR', keptByProgram: true,
        }],
        ['the trips', {
            list: 'get_home_visit_trips', reply: (stored) => ({ ...tripList, trips: [stored] }), row: unbilled, elsewhere: { km: 20, date: '2026-12-02' },
            show: () => { answer('get_patients', () => []); render(within(<Trips readOnly={false} openPatient={() => {}} />)); },
            open: open('Lipová 1, Brno'), field: input('Km *'), typed: '15', save: 'Uložit cestu', command: 'save_home_visit_trip',
            refusal: 'Pole „Km“ mezitím změnila jiná stanice: nyní obsahuje „20“.', saved: (args) => ({ ...unbilled, ...(args.input as object) }),
            listed: () => document.getElementById('trip-list')!, shows: showDate('2026-12-02'), untouched: (args) => (args.input as Trip).date, untouchedNow: '2026-12-02', keptByProgram: true,
        }],
        ['the invoices', {
            list: 'get_billing_invoices_page', reply: (stored) => ({ rows: [stored], totalCount: 1, totalAllCount: 1, totalAmountKc: 300, maxInvoiceNumber: 12, availableYears: [2027], appliedYear: 2027, page: 1, pageSize: 200 }),
            alsoReplying: { get_billing_invoice_detail: (stored) => ({ invoice: stored, batches: [batch(1, '98', '300.00', 12)], fdavkaExportText: '', bankName: 'Banka', accountNumber: '123456',
                bankCode: '0100', specificSymbol: '', exportFolder: '/tmp', batchesSumKc: '300.00', matchesBatches: true }) },
            row: storedInvoice(), elsewhere: { insurerNote: 'Prosinec 2026', issueDate: '06.01.2027' },
            show: () => {
                answer('get_insurance_companies', () => [insurer]);
                answer('get_clinic_facilities', () => [facility]);
                answer('get_billing_batches_page', () => ({ rows: [], totalCount: 0 }));
                render(within(<Invoices readOnly={false} openPatient={() => {}} />));
            },
            open: async () => {
                fireEvent.click(await screen.findByText('12'));
                fireEvent.click(await screen.findByRole('button', { name: 'Upravit' }));
            },
            field: input('Poznámka pro pojišťovnu'), typed: 'Prosinec, opravená', save: 'Uložit fakturu', command: 'save_billing_invoice',
            refusal: 'Pole „Poznámka pro pojišťovnu“ mezitím změnila jiná stanice: nyní obsahuje „Prosinec 2026“.',
            saved: (args) => ({ ...storedInvoice(), ...(args.input as object) }), listed: () => document.getElementById('invoice-list')!, shows: '06.01.2027',
            // The date as read is written as the screens show it: the program takes it for the ISO date sent.
            untouched: (args) => (args.input as { issueDate: string }).issueDate.replace(/^(\d{2})\.(\d{2})\.(\d{4})$/, '$3-$2-$1'),
            untouchedNow: '2027-01-06', keptByProgram: true,
        }],
    ])('%s: the list shows the row as stored, and the form still compares with the row it opened', async (_, screenCase) => {
        await refusedBesideList(screenCase);
        await replied('save_billing_invoice', 'save_home_visit_trip', 'save_insurance_company', 'get_billing_invoices_page', 'get_home_visit_trips', 'get_insurance_companies');
    });
});
