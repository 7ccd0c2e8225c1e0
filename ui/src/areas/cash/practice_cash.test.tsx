import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { beforeAll, describe, expect, it } from 'vitest';
import { answer, replied, sent, refusal } from '../../../test/program';
import { refusedBesideList, type ListBesideForm } from '../../../test/refused_list';
import { SessionContext, type Session } from '../../session/session';
import { QuestionBox } from '../../common/question';
import { isoDate, showDate, today } from '../../common/dates';
import { filterReceipts, sumsByPeriod, type Receipt } from './cash_sums';
import { eetGaps, Facilities } from './facilities';
import { PracticeCash } from './practice_cash';
import { FeeTemplates } from './fee_templates';
import { ReceiptOverview } from './receipt_overview';

const session = { username: 'sestra', fullName: 'Marie Sestra', userId: 2, role: 'Sestra', workplaceId: 1, availableWorkplaces: [{ id: 1, name: 'Ordinace' }], prava: '' } as unknown as Session;
const within = (children: preact.ComponentChildren) => <SessionContext.Provider value={session}><QuestionBox />{children}</SessionContext.Provider>;
const lastSent = (command: string) => [...sent].reverse().find((call) => call.command === command)?.args;
const none = () => {};

beforeAll(() => {
    HTMLElement.prototype.getBoundingClientRect = () => ({ width: 800, height: 600, top: 0, left: 0, right: 800, bottom: 600, x: 0, y: 0, toJSON: () => ({}) });
});

const receipt = (id: number, date: string, amount: number, more: Partial<Receipt> = {}): Receipt => ({
    id, receiptNumber: `2026-1-000${id}`, patientId: 7, patientName: 'Nováková Jana', patientBirthNumber: '8555011234', workplaceId: 1, workplaceIco: '12345678',
    workplaceName: 'Ordinace', issueDate: date, issueTime: '09:15:00', totalAmount: amount, purposeSummary: 'Potvrzení', items: [{ purpose: 'Potvrzení', amount, id: 1 }],
    paymentMethod: 'Hotově', receivedByName: 'Marie Sestra', receivedByUsername: 'sestra', isCancelled: false, cancelledReceiptId: null, dicPoplatnika: '', idProvozovny: '',
    idPokladny: '', fik: '', bkp: '', pkp: '', eetStatus: 'MIMO_EET', eetSentAt: '', payerType: 'PATIENT', payerIco: '', payerDic: '', payerName: '', payerStreet: '',
    payerZip: '', payerCity: '', ...more,
});

describe('the receipts of a period', () => {
    const rows = [receipt(1, '2026-12-01', 100), receipt(2, '2026-12-01', 50.5, { paymentMethod: 'Platební kartou' }), receipt(3, '2026-12-02', 30, { isCancelled: true }),
        receipt(4, '2026-12-03', 200, { bkp: 'B-4', eetStatus: 'OFFLINE_BKP' })];
    it('filter by day and state, and sum by day and payment without cancellations', () => {
        expect(filterReceipts(rows, { from: '2026-12-01', to: '2026-12-02', workplaceId: 0, state: '' }).map((row) => row.id)).toEqual([1, 2, 3]);
        expect(filterReceipts(rows, { from: '', to: '', workplaceId: 0, state: 'pending' }).map((row) => row.id)).toEqual([4]);
        expect(sumsByPeriod(rows)).toEqual({ labels: ['1.12.', '3.12.'], byMethod: { Hotově: [100, 200], 'Platební kartou': [50.5, 0], 'QR platba': [0, 0] }, total: 350.5 });
    });

    it('resend the ticked waiting receipt, show the outcome and the test mode, and rebuild the table from the reply', async () => {
        const waiting = receipt(4, '2026-12-03', 200, { bkp: 'B-4', eetStatus: 'OFFLINE_BKP' });
        const overview = (list: Receipt[], pending: number) => ({ receipts: [], allReceipts: list, feeTemplates: [], nextReceiptNumber: '', nextReceiptNumbersByWorkplace: {}, pendingEetCount: pending });
        answer('get_patient_cash_receipts', () => overview([waiting, receipt(5, '2026-12-03', 10)], 1));
        answer('get_clinic_facilities', () => [{ id: 1, name: 'Ordinace', ico: '12345678', eetEnabled: true, eetMode: 'PLAYGROUND' }]);
        answer('resend_pending_eet_cash_receipts', () => ({ attemptedCount: 1, sentCount: 1, remainingOfflineCount: 0, lastError: '',
            message: 'Úspěšně doodeslán 1 pokladní doklad na Finanční správu (přidělen FIK).',
            bundle: overview([{ ...waiting, fik: 'F-4', eetStatus: 'ODESLANO', eetSentAt: '03.12.2026 10:00:00' }], 0) }));
        render(within(<ReceiptOverview readOnly={false} openPatient={none} />));
        await replied();
        expect(await screen.findByText('Čeká na EET: 1')).toBeTruthy();
        fireEvent.input(screen.getByLabelText('Od'), { target: { value: '3.12.2026' } });
        fireEvent.input(screen.getByLabelText('Do'), { target: { value: '3.12.2026' } });
        expect(await screen.findByText(/testovacím režimu EET/)).toBeTruthy();
        fireEvent.click(await screen.findByLabelText('Doodeslat 2026-1-0004'));
        fireEvent.click(screen.getByRole('button', { name: 'Doodeslat označené (1)' }));
        expect((await screen.findByRole('dialog')).textContent).toContain('testovací server');
        fireEvent.click(screen.getByRole('button', { name: 'Doodeslat' }));
        expect(await screen.findByText(/Úspěšně doodeslán 1 pokladní doklad/)).toBeTruthy();
        expect(lastSent('resend_pending_eet_cash_receipts')!.input).toEqual({ receiptIds: [4], workplaceIco: null, patientId: 0 });
        expect(screen.getByText('FIK F-4')).toBeTruthy();
        expect(screen.queryByText('Čeká na EET: 1')).toBeNull();
    });
});

