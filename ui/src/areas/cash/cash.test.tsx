import { fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { beforeAll, describe, expect, it } from 'vitest';
import { answer, refusal, replied, sent } from '../../../test/program';
import type { PatientAreaProps } from '../../session/areas';
import { SessionContext, type Session } from '../../session/session';
import { QuestionBox } from '../../common/question';
import { Notices } from '../../common/notices';
import { PatientReceipts } from './patient_receipts';
import { readLines } from './receipt_lines';
import { refusedBesideList } from '../../../test/refused_list';

describe('the lines of a receipt', () => {
    it.each([
        [[{ purpose: 'Potvrzení', amount: '100' }, { purpose: '', amount: '' }], { items: [{ purpose: 'Potvrzení', amount: 100 }] }],
        [[{ purpose: 'Výpis', amount: '1 234,50' }], { items: [{ purpose: 'Výpis', amount: 1234.5 }] }],
        [[{ purpose: '', amount: '' }], { error: 'Zadejte alespoň jednu položku dokladu (účel a částku).' }],
        [[{ purpose: 'Výpis', amount: '0' }], { error: 'Řádek 1: Zadejte kladné číslo.', input: 'amount-0' }],
        [[{ purpose: 'Výpis', amount: '10,555' }], { error: 'Řádek 1: Nejvýše 2 desetinná místa.', input: 'amount-0' }],
        [[{ purpose: '', amount: '50' }], { error: 'Řádek 1: vyplňte účel.', input: 'purpose-0' }],
        // What the receipt's total takes, DECIMAL(12,2): no line and no sum beyond it is rounded or cut.
        [[{ purpose: 'Výpis', amount: '99999999999999999999' }], { error: 'Řádek 1: Nejvýše 9\u00a0999\u00a0999\u00a0999,99.', input: 'amount-0' }],
        [[{ purpose: 'Výpis', amount: '9 999 999 999,99' }], { items: [{ purpose: 'Výpis', amount: 9999999999.99 }] }],
        [[{ purpose: 'Výpis', amount: '9 999 999 999,99' }, { purpose: 'Potvrzení', amount: '0,01' }, { purpose: '', amount: '' }],
            { error: 'Celkem: Nejvýše 9\u00a0999\u00a0999\u00a0999,99.', input: 'amount-1' }],
    ])('%j reads as %j', (lines, expected) => expect(readLines(lines)).toEqual(expected));

    it('refuses purposes longer together than the receipt keeps, at the longest', () => {
        expect(readLines([{ purpose: 'Výpis', amount: '10' }, { purpose: 'ř'.repeat(40_000), amount: '10' }])).toEqual({
            error: expect.stringMatching(/^Účely položek: Text je delší, než pole pojme: nejvýše 65\u00a0535 bajtů/), input: 'purpose-1' });
    });
});

const session = { username: 'sestra', fullName: 'Marie Sestra', userId: 2, role: 'Sestra', workplaceId: 1, availableWorkplaces: [{ id: 1, name: 'Ordinace' }], prava: '' } as unknown as Session;
const receipt = {
    id: 40, receiptNumber: '2026/0007', patientId: 7, patientName: 'Nováková Jana', patientBirthNumber: '8555011234', workplaceId: 1, workplaceIco: '12345678',
    workplaceName: 'Ordinace', issueDate: '2026-12-01', issueTime: '09:15:00', totalAmount: 100, purposeSummary: 'Potvrzení', items: [{ purpose: 'Potvrzení', amount: 100 }],
    paymentMethod: 'Hotově', receivedByName: 'Marie Sestra', receivedByUsername: 'sestra', isCancelled: false, cancelledReceiptId: null, dicPoplatnika: 'CZ12345678',
    idProvozovny: '11', idPokladny: 'PRAC-1', fik: 'abc-fik', bkp: 'B1', pkp: 'P1', eetStatus: 'ODESLANO', eetSentAt: '', payerType: 'PATIENT', payerIco: '', payerDic: '',
    payerName: '', payerStreet: '', payerZip: '', payerCity: '',
};
const overview = (receipts: object[]) => ({ receipts, allReceipts: receipts, feeTemplates: [{ id: 1, purpose: 'Potvrzení', amount: 100, sortOrder: 1 }],
    nextReceiptNumber: '2026/0008', nextReceiptNumbersByWorkplace: { '1': '2026/0008' }, pendingEetCount: 0 });
const card = { anamnesis: { id: 7, lastName: 'Nováková', firstName: 'Jana' } } as unknown as PatientAreaProps['card'];

function Tab() {
    return <SessionContext.Provider value={session}><QuestionBox /><Notices /><PatientReceipts card={card} reload={async () => {}} readOnly={false} closeCard={() => {}} /></SessionContext.Provider>;
}

describe('the patient\'s receipts', () => {
    // The document of the tests has no layout: the list is given a screenful to draw its rows in.
    beforeAll(() => {
        HTMLElement.prototype.getBoundingClientRect = () => ({ width: 800, height: 600, top: 0, left: 0, right: 800, bottom: 600, x: 0, y: 0, toJSON: () => ({}) });
    });

    it('cancel a fiscalised receipt by storno: the stored one goes back unchanged and marked, then the cancelling one is issued', async () => {
        answer('get_patient_cash_receipts', () => overview([receipt]));
        answer('get_clinic_facilities', () => []);
        answer('save_patient_cash_receipt', () => overview([{ ...receipt, isCancelled: true, eetStatus: 'STORNO' }, { ...receipt, id: 41, receiptNumber: '2026/0008', isCancelled: true, cancelledReceiptId: 40 }]));
        render(<Tab />);
        await replied();
        fireEvent.click(await screen.findByText('2026/0007'));
        expect(screen.queryByRole('button', { name: 'Smazat' })).toBeNull();
        fireEvent.click(screen.getByRole('button', { name: 'Storno' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Stornovat' }));
        await waitFor(() => expect(sent.filter((call) => call.command === 'save_patient_cash_receipt')).toHaveLength(2));
        const [marked, cancelling] = sent.filter((call) => call.command === 'save_patient_cash_receipt').map((call) => call.args.input as Record<string, unknown>);
        expect(marked).toMatchObject({ id: 40, receiptNumber: '2026/0007', items: receipt.items, issueDate: '2026-12-01', payerType: 'PATIENT', fik: 'abc-fik', isCancelled: true });
        expect(cancelling).toMatchObject({ isCancelled: true, cancelledReceiptId: 40, items: receipt.items, receivedByUsername: 'sestra', patientId: 7 });
        expect(cancelling!.id).toBeUndefined();
        await replied('save_patient_cash_receipt');
    });

    it('show a storno whose cancelling receipt failed as marked, and issue only the missing receipt on the next try', async () => {
        const marked = { ...receipt, isCancelled: true, eetStatus: 'STORNO' };
        let refuse = true;
        answer('get_patient_cash_receipts', () => overview([receipt]));
        answer('get_clinic_facilities', () => []);
        answer('save_patient_cash_receipt', (args) => {
            if (!(args.input as { cancelledReceiptId?: number }).cancelledReceiptId) return overview([marked]);
            if (refuse) throw 'Chyba při ukládání pokladního dokladu: server neodpovídá';
            return overview([marked, { ...receipt, id: 41, receiptNumber: '2026/0008', isCancelled: true, cancelledReceiptId: 40 }]);
        });
        const saves = () => sent.filter((call) => call.command === 'save_patient_cash_receipt').map((call) => call.args.input as Record<string, unknown>);
        render(<Tab />);
        await replied();
        fireEvent.click(await screen.findByText('2026/0007'));
        fireEvent.click(screen.getByRole('button', { name: 'Storno' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Stornovat' }));
        expect((await screen.findByRole('alert')).textContent).toContain('server neodpovídá');
        expect(screen.getByText('Stornováno')).toBeTruthy();
        refuse = false;
        fireEvent.click(screen.getByRole('button', { name: 'Storno' }));
        await screen.findByText(/stornovací doklad k němu chybí/);
        fireEvent.click(screen.getByRole('button', { name: 'Stornovat' }));
        await waitFor(() => expect(saves()).toHaveLength(3));
        expect(saves().map((input) => input.cancelledReceiptId ?? null)).toEqual([null, 40, 40]);
        await waitFor(() => expect(screen.queryByRole('button', { name: 'Storno' })).toBeNull());
    });

    it.each([
        ['abc-fik', 'Fiskalizovaný doklad nelze upravit'],
        ['', 'Doklad čekající na evidenci v EET (má již BKP) nelze upravit'],
    ])('say of a receipt with FIK "%s" why it is only cancelled', async (fik, words) => {
        answer('get_patient_cash_receipts', () => overview([{ ...receipt, fik }]));
        answer('get_clinic_facilities', () => []);
        render(<Tab />);
        await replied();
        fireEvent.click(await screen.findByText('2026/0007'));
        expect(document.getElementById('receipt-locked')!.textContent).toContain(words);
        await replied('get_clinic_facilities');
    });

    it.each([
        ['Doklad vystaven mimo EET: chybí certifikát pokladny.', { eetStatus: 'MIMO_EET', fik: '', bkp: '', pkp: '' }, 'mimo EET'],
        ['Doklad nebyl podepsán a čeká na odeslání do EET. Chyba podpisu EET certifikátem: heslo nesouhlasí',
            { eetStatus: 'OFFLINE_BKP', fik: '', bkp: '', pkp: '' }, 'nepodepsáno, čeká na odeslání'],
        ['Doklad je podepsán (BKP) a čeká na odeslání do EET. Služba EET odpověděla chybou HTTP 500.',
            { eetStatus: 'OFFLINE_BKP', fik: '', bkp: 'B1', pkp: 'P1' }, 'čeká na odeslání (BKP)'],
    ])('say at once when a receipt is issued: %s', async (notice, state, label) => {
        const issued = { ...receipt, id: 41, receiptNumber: '2026/0008', ...state };
        answer('get_patient_cash_receipts', () => overview([]));
        answer('get_clinic_facilities', () => []);
        answer('save_patient_cash_receipt', () => ({ ...overview([issued]), eetNotice: notice }));
        render(<Tab />);
        await replied();
        await screen.findByText('Pacient nemá žádné pokladní doklady.');
        fireEvent.click(screen.getByRole('button', { name: 'Nový doklad' }));
        fireEvent.change(screen.getByLabelText('Ceník'), { target: { value: '1' } });
        fireEvent.click(screen.getByRole('button', { name: 'Přidat z ceníku' }));
        fireEvent.click(screen.getByRole('button', { name: 'Vystavit doklad' }));
        const shown = await screen.findByText(`Doklad 2026/0008 uložen. ${notice}`);
        expect(shown.className).toContain('warning');
        expect(document.getElementById('receipt-list')!.textContent).toContain(label);
    });

    it('show a cancelling receipt negative in the list as on itself, and name the cancelling receipt that a deletion leaves', async () => {
        const plain = { ...receipt, totalAmount: 500, items: [{ purpose: 'Potvrzení', amount: 500 }], fik: '', bkp: '', pkp: '', eetStatus: 'MIMO_EET' };
        const cancelled = { ...plain, isCancelled: true };
        const cancelling = { ...plain, id: 41, receiptNumber: '2026/0008', isCancelled: true, cancelledReceiptId: 40, eetStatus: 'STORNO' };
        answer('get_patient_cash_receipts', () => overview([cancelling, cancelled]));
        answer('get_clinic_facilities', () => []);
        answer('delete_patient_cash_receipt', () => overview([cancelling]));
        render(<Tab />);
        await replied();
        const row = (await screen.findByText('2026/0008')).closest('.list-row')!;
        expect(row.textContent).toMatch(/[−-]500,00 Kč/);
        fireEvent.click(screen.getByText('2026/0008'));
        expect(document.getElementById('receipt-detail')!.textContent).toMatch(/Celkem[−-]500,00 Kč/);

        fireEvent.click(screen.getByText('2026/0007'));
        fireEvent.click(screen.getByRole('button', { name: 'Smazat' }));
        const question = await screen.findByRole('dialog');
        expect(question.textContent)
            .toMatch(/Smazat doklad 2026\/0007 \(500,00 Kč\) z evidence\? Jeho stornovací doklad 2026\/0008 \([−-]500,00 Kč\) zůstane v evidenci a nebude už rušit žádný doklad\./);
        fireEvent.click(within(question).getByRole('button', { name: 'Smazat' }));
        await waitFor(() => expect(sent.some((call) => call.command === 'delete_patient_cash_receipt')).toBe(true));
        await replied('delete_patient_cash_receipt');
    });

    it('offer to delete a waiting receipt that never got a BKP, and only cancel one that has it', async () => {
        const unsigned = { ...receipt, fik: '', bkp: '', pkp: '', eetStatus: 'OFFLINE_BKP' };
        answer('get_patient_cash_receipts', () => overview([unsigned, { ...receipt, id: 41, receiptNumber: '2026/0008', fik: '', eetStatus: 'OFFLINE_BKP' }]));
        answer('get_clinic_facilities', () => []);
        render(<Tab />);
        await replied();
        fireEvent.click(await screen.findByText('2026/0007'));
        expect(document.getElementById('receipt-detail')!.textContent).toContain('EET: nepodepsáno, čeká na odeslání');
        expect(screen.getByRole('button', { name: 'Smazat' })).toBeTruthy();
        fireEvent.click(screen.getByText('2026/0008'));
        expect(screen.queryByRole('button', { name: 'Smazat' })).toBeNull();
        expect(document.getElementById('receipt-detail')!.textContent).toContain('EET: čeká na odeslání (BKP)');
        await replied();
    });

    it('mark and focus the amount that a refusal points at', async () => {
        answer('get_patient_cash_receipts', () => overview([]));
        answer('get_clinic_facilities', () => []);
        render(<Tab />);
        await replied();
        await screen.findByText('Pacient nemá žádné pokladní doklady.');
        fireEvent.click(screen.getByRole('button', { name: 'Nový doklad' }));
        fireEvent.input(screen.getByLabelText('Účel, řádek 1'), { target: { value: 'Výpis' } });
        fireEvent.input(screen.getByLabelText('Částka, řádek 1'), { target: { value: '150,5,0' } });
        fireEvent.click(screen.getByRole('button', { name: 'Vystavit doklad' }));
        expect((await screen.findByRole('alert')).textContent).toBe('Řádek 1: Zadejte číslo, desetinná místa za čárkou.');
        const amount = screen.getByLabelText('Částka, řádek 1');
        expect(amount.getAttribute('aria-invalid')).toBe('true');
        await waitFor(() => expect(document.activeElement).toBe(amount));
        expect(sent.some((call) => call.command === 'save_patient_cash_receipt')).toBe(false);
    });

    // The program names a stored line by its id and one that the save adds by its place among those added; where it
    // cannot tell the line (the total), the refusal stands under the lines.
    for (const c of [{ key: 'items.-2.amount', marked: 'Částka, řádek 2' }, { key: 'items.amount', marked: null }]) {
        it(`mark a value that the database refused at its line, or under the lines: ${c.key}`, async () => {
            answer('get_patient_cash_receipts', () => overview([]));
            answer('get_clinic_facilities', () => []);
            answer('save_patient_cash_receipt', () => { throw refusal('Chyba při ukládání pokladního dokladu: Hodnota v poli „Částka“ je mimo rozsah, který databáze dovolí; nic se neuložilo.',
                'valueRefused', [{ key: c.key, label: 'Částka' }]); });
            render(<Tab />);
            await replied();
            await screen.findByText('Pacient nemá žádné pokladní doklady.');
            fireEvent.click(screen.getByRole('button', { name: 'Nový doklad' }));
            fireEvent.click(screen.getByRole('button', { name: 'Přidat řádek' }));
            fireEvent.input(screen.getByLabelText('Účel, řádek 1'), { target: { value: 'Výpis' } });
            fireEvent.input(screen.getByLabelText('Částka, řádek 1'), { target: { value: '150' } });
            fireEvent.input(screen.getByLabelText('Účel, řádek 2'), { target: { value: 'Kopie' } });
            fireEvent.input(screen.getByLabelText('Částka, řádek 2'), { target: { value: '50' } });
            fireEvent.click(screen.getByRole('button', { name: 'Vystavit doklad' }));
            await screen.findByText(/mimo rozsah/, { selector: '[role="alert"]' });
            const invalid = [...document.querySelectorAll('[aria-invalid="true"]')].map((input) => input.getAttribute('aria-label'));
            expect(document.getElementById('receipt-lines-elsewhere')?.textContent).toBe('Tuto hodnotu databáze nepřijala; proč, stojí u tlačítka.');
            if (c.marked === null) return expect(invalid).toEqual([]);
            expect(invalid).toEqual([c.marked]);
            await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText(c.marked)));
        });
    }

    it('refuse an amount beyond the total and a payer longer than the receipt keeps, before the save', async () => {
        answer('get_patient_cash_receipts', () => overview([]));
        answer('get_clinic_facilities', () => []);
        render(<Tab />);
        await replied();
        await screen.findByText('Pacient nemá žádné pokladní doklady.');
        fireEvent.click(screen.getByRole('button', { name: 'Nový doklad' }));
        fireEvent.input(screen.getByLabelText('Účel, řádek 1'), { target: { value: 'Výpis' } });
        fireEvent.input(screen.getByLabelText('Částka, řádek 1'), { target: { value: '99999999999999999999' } });
        expect(screen.getByText(/^Celkem:/).textContent).toBe('Celkem: —');
        fireEvent.click(screen.getByRole('button', { name: 'Vystavit doklad' }));
        expect((await screen.findByRole('alert')).textContent).toBe('Řádek 1: Nejvýše 9\u00a0999\u00a0999\u00a0999,99.');
        await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('Částka, řádek 1')));

        fireEvent.input(screen.getByLabelText('Částka, řádek 1'), { target: { value: '150' } });
        fireEvent.click(screen.getByLabelText('Zaměstnavatel'));
        fireEvent.input(screen.getByLabelText('Název *'), { target: { value: 'Firma '.repeat(50) } });
        fireEvent.input(screen.getByLabelText('IČO *'), { target: { value: '12345678' } });
        fireEvent.click(screen.getByRole('button', { name: 'Vystavit doklad' }));
        const name = screen.getByLabelText('Název *');
        await waitFor(() => expect(document.activeElement).toBe(name));
        expect(name.getAttribute('aria-invalid')).toBe('true');
        expect(document.getElementById(name.getAttribute('aria-describedby')!)!.textContent).toBe('Nejvýše 255 znaků (zadáno 299).');
        expect(screen.getByLabelText('IČO *').getAttribute('aria-invalid')).toBe(null);
        expect(sent.some((call) => call.command === 'save_patient_cash_receipt')).toBe(false);
    });

    it('issue a receipt from a fee template with its amount as a number, and keep the lines on a refusal', async () => {
        answer('get_patient_cash_receipts', () => overview([]));
        answer('get_clinic_facilities', () => []);
        answer('save_patient_cash_receipt', () => { throw 'Chyba při ukládání pokladního dokladu: server neodpovídá'; });
        render(<Tab />);
        await replied();
        await screen.findByText('Pacient nemá žádné pokladní doklady.');
        fireEvent.click(screen.getByRole('button', { name: 'Nový doklad' }));
        fireEvent.change(screen.getByLabelText('Ceník'), { target: { value: '1' } });
        fireEvent.click(screen.getByRole('button', { name: 'Přidat z ceníku' }));
        fireEvent.click(screen.getByRole('button', { name: 'Vystavit doklad' }));
        expect((await screen.findByRole('alert')).textContent).toContain('server neodpovídá');
        const input = sent.find((call) => call.command === 'save_patient_cash_receipt')!.args.input as Record<string, unknown>;
        expect(input).toMatchObject({ items: [{ purpose: 'Potvrzení', amount: 100 }], receiptNumber: '2026/0008', receivedByName: 'Marie Sestra', receivedByUsername: 'sestra', workplaceId: 1 });
        expect(input.issueTime).toMatch(/^\d\d:\d\d:\d\d$/);
        expect((screen.getByLabelText('Účel, řádek 1') as HTMLInputElement).value).toBe('Potvrzení');
    });
});

describe('the receipts beside a receipt\'s form', () => {
    beforeAll(() => {
        HTMLElement.prototype.getBoundingClientRect = () => ({ width: 800, height: 600, top: 0, left: 0, right: 800, bottom: 600, x: 0, y: 0, toJSON: () => ({}) });
    });

    it('show the receipt as stored once a save is refused over another workstation\'s change, and the form still compares with the receipt it opened', async () => {
        const open = { ...receipt, fik: '', bkp: '', pkp: '', eetStatus: 'MIMO_EET' };
        answer('get_clinic_facilities', () => []);
        await refusedBesideList({
            list: 'get_patient_cash_receipts', reply: (stored) => overview([stored]), row: open, elsewhere: { issueDate: '2026-12-03', paymentMethod: 'Kartou' },
            show: () => render(<Tab />),
            open: async () => {
                fireEvent.click(await screen.findByText('2026/0007'));
                fireEvent.click(screen.getByRole('button', { name: 'Upravit' }));
            },
            field: () => screen.getByLabelText('Datum vystavení *') as HTMLInputElement, typed: '02.12.2026', save: 'Vystavit doklad', command: 'save_patient_cash_receipt',
            refusal: 'Pole „Datum vystavení“ mezitím změnila jiná stanice: nyní obsahuje „03.12.2026“.', saved: (args) => overview([{ ...open, ...(args.input as object), id: 40 }]),
            listed: () => document.getElementById('receipt-list')!, shows: '03.12.2026',
            untouched: (args) => (args.input as typeof receipt).paymentMethod, untouchedNow: 'Kartou', keptByProgram: true,
        });
        await replied('save_patient_cash_receipt');
    });

    it('send the lines with their keys beside the lines read, nothing read first, for the program to keep another workstation\'s lines', async () => {
        const open = { ...receipt, fik: '', bkp: '', pkp: '', eetStatus: 'MIMO_EET', totalAmount: 150,
            items: [{ id: 1, purpose: 'Výpis', amount: 100 }, { id: 2, purpose: 'Kopie', amount: 50 }] };
        answer('get_patient_cash_receipts', () => overview([open]));
        answer('get_clinic_facilities', () => []);
        answer('save_patient_cash_receipt', (args) => overview([{ ...open, ...(args.input as object), id: 40 }]));
        render(<Tab />);
        fireEvent.click(await screen.findByText('2026/0007'));
        fireEvent.click(screen.getByRole('button', { name: 'Upravit' }));
        fireEvent.input(screen.getByLabelText('Částka, řádek 2'), { target: { value: '60' } });
        fireEvent.click(screen.getByRole('button', { name: 'Přidat řádek' }));
        fireEvent.input(screen.getByLabelText('Účel, řádek 3'), { target: { value: 'Poplatek' } });
        fireEvent.input(screen.getByLabelText('Částka, řádek 3'), { target: { value: '90' } });
        await replied();
        const pressed = sent.length;
        fireEvent.click(screen.getByRole('button', { name: 'Vystavit doklad' }));
        expect(await screen.findByText('Doklad 2026/0007 uložen.')).toBeTruthy();
        expect(sent.slice(pressed).map((call) => call.command)).toEqual(['save_patient_cash_receipt']);
        const { input, read } = sent[pressed]!.args as { input: typeof open; read: typeof open };
        expect(input.items).toEqual([{ id: 1, purpose: 'Výpis', amount: 100 }, { id: 2, purpose: 'Kopie', amount: 60 }, { purpose: 'Poplatek', amount: 90 }]);
        expect(read.items).toEqual(open.items);
        await replied();
    });

    // The program names a stored line of the receipt by its key, and a line added to it by its place among those added.
    for (const c of [{ key: 'items.2.amount', marked: 'Částka, řádek 2' }, { key: 'items.-1.amount', marked: 'Částka, řádek 3' }]) {
        it(`mark an amount that the database refused at its line of a stored receipt: ${c.key}`, async () => {
            const open = { ...receipt, fik: '', bkp: '', pkp: '', eetStatus: 'MIMO_EET', totalAmount: 150,
                items: [{ id: 1, purpose: 'Výpis', amount: 100 }, { id: 2, purpose: 'Kopie', amount: 50 }] };
            answer('get_patient_cash_receipts', () => overview([open]));
            answer('get_clinic_facilities', () => []);
            answer('save_patient_cash_receipt', () => { throw refusal('Chyba při aktualizaci pokladního dokladu: Hodnota v poli „Částka“ je mimo rozsah, který databáze dovolí; nic se neuložilo.',
                'valueRefused', [{ key: c.key, label: 'Částka' }]); });
            render(<Tab />);
            fireEvent.click(await screen.findByText('2026/0007'));
            fireEvent.click(screen.getByRole('button', { name: 'Upravit' }));
            fireEvent.click(screen.getByRole('button', { name: 'Přidat řádek' }));
            fireEvent.input(screen.getByLabelText('Účel, řádek 3'), { target: { value: 'Poplatek' } });
            fireEvent.input(screen.getByLabelText('Částka, řádek 3'), { target: { value: '90' } });
            await replied();
            fireEvent.click(screen.getByRole('button', { name: 'Vystavit doklad' }));
            await screen.findByText(/mimo rozsah/, { selector: '[role="alert"]' });
            const invalid = [...document.querySelectorAll('[aria-invalid="true"]')].map((input) => input.getAttribute('aria-label'));
            expect(invalid).toEqual([c.marked]);
            await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText(c.marked)));
        });
    }
});

describe('a receipt opened while another one\'s save is on its way', () => {
    beforeAll(() => {
        HTMLElement.prototype.getBoundingClientRect = () => ({ width: 800, height: 600, top: 0, left: 0, right: 800, bottom: 600, x: 0, y: 0, toJSON: () => ({}) });
    });

    it('keeps its own form and what was typed in it when the save answers, and the saved receipt is neither chosen nor printed', async () => {
        const open = (id: number, purpose: string) => ({ ...receipt, id, receiptNumber: `2026/000${id}`, purposeSummary: purpose, items: [{ purpose, amount: 100 }],
            fik: '', bkp: '', pkp: '', eetStatus: 'MIMO_EET' });
        const rows = [open(1, 'Potvrzení'), open(2, 'Výpis')];
        answer('get_patient_cash_receipts', () => overview(rows));
        answer('get_clinic_facilities', () => []);
        let release = () => {};
        const held = new Promise<void>((done) => { release = done; });
        answer('save_patient_cash_receipt', async () => { await held; return overview(rows); });
        render(<Tab />);
        await replied();
        const edit = async (number: string) => {
            fireEvent.click(await screen.findByText(number));
            fireEvent.click(await screen.findByRole('button', { name: 'Upravit' }));
        };
        await edit('2026/0001');
        fireEvent.input(screen.getByLabelText('Částka, řádek 1'), { target: { value: '120' } });
        fireEvent.click(screen.getByRole('button', { name: 'Vystavit doklad' }));
        await waitFor(() => expect(sent.some((call) => call.command === 'save_patient_cash_receipt')).toBe(true));
        // The other receipt opened over the form whose save runs: its typing is let go on a yes.
        await edit('2026/0002');
        const asked = await screen.findByRole('dialog');
        fireEvent.click(within(asked).getAllByRole('button')[0]!);
        await waitFor(() => expect(screen.getByRole('complementary', { name: 'Upravit doklad 2026/0002' })).toBeTruthy());
        fireEvent.input(screen.getByLabelText('Částka, řádek 1'), { target: { value: '250' } });
        release();
        await replied();
        expect((screen.getByLabelText('Účel, řádek 1') as HTMLInputElement).value).toBe('Výpis');
        expect((screen.getByLabelText('Částka, řádek 1') as HTMLInputElement).value).toBe('250');
        expect(screen.queryByRole('dialog', { name: /Pokladní doklad/ })).toBeNull();
        expect(document.getElementById('receipt-detail')?.textContent).toContain('Výpis');
    });
});