describe('the cash overview', () => {
    it('opens on the current month, keeps the period changeable, and shows the waiting receipts that it counts', async () => {
        const day = today();
        const month = day.slice(0, 8);
        const before = isoDate(new Date(Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 2, 15));
        const overview = { receipts: [], feeTemplates: [], nextReceiptNumber: '', nextReceiptNumbersByWorkplace: {}, pendingEetCount: 1, eetNotice: '',
            allReceipts: [receipt(1, `${month}01`, 100), receipt(2, day, 50), receipt(3, before, 30, { bkp: '', eetStatus: 'OFFLINE_BKP' })] };
        answer('get_patient_cash_receipts', () => overview);
        answer('get_clinic_facilities', () => []);
        render(within(<ReceiptOverview readOnly={false} openPatient={none} />));
        await replied();
        expect((await screen.findByText(/^2 doklady · 150,00/)).id).toBe('receipts-count');
        expect((screen.getByLabelText('Od') as HTMLInputElement).value).toBe(showDate(`${month}01`));
        expect(screen.queryByText('2026-1-0003')).toBeNull();
        expect(screen.getByText('Čeká na EET: 1')).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: 'Zobrazit čekající' }));
        expect(await screen.findByText('2026-1-0003')).toBeTruthy();
        expect(screen.getByText('nepodepsáno, čeká na odeslání')).toBeTruthy();
        expect(screen.getByText(/^1 doklad · /)).toBeTruthy();
        expect((screen.getByLabelText('Od') as HTMLInputElement).value).toBe('');
        expect((screen.getByLabelText('Stav') as HTMLSelectElement).value).toBe('pending');
        fireEvent.input(screen.getByLabelText('Od'), { target: { value: showDate(before) } });
        fireEvent.change(screen.getByLabelText('Stav'), { target: { value: '' } });
        expect(await screen.findByText(/^3 doklady · /)).toBeTruthy();
    });
});

describe('the price list', () => {
    it('refuses a fee equal to another in name and amount, and sends the amount as a number', async () => {
        answer('get_patient_cash_receipts', () => ({ feeTemplates: [{ id: 1, purpose: 'Potvrzení', amount: 100, sortOrder: 1 }] }));
        answer('save_cash_fee_template', (args) => [{ id: 1, purpose: 'Potvrzení', amount: 100, sortOrder: 1 }, { id: 2, ...(args.input as object) }]);
        render(within(<FeeTemplates readOnly={false} openPatient={none} />));
        await replied();
        await screen.findByText('Potvrzení');
        fireEvent.click(screen.getByRole('button', { name: 'Nový poplatek' }));
        fireEvent.input(screen.getByLabelText('Účel platby *'), { target: { value: ' potvrzení ' } });
        fireEvent.input(screen.getByLabelText('Částka (Kč) *'), { target: { value: '100,00' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit poplatek' }));
        expect(await screen.findByText('Stejný poplatek se stejnou částkou už v ceníku je.')).toBeTruthy();
        fireEvent.input(screen.getByLabelText('Částka (Kč) *'), { target: { value: '1 150,5' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit poplatek' }));
        await waitFor(() => expect(lastSent('save_cash_fee_template')).toBeTruthy());
        expect(lastSent('save_cash_fee_template')!.input).toEqual({ id: null, purpose: 'potvrzení', amount: 1150.5, sortOrder: 2 });
        await replied('save_cash_fee_template');
    });

    it('moves a fee against its neighbour as stored, and takes the first half back where another station moved the fee meanwhile', async () => {
        const fee = (id: number, purpose: string, sortOrder: number) => ({ id, purpose, amount: 100, sortOrder });
        // Another station has moved B below C since this list was read.
        let stored = [fee(1, 'A', 1), fee(3, 'C', 2), fee(2, 'B', 3)];
        answer('get_patient_cash_receipts', () => ({ feeTemplates: stored }));
        render(within(<FeeTemplates readOnly={false} openPatient={none} />));
        await replied();
        await screen.findByText('C');
        const saves: { input: { id: number; sortOrder: number }; read: { sortOrder: number } }[] = [];
        answer('save_cash_fee_template', (args) => {
            const { input, read } = args as (typeof saves)[number];
            saves.push({ input, read });
            const now = stored.find((row) => row.id === input.id)!;
            if (now.sortOrder !== read.sortOrder && now.sortOrder !== input.sortOrder)
                throw refusal(`Pole „Pořadí“ mezitím změnila jiná stanice: nyní obsahuje „${now.sortOrder}“. Nic nebylo uloženo.`, 'changedElsewhere');
            stored = stored.map((row) => (row.id === input.id ? { ...row, sortOrder: input.sortOrder } : row));
            return stored;
        });
        // B goes above its neighbour as stored now, C, not above A.
        fireEvent.click(screen.getByRole('button', { name: 'Posunout B výš' }));
        await waitFor(() => expect(saves).toHaveLength(2));
        await replied('save_cash_fee_template');
        expect(saves.map((save) => [save.input.id, save.input.sortOrder, save.read.sortOrder])).toEqual([[3, 3, 2], [2, 2, 3]]);
        expect(stored.map((row) => row.sortOrder)).toEqual([1, 3, 2]);

        // Between the read and the second half, another station moves B again: the first half is taken back.
        stored = [fee(1, 'A', 1), fee(2, 'B', 2), fee(3, 'C', 3)];
        const first = fee(1, 'A', 1);
        answer('get_patient_cash_receipts', () => {
            const listed = stored;
            if (saves.length === 2) stored = stored.map((row) => (row.id === 2 ? { ...row, sortOrder: 5 } : row));
            return { feeTemplates: listed };
        });
        fireEvent.click(screen.getByRole('button', { name: 'Posunout B výš' }));
        expect(await screen.findByText(/Pořadí ceníku mezitím změnila jiná stanice; nic nebylo posunuto/)).toBeTruthy();
        expect(saves.slice(2).map((save) => [save.input.id, save.input.sortOrder, save.read.sortOrder])).toEqual([[1, 2, 1], [2, 1, 2], [1, 1, 2]]);
        expect(stored.find((row) => row.id === 1)).toEqual(first);
        await replied('get_patient_cash_receipts');
    });

    it('sends what it read of a changed fee, and marks the amount that another station changed meanwhile', async () => {
        const fee = { id: 1, purpose: 'Potvrzení', amount: 100, sortOrder: 1 };
        answer('get_patient_cash_receipts', () => ({ feeTemplates: [fee] }));
        render(within(<FeeTemplates readOnly={false} openPatient={none} />));
        await replied();
        fireEvent.dblClick(await screen.findByText('Potvrzení'));
        const amount = await screen.findByLabelText('Částka (Kč) *') as HTMLInputElement;
        fireEvent.input(amount, { target: { value: '150' } });
        answer('get_patient_cash_receipts', () => ({ feeTemplates: [{ ...fee, amount: 120 }] }));
        answer('save_cash_fee_template', () => { throw refusal('Pole „Částka (Kč)“ mezitím změnila jiná stanice: nyní obsahuje „120“. Nic nebylo uloženo.', 'changedElsewhere',
            [{ key: 'amount', label: 'Částka (Kč)', stored: '120', changedHere: true, read: 120 }]); });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit poplatek' }));
        await waitFor(() => expect(document.getElementById(`${amount.id}-note`)?.textContent).toBe('Jiná stanice sem mezitím uložila „120“.'));
        expect(lastSent('save_cash_fee_template')).toEqual({ input: { id: 1, purpose: 'Potvrzení', amount: 150, sortOrder: 1 }, read: { id: 1, purpose: 'Potvrzení', amount: 100, sortOrder: 1 } });
        expect(amount.value).toBe('150');
        await replied('get_patient_cash_receipts');
    });
});

const facility = {
    id: 1, icz: '12345678', icp: '12345001', pcz: '001', ico: '11223344', specialtyCode: '001', specialtyPrescription: '001', name: 'Ordinace', facilityType: 'Ambulance',
    variableSymbol: '', stampText: '', includeInCapitation: true, eetEnabled: true, eetMode: 'PLAYGROUND', eetDicPoplatnika: '', eetIdProvozovny: '11', eetIdPokladny: 'PRAC-1',
    eetCertName: '', eetCertPresent: false, eetCertBase64: '', eetCertPassword: '', eetCertPasswordSet: false, accountingHeader: 'MUDr. Lékař s.r.o.',
};

describe('a workplace\'s EET', () => {
    it('opens the workplace that another screen sent the person to', async () => {
        answer('get_clinic_facilities', () => [facility, { ...facility, id: 2, name: 'Odloučené pracoviště', icp: '12345002' }]);
        render(within(<PracticeCash readOnly={false} openPatient={none} item="facility:2" />));
        await replied();
        expect((await screen.findByRole('tab', { name: 'Pracoviště a EET' })).getAttribute('aria-selected')).toBe('true');
        await waitFor(() => expect(document.getElementById('facility-panel')?.textContent).toContain('Odloučené pracoviště'));
    });

    it('warns before EET is saved on without what registering needs, and saves only when told so', async () => {
        answer('get_clinic_facilities', () => [{ ...facility, eetDicPoplatnika: 'CZ00000019' }]);
        answer('save_clinic_facility', () => null);
        render(within(<Facilities readOnly={false} openPatient={none} />));
        await replied();
        fireEvent.click(await screen.findByText('Ordinace'));
        const warning = 'EET je zapnuté, ale chybí certifikát pokladny a heslo certifikátu: dokud je pracoviště nemá, žádná tržba se v EET nezaeviduje a doklady se vystavují mimo EET.';
        expect(document.getElementById('facility-eet-gaps')!.textContent).toBe(warning);
        fireEvent.input(screen.getByLabelText('DIČ poplatníka'), { target: { value: '' } });
        expect(document.getElementById('facility-eet-gaps')!.textContent).toContain('chybí certifikát pokladny, heslo certifikátu a DIČ poplatníka:');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit pracoviště' }));
        expect((await screen.findByRole('dialog')).textContent).toContain('žádná tržba se v EET nezaeviduje');
        fireEvent.click(screen.getByRole('button', { name: 'Zpět' }));
        await waitFor(() => expect((screen.getByRole('button', { name: 'Uložit pracoviště' }) as HTMLButtonElement).disabled).toBe(false));
        expect(lastSent('save_clinic_facility')).toBeUndefined();
        fireEvent.click(screen.getByRole('button', { name: 'Uložit pracoviště' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Přesto uložit' }));
        await waitFor(() => expect(lastSent('save_clinic_facility')).toBeTruthy());
        expect(lastSent('save_clinic_facility')!.item).toMatchObject({ eetEnabled: true, eetCertBase64: '' });
        // The DIČ as the form opened goes beside it, for the program to compare with the stored workplace.
        expect(lastSent('save_clinic_facility')!.read).toMatchObject({ eetDicPoplatnika: 'CZ00000019' });
        // Switched off, or complete, there is nothing to warn of.
        fireEvent.click(screen.getByLabelText('Evidovat tržby v EET'));
        expect(document.getElementById('facility-eet-gaps')).toBeNull();
        expect(eetGaps({ enabled: true, certificate: true, password: true, dic: 'CZ00000019' })).toEqual([]);
        await replied('save_clinic_facility', 'get_clinic_facilities');
    });

    it('takes the test certificate, checks it, says which workplaces share the settings, and sends the whole record', async () => {
        answer('get_clinic_facilities', () => [facility, { ...facility, id: 2, name: 'Odloučené pracoviště', icp: '12345002' }]);
        answer('generate_facility_eet_playground_certificate', () => ({ dicPoplatnika: 'CZ00000019', certName: 'CA_EET-Playground-CZ00000019.p12', certBase64: 'TUlJ',
            certPassword: 'zwxq7350', subject: '', validFrom: '13.05.2026', validTo: '14.05.2027',
            message: 'Předvyplněn oficiální testovací certifikát … Nezapomeňte kliknout na Uložit pracoviště.' }));
        answer('verify_facility_eet_certificate', () => ({ present: true, fileName: '', passwordSet: true, valid: true, expired: false, subject: 'C=CZ, CN=CZ00000019',
            issuer: 'EET CA', validFrom: '13.05.2026', validTo: '14.05.2027', thumbprint: '', statusMessage: 'Certifikát je platný (13.05.2026 – 14.05.2027) a heslo souhlasí.' }));
        answer('save_clinic_facility', () => null);
        render(within(<Facilities readOnly={false} openPatient={none} />));
        await replied();
        fireEvent.click(await screen.findByText('Ordinace'));
        expect(screen.getByText('PLAYGROUND – testovací prostředí')).toBeTruthy();
        expect(screen.getByText('2 Odloučené pracoviště')).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: 'Testovací certifikát' }));
        expect(await screen.findByText(/Nezapomeňte kliknout na Uložit pracoviště/)).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: 'Ověřit certifikát' }));
        expect(await screen.findByText(/heslo souhlasí/)).toBeTruthy();
        expect(lastSent('verify_facility_eet_certificate')).toEqual({ facilityId: 1, certBase64: 'TUlJ', certPassword: 'zwxq7350', certName: 'CA_EET-Playground-CZ00000019.p12' });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit pracoviště' }));
        expect((await screen.findByRole('dialog')).textContent).toContain('IČO 11223344: Odloučené pracoviště');
        fireEvent.click(screen.getByRole('dialog').querySelector('#question-yes')!);
        await waitFor(() => expect(lastSent('save_clinic_facility')).toBeTruthy());
        const item = lastSent('save_clinic_facility')!.item as Record<string, unknown>;
        expect(item).toMatchObject({ id: 1, eetDicPoplatnika: 'CZ00000019', eetMode: 'PLAYGROUND', eetCertBase64: 'TUlJ', eetCertPassword: 'zwxq7350', includeInCapitation: true });
        expect(Object.keys(item).sort()).toEqual(Object.keys(facility).sort());
        await replied('save_clinic_facility', 'get_clinic_facilities');
    });
});

describe('a list beside a form, once a save is refused over another workstation\'s change', () => {
    const input = (label: string) => () => screen.getByLabelText(label) as HTMLInputElement;
    const fee = { id: 1, purpose: 'Potvrzení', amount: 100, sortOrder: 1 };
    const quiet = { ...facility, eetEnabled: false };
    it.each<[string, ListBesideForm]>([
        ['the fees', {
            list: 'get_patient_cash_receipts', reply: (stored) => ({ feeTemplates: [stored] }), row: fee, elsewhere: { amount: 120, purpose: 'Potvrzení o zdravotním stavu' },
            show: () => render(within(<FeeTemplates readOnly={false} openPatient={none} />)),
            open: async () => fireEvent.dblClick(await screen.findByText('Potvrzení')), field: input('Částka (Kč) *'), typed: '150', save: 'Uložit poplatek',
            command: 'save_cash_fee_template', refusal: 'Pole „Částka (Kč)“ mezitím změnila jiná stanice: nyní obsahuje „120“. Nic nebylo uloženo.',
            saved: (args) => [args.input], listed: () => document.getElementById('fee-list')!, shows: 'Potvrzení o zdravotním stavu',
            untouched: (args) => (args.input as typeof fee).purpose, untouchedNow: 'Potvrzení o zdravotním stavu', keptByProgram: true,
        }],
        ['the workplaces', {
            list: 'get_clinic_facilities', reply: (stored) => [stored], row: quiet, elsewhere: { name: 'Ordinace Brno', icz: '87654321' },
            show: () => { answer('get_clinic_facility_certificate', () => null); render(within(<Facilities readOnly={false} openPatient={none} />)); },
            open: async () => fireEvent.click(await screen.findByText('Ordinace')), field: input('Název *'), typed: 'Ordinace Praha', save: 'Uložit pracoviště',
            command: 'save_clinic_facility', refusal: 'Pole „Název“ mezitím změnila jiná stanice: nyní obsahuje „Ordinace Brno“.',
            saved: () => null, listed: () => document.getElementById('facility-list')!, shows: '87654321',
            untouched: (args) => (args.item as typeof facility).icz, untouchedNow: '87654321', keptByProgram: true,
        }],
    ])('%s: the list shows the row as stored, and the form still compares with the row it opened', async (_, screenCase) => {
        await refusedBesideList(screenCase);
        await replied('save_cash_fee_template', 'save_clinic_facility', 'get_clinic_facilities');
    });
});
