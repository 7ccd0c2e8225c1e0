import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import type { ComponentChildren } from 'preact';
import { beforeEach, describe, expect, it } from 'vitest';
import { SessionContext, type Session } from '../../session/session';
import { QuestionBox } from '../../common/question';
import { answer, replied, sent, refusal } from '../../../test/program';
import { BatchDetailScreen } from './batch_detail';
import { BatchForm } from './batch_form';
import { BatchList } from './batch_list';
import { BatchStatusForm } from './batch_status';
import type { Batch, BatchDetail } from './billing_values';
import { MonthEnd } from './month_end';
import { listenAreaOpen } from '../../common/app_events';
import { offered, withPageStyle } from '../../../test/offered';

const session = {
    userId: 3, username: 'sestra', fullName: 'Jana Sestrová', role: 'user', workplaceId: 1, workplaceName: 'Ambulance', icz: '12345001',
    icp: '12345678', specialtyCode: '001', department: '', defaultCardType: '', horniZalozka: '', dolniZalozka: '', rychlaSestava: '', prava: '',
    mustChangePassword: false,
    availableWorkplaces: [
        { id: 1, icz: '12345001', icp: '12345678', specialtyCode: '001', name: 'Ambulance', stampLabel: '', isDefault: true },
        { id: 2, icz: '77777001', icp: '77777777', specialtyCode: '001', name: 'Pobočka Sever', stampLabel: '', isDefault: false },
    ],
} as Session;

const batch: Batch = {
    id: 7, legacyId: '', invoiceId: null, invoiceNumber: null, facilityCode: '1', insuranceCode: '111', insuranceName: 'VZP', sentenceType: 'A',
    batchCharacter: 'P', batchType: '98', icz: '77777001', branchCode: '7700', year: 2026, month: 11, batchNumber: 12, documentCount: 1,
    totalPoints: 150, totalAmountKc: '153.00', insuranceKind: '1', vzpDrVersion: '6.2.48', periodFrom: '01.11.2026', periodTo: '30.11.2026',
    pointValue: '1.0200', paidAmountKc: '0.00', paidDate: '', submittedInfo: 'Předáno 3.12.', notes: 'Jednodenní péče', excludeFromInvoicing: false,
};

const insurers = [{ code: '111', name: 'VZP', contractIcz: '11100001' }, { code: '201', name: 'VoZP', contractIcz: '20100001' }];

function withSession(children: ComponentChildren) {
    return <SessionContext.Provider value={session}>{children}<QuestionBox /></SessionContext.Provider>;
}
const field = (name: string) => document.querySelector<HTMLInputElement>(`[name="${name}"]`)!;
const type = (name: string, value: string) => fireEvent.input(field(name), { target: { value } });
const calls = (command: string) => sent.filter((call) => call.command === command);
async function confirm(pattern: RegExp) {
    await waitFor(() => expect(document.getElementById('question-text')?.textContent).toMatch(pattern));
    fireEvent.click(document.getElementById('question-yes')!);
}

describe('the batch status', () => {
    // The batch as stored when the form saves.
    beforeEach(() => answer('get_billing_batch_detail', () => ({ batch, documents: [], kdavkaExportText: '' })));

    it('sends the payment, hand-over and notes with what the screen read, and the point value only when it changed', async () => {
        answer('update_billing_batch_status', () => null);
        let saved = 0;
        render(withSession(<BatchStatusForm batch={batch} warning="" onSaved={() => saved++} />));
        await replied();
        type('paidAmountKc', '1 530,50');
        type('paidDate', '15.1.2027');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit stav' }));
        await waitFor(() => expect(saved).toBe(1));
        // The program keeps what another workstation stored meanwhile in what the person left as read: nothing is read
        // before the save.
        expect(calls('update_billing_batch_status')[0]!.args).toEqual({
            input: { batchId: 7, paidAmountKc: '1530.50', paidDate: '2027-01-15', submittedInfo: 'Předáno 3.12.', notes: 'Jednodenní péče', vzpDrVersion: '6.2.48' },
            read: { batchId: 7, paidAmountKc: '0.00', paidDate: '', submittedInfo: 'Předáno 3.12.', notes: 'Jednodenní péče', vzpDrVersion: '6.2.48',
                pointValue: '1.0200', icz: '77777001' },
        });
        expect(calls('get_billing_batch_detail')).toHaveLength(0);
    });

    it('asks before a new point value re-prices the batch, and keeps the day-care word in the notes', async () => {
        answer('update_billing_batch_status', () => null);
        render(withSession(<BatchStatusForm batch={batch} warning="" onSaved={() => {}} />));
        await replied();
        type('notes', 'Péče listopad');
        type('paidDate', '31.2.2027');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit stav' }));
        expect(await screen.findByText(/musí obsahovat „Jednodenní“/)).toBeTruthy();
        expect(screen.getByText('Datum 31.2.2027 v kalendáři neexistuje.')).toBeTruthy();
        type('notes', 'Jednodenní péče listopad');
        type('paidDate', '');
        type('pointValue', '1,15');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit stav' }));
        await confirm(/z 1,02 na 1,15\? Celá dávka se přecení/);
        await waitFor(() => expect(calls('update_billing_batch_status')).toHaveLength(1));
        expect(calls('update_billing_batch_status')[0]!.args.input).toMatchObject({ pointValue: '1.15', paidDate: '', notes: 'Jednodenní péče listopad' });
        await replied('update_billing_batch_status');
    });
});

describe('the batch status refused over another workstation\'s change', () => {
    it('shows the batch as read again in each field left alone, keeps and marks what was typed, and saving again overwrites only that', async () => {
        // Another workstation recorded the payment and changed the notes; here the notes were typed.
        const elsewhere = { ...batch, paidAmountKc: '150.00', paidDate: '2027-01-10', notes: 'Jednodenní péče, doplněno' };
        answer('update_billing_batch_status', () => {
            throw refusal('Pole „Poznámka“ mezitím změnila jiná stanice: nyní obsahuje „Jednodenní péče, doplněno“.', 'changedElsewhere',
                [{ key: 'notes', label: 'Poznámka', stored: 'Jednodenní péče, doplněno', changedHere: true, read: 'Jednodenní péče, doplněno' }]);
        });
        const shown = (given: Batch) => withSession(<BatchStatusForm batch={given} warning="" onSaved={() => {}} />);
        const { rerender } = render(shown(batch));
        type('notes', 'Jednodenní péče listopad');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit stav' }));
        await waitFor(() => expect(document.getElementById(`${field('notes').id}-note`)?.textContent).toBe('Jiná stanice sem mezitím uložila „Jednodenní péče, doplněno“.'));
        // The detail beside reads the batch again: the payment left alone shows as stored, the notes typed stay, marked.
        rerender(shown(elsewhere));
        await waitFor(() => expect(field('paidAmountKc').value).toBe('150'));
        expect(field('notes').value).toBe('Jednodenní péče listopad');
        expect(document.getElementById(`${field('notes').id}-note`)?.textContent).toBe('Jiná stanice sem mezitím uložila „Jednodenní péče, doplněno“.');
        answer('update_billing_batch_status', () => null);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit stav' }));
        await waitFor(() => expect(calls('update_billing_batch_status')).toHaveLength(2));
        const again = calls('update_billing_batch_status')[1]!.args as { input: Record<string, unknown>; read: Record<string, unknown> };
        // The payment as its field shows it, the same number as read: the program keeps what is stored there.
        expect(again.input).toMatchObject({ paidAmountKc: '150', paidDate: '2027-01-10', notes: 'Jednodenní péče listopad' });
        expect(again.read).toMatchObject({ paidAmountKc: '150.00', paidDate: '2027-01-10', notes: 'Jednodenní péče, doplněno' });
        await replied('update_billing_batch_status');
    });
});

describe('the batch status saved again before the batch is read again', () => {
    it('compares with what the refusal says is stored, so that saving again overwrites it', async () => {
        answer('update_billing_batch_status', () => {
            throw refusal('Pole „Poznámka“ mezitím změnila jiná stanice: nyní obsahuje „Jednodenní péče, doplněno“.', 'changedElsewhere',
                [{ key: 'notes', label: 'Poznámka', stored: 'Jednodenní péče, doplněno', changedHere: true, read: 'Jednodenní péče, doplněno' }]);
        });
        render(withSession(<BatchStatusForm batch={batch} warning="" onSaved={() => {}} />));
        type('notes', 'Jednodenní péče listopad');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit stav' }));
        await waitFor(() => expect(document.getElementById(`${field('notes').id}-note`)?.textContent).toBe('Jiná stanice sem mezitím uložila „Jednodenní péče, doplněno“.'));
        answer('update_billing_batch_status', () => null);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit stav' }));
        await waitFor(() => expect(calls('update_billing_batch_status')).toHaveLength(2));
        const again = calls('update_billing_batch_status')[1]!.args as { input: Record<string, unknown>; read: Record<string, unknown> };
        expect(again.input).toMatchObject({ notes: 'Jednodenní péče listopad' });
        expect(again.read).toMatchObject({ notes: 'Jednodenní péče, doplněno', paidAmountKc: batch.paidAmountKc });
        await replied('update_billing_batch_status');
    });
});

describe('the month\'s end', () => {
    it('preselects the saved choices, confirms the run and links every batch made', async () => {
        answer('get_insurance_companies', () => insurers);
        answer('get_user_billing_batch_prefs', () => ({ username: 'sestra', insurerCodes: ['111', '201'], batchTypes: ['98', '90'], insuranceKinds: ['1'],
            workplaceIds: [1, 99], vzpDrVersion: '6.2.48' }));
        answer('generate_bulk_billing_batches', () => ({ createdBatches: [batch, { ...batch, id: 8, insuranceCode: '201', batchNumber: 13 }],
            checkedCombinations: 4, skippedEmptyCombinations: 2, summaryMessage: 'Založeno 2 dávek, 2 prázdné kombinace přeskočeny.' }));
        const opened: number[] = [];
        render(withSession(<MonthEnd onCreated={() => {}} onOpen={(id) => opened.push(id)} />));
        await replied();
        await waitFor(() => expect(field('vzpDrVersion').value).toBe('6.2.48'));
        expect(screen.getByText(/péče s IČZ žadatele půjde do dávky 90/)).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: 'Založit dávky…' }));
        await confirm(/pro pojišťovny 111, 201, typy 98, 90 a druhy pojištění 1\?.*rozdělí mezi dávky 98 a 90/);
        expect(await screen.findByText('Založeno 2 dávek, 2 prázdné kombinace přeskočeny.')).toBeTruthy();
        const input = calls('generate_bulk_billing_batches')[0]!.args.input as Record<string, unknown>;
        // The stored workplace that is no longer one of the practice's is not sent; the version unchanged is not sent.
        expect(input).toMatchObject({ username: 'sestra', insurerCodes: ['111', '201'], batchTypes: ['98', '90'], insuranceKinds: ['1'], workplaceIds: [1], batchCharacter: 'P' });
        expect(input).not.toHaveProperty('vzpDrVersion');
        fireEvent.click(screen.getByRole('button', { name: '#13 (ZP 201, typ P98-JP, DDPP 1, 1 dokl.)' }));
        expect(opened).toEqual([8]);
    });

    it('warns that a changed version is the whole system\'s, and sends it then', async () => {
        answer('get_insurance_companies', () => insurers);
        answer('get_user_billing_batch_prefs', () => ({ username: 'sestra', insurerCodes: ['111'], batchTypes: ['98'], insuranceKinds: ['1'], workplaceIds: [1], vzpDrVersion: '6.2.48' }));
        answer('generate_bulk_billing_batches', () => ({ createdBatches: [], checkedCombinations: 1, skippedEmptyCombinations: 1, summaryMessage: 'Nic k vyúčtování.' }));
        render(withSession(<MonthEnd onCreated={() => {}} onOpen={() => {}} />));
        await replied();
        await waitFor(() => expect(field('vzpDrVersion').value).toBe('6.2.48'));
        type('vzpDrVersion', '6.2.50');
        expect(screen.getByText(/změní pro celý systém/)).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: 'Založit dávky…' }));
        await confirm(/změní na 6\.2\.50 pro celý systém/);
        await screen.findByText('Nic k vyúčtování.');
        expect(calls('generate_bulk_billing_batches')[0]!.args.input).toMatchObject({ vzpDrVersion: '6.2.50' });
    });

    it('shows no busy mark while its question waits for the person, and starts one with the answer', async () => {
        answer('get_insurance_companies', () => insurers);
        answer('get_user_billing_batch_prefs', () => ({ username: 'sestra', insurerCodes: ['111'], batchTypes: ['98'], insuranceKinds: ['1'], workplaceIds: [1], vzpDrVersion: '6.2.48' }));
        let finish: (value: unknown) => void = () => {};
        const held = new Promise((resolve) => (finish = resolve));
        answer('generate_bulk_billing_batches', () => held);
        render(withSession(<MonthEnd onCreated={() => {}} onOpen={() => {}} />));
        await replied();
        await waitFor(() => expect(field('vzpDrVersion').value).toBe('6.2.48'));
        fireEvent.click(screen.getByRole('button', { name: 'Založit dávky…' }));
        await waitFor(() => expect(document.getElementById('question-text')?.textContent).toMatch(/Založit dávky za/));
        // Long enough for a counter to have counted.
        await new Promise((resolve) => setTimeout(resolve, 1100));
        expect(screen.queryByText(/Zakládám dávky/)).toBeNull();
        fireEvent.click(document.getElementById('question-yes')!);
        expect((await screen.findByText(/Zakládám dávky/)).textContent).toBe('Zakládám dávky… 0 s');
        finish({ createdBatches: [], checkedCombinations: 1, skippedEmptyCombinations: 1, summaryMessage: 'Nic k vyúčtování.' });
        await screen.findByText('Nic k vyúčtování.');
        expect(screen.queryByText(/Zakládám dávky/)).toBeNull();
    });

    it('warns before batches go out with a fresh installation\'s stand-ins, and leads to where each is set', async () => {
        answer('get_insurance_companies', () => [{ code: '111', name: 'VZP', contractIcz: '00000000' }, { code: '201', name: 'VoZP', contractIcz: '20100001' }]);
        answer('get_clinic_facilities', () => [{ id: 1, name: 'Ambulance', icz: '12345001', icp: '00000001' }, { id: 2, name: 'Pobočka Sever', icz: '77777001', icp: '77777777' }]);
        answer('get_user_billing_batch_prefs', () => ({ username: 'sestra', insurerCodes: ['201'], batchTypes: ['98'], insuranceKinds: ['1'], workplaceIds: [2], vzpDrVersion: '6.2.48' }));
        answer('generate_bulk_billing_batches', () => ({ createdBatches: [], checkedCombinations: 1, skippedEmptyCombinations: 1, summaryMessage: 'Nic k vyúčtování.' }));
        const opened: [string, string | undefined][] = [];
        const stop = listenAreaOpen((key, item) => opened.push([key, item]));
        render(withSession(<MonthEnd onCreated={() => {}} onOpen={() => {}} />));
        await replied();
        await waitFor(() => expect(field('vzpDrVersion').value).toBe('6.2.48'));
        expect(document.getElementById('bulk-placeholders')).toBeNull();
        fireEvent.click(screen.getByLabelText('111 VZP'));
        fireEvent.click(screen.getByLabelText('Ambulance'));
        await waitFor(() => expect(document.getElementById('bulk-placeholders')).not.toBeNull());
        const warning = document.getElementById('bulk-placeholders')!;
        expect([...warning.querySelectorAll('li')].map((line) => line.textContent)).toEqual([
            'Pojišťovna 111 VZP má smluvní IČZ 00000000, výchozí hodnotu instalace. Smluvní IČZ se zapisuje ve formuláři pojišťovny (Pojišťovny). Otevřít pojišťovnu 111',
            'Pracoviště Ambulance má IČP 00000001, výchozí hodnotu instalace. IČZ a IČP pracoviště se zapisují v části Pokladna → Pracoviště a EET. Otevřít pracoviště',
        ]);
        fireEvent.click(screen.getByRole('button', { name: 'Založit dávky…' }));
        await confirm(/Pozor: Pojišťovna 111 VZP má smluvní IČZ 00000000.*Pracoviště Ambulance má IČP 00000001.*Pojišťovna takový soubor odmítne\.$/);
        await screen.findByText('Nic k vyúčtování.');
        fireEvent.click(screen.getByRole('button', { name: 'Otevřít pojišťovnu 111' }));
        fireEvent.click(screen.getByRole('button', { name: 'Otevřít pracoviště' }));
        expect(opened).toEqual([['insurers', '111'], ['practice-cash', 'facility:1']]);
        stop();
    });

    it('confirms the price check naming what changes and shows its message', async () => {
        answer('get_insurance_companies', () => insurers);
        answer('get_user_billing_batch_prefs', () => ({ username: 'sestra', insurerCodes: [], batchTypes: [], insuranceKinds: [], workplaceIds: [], vzpDrVersion: '' }));
        answer('sync_stomag_prices_for_billing', () => ({ checkedCount: 3, updatedCount: 1, unchangedCount: 2, skippedZeroInCodebookCount: 0, message: 'Upraveno 1 z 3 položek.' }));
        render(withSession(<MonthEnd onCreated={() => {}} onOpen={() => {}} />));
        await replied();
        type('year', '2026');
        type('month', '11');
        fireEvent.click(document.getElementById('price-mode-cap')!);
        fireEvent.click(screen.getByRole('button', { name: 'Zkontrolovat ceny…' }));
        await confirm(/sníží ceny nad nové maximum číselníku u nevyúčtovaných položek 11\/2026/);
        expect(await screen.findByText('Upraveno 1 z 3 položek.')).toBeTruthy();
        expect(calls('sync_stomag_prices_for_billing')[0]!.args).toEqual({
            input: { year: 2026, month: 11, onlyCorrections: false, mode: 'cap_only', groups: ['1', '2', '3', '4'] },
        });
        fireEvent.click(screen.getByRole('button', { name: 'Založit dávky…' }));
        expect(await screen.findByText('Vyberte alespoň jednu pojišťovnu, alespoň jeden typ dávky, alespoň jeden druh pojištění, alespoň jedno pracoviště.')).toBeTruthy();
        expect(calls('generate_bulk_billing_batches')).toHaveLength(0);
    });
});

describe('a single batch', () => {
    it('sends amounts as texts and says in Czech that an empty period made no batch, keeping what was typed', async () => {
        answer('get_insurance_companies', () => insurers);
        answer('create_billing_batch', () => {
            throw refusal('EMPTY_BATCH_SKIPPED', 'emptyBatchSkipped');
        });
        render(withSession(<BatchForm onCreated={() => {}} onOpen={() => {}} />));
        await replied();
        await waitFor(() => expect(field('insuranceCode').value).toBe('111'));
        fireEvent.change(field('batchType'), { target: { value: 'JP' } });
        type('year', '2026');
        type('month', '11');
        type('pointValue', '1,12');
        type('notes', 'listopad');
        fireEvent.click(screen.getByRole('button', { name: 'Založit dávku' }));
        expect((await screen.findByRole('alert')).textContent).toBe('Za zvolené období není co vyúčtovat – dávka nebyla založena.');
        expect(field('notes').value).toBe('listopad');
        expect(calls('create_billing_batch')[0]!.args.input).toMatchObject({
            insuranceCode: '111', batchType: '98', isDayCareBatch: true, year: 2026, month: 11, pointValue: '1.12', icz: '', branchCode: '',
            insuranceKind: 'AUTO', skipIfEmpty: true, collectUnbilledProcedures: true, batchNumber: null, notes: 'listopad',
        });
    });
});

describe('a single batch of a fresh installation', () => {
    it('says that the insurer\'s seeded IČZ and the workplace\'s seeded IČP would go with it, until an IČZ is typed', async () => {
        answer('get_insurance_companies', () => [{ code: '111', name: 'VZP', contractIcz: '00000000' }]);
        answer('get_clinic_facilities', () => [{ id: 1, name: 'Ambulance', icz: '00000000', icp: '00000001' }]);
        render(withSession(<BatchForm onCreated={() => {}} onOpen={() => {}} />));
        await replied();
        await waitFor(() => expect(document.getElementById('batch-form-placeholders')?.querySelectorAll('li')).toHaveLength(2));
        expect(document.getElementById('batch-form-placeholders')!.textContent).toMatch(/Pojišťovna 111 VZP má smluvní IČZ 00000000.*Pracoviště Ambulance má IČP 00000001/);
        type('icz', '12345001');
        await waitFor(() => expect(document.getElementById('batch-form-placeholders')?.querySelectorAll('li')).toHaveLength(1));
    });
});

describe('a batch opened', () => {
    it('hands the file text to the export and the checker exactly as it came, and names the batch\'s workplace', async () => {
        const text = 'D0111 12345\r\nA0001 8555011234\r\n';
        const detail: BatchDetail = { batch, documents: [], kdavkaExportText: text, exportFolder: '/home/sestra/Downloads' };
        answer('get_billing_batch_detail', () => detail);
        answer('save_billing_export_file', (args) => {
            const directory = String((args.input as { targetDir: string }).targetDir);
            return { saved: true, fullPath: `${directory}/KDAVKA.111`, directory, filename: 'KDAVKA.111', encoding: 'CP852' };
        });
        answer('check_billing_batch_vzp_kontrol', () => ({ pdfPath: '/t/p.pdf', inputPath: '/t/KDAVKA.111', returnCode: 3, stdoutLog: 'kontrola hotova', message: 'Nalezeny chyby.' }));
        // The practice's workplaces name the batch's own, whether or not this user works there.
        answer('get_clinic_facilities', () => [{ id: 1, icz: '12345001', name: 'Ambulance' }, { id: 5, icz: '77777001', name: 'Pobočka Sever, ordinace 2' }]);
        localStorage.clear();
        render(withSession(<BatchDetailScreen batchId={7} readOnly={false} onOpen={() => {}} onClose={() => {}} />));
        await replied();
        fireEvent.click(await screen.findByRole('button', { name: 'Uložit soubor' }));
        // The month's first file goes where the later ones go, and the question names that folder whole.
        await confirm(/^Uložit KDAVKA\.111 do složky \/home\/sestra\/Downloads\/davka_2026_11_12_111\?/);
        await waitFor(() => expect(calls('save_billing_export_file')).toHaveLength(1));
        expect(calls('save_billing_export_file')[0]!.args.input).toEqual({ batchId: batch.id, filename: 'KDAVKA.111', content: text, encoding: 'CP852', useDialog: false,
            targetDir: '/home/sestra/Downloads/davka_2026_11_12_111' });
        // The second save asks no more and goes into the batch's folder beneath the same place, not beneath the first one's.
        // The first save has ended once its button takes a press again: a press before that is not a save.
        await waitFor(() => expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Uložit soubor' }).disabled).toBe(false));
        fireEvent.click(screen.getByRole('button', { name: 'Uložit soubor' }));
        await waitFor(() => expect(calls('save_billing_export_file')).toHaveLength(2));
        expect(calls('save_billing_export_file')[1]!.args.input).toMatchObject({ content: text, targetDir: '/home/sestra/Downloads/davka_2026_11_12_111' });

        fireEvent.click(screen.getByRole('button', { name: 'Zkontrolovat kontrolou pojišťovny' }));
        expect(await screen.findByText('Nalezeny chyby.')).toBeTruthy();
        expect(calls('check_billing_batch_vzp_kontrol')[0]!.args.input).toEqual({
            filename: 'KDAVKA.111', content: text, encoding: 'CP852', facilityName: 'Pobočka Sever, ordinace 2', doctorName: 'Jana Sestrová',
        });

        // The checker's own window, for those who work in it, and its refusal beside the batch.
        answer('launch_vzp_kontrol', () => { throw 'Nepodařilo se spustit VZPKontrol (nebylo nalezeno prostředí Java / javaw.exe).'; });
        fireEvent.click(screen.getByRole('button', { name: 'Otevřít kontrolní program' }));
        expect(await screen.findByText(/nebylo nalezeno prostředí Java/)).toBeTruthy();
        expect(calls('launch_vzp_kontrol')).toEqual([{ command: 'launch_vzp_kontrol', args: {} }]);
        // The second save's answer may come after the checker's.
        await replied();
    });
});

describe('the insurer\'s check of a batch', () => {
    it('says that the check runs only while it runs: a checker not found ends it, and the panel says who loads the checker', async () => {
        answer('get_billing_batch_detail', () => ({ batch, documents: [], kdavkaExportText: 'D\r\n' }));
        answer('get_clinic_facilities', () => []);
        let refuse: (failure: unknown) => void = () => {};
        const held = new Promise((_, reject) => (refuse = reject));
        // Refused before the channel asks for it, as a fast refusal may be.
        held.catch(() => {});
        answer('check_billing_batch_vzp_kontrol', () => held);
        render(withSession(<BatchDetailScreen batchId={7} readOnly={false} onOpen={() => {}} onClose={() => {}} />));
        await replied();
        fireEvent.click(await screen.findByRole('button', { name: 'Zkontrolovat kontrolou pojišťovny' }));
        await screen.findByText(/Kontrola pojišťovny běží/);
        refuse(refusal('Program VZPKontrol nebyl nalezen ve složce /tmp/vzp. Spusťte prosím nejprve „Aktualizovat číselníky“ v sekci Číselníky → Externí číselníky.', 'missingHere'));
        const panel = document.getElementById('batch-check-panel')!;
        await waitFor(() => expect(panel.textContent).toContain('Program VZPKontrol nebyl nalezen ve složce /tmp/vzp.'));
        expect(panel.textContent).not.toMatch(/běží/);
        expect(screen.queryByText(/Kontrola běží/)).toBeNull();
        expect(document.getElementById('checker-way')!.textContent).toMatch(/načítá administrátor programu/);
        // Shown once, in the panel.
        expect(screen.getAllByText(/VZPKontrol nebyl nalezen/)).toHaveLength(1);
    });
});

describe('a batch with a fresh installation\'s stand-ins', () => {
    it('says so beside the batch and asks before its file is saved', async () => {
        const documents = [{ id: 1, documentNumber: 1, icp: '00000001' }, { id: 2, documentNumber: 2, icp: '12345678' }];
        answer('get_billing_batch_detail', () => ({ batch: { ...batch, icz: '00000000' }, documents, kdavkaExportText: 'D\r\n' }));
        answer('get_clinic_facilities', () => [{ id: 1, name: 'Ambulance', icz: '00000000', icp: '00000001' }]);
        answer('save_billing_export_file', () => ({ saved: true, fullPath: '/d/KDAVKA.111', directory: '/d', filename: 'KDAVKA.111', encoding: 'CP852' }));
        localStorage.setItem('talvoran.billing.exportFolder', '/d');
        render(withSession(<BatchDetailScreen batchId={7} readOnly={false} onOpen={() => {}} onClose={() => {}} />));
        await replied();
        await waitFor(() => expect(document.getElementById('batch-placeholders')).not.toBeNull());
        const warning = document.getElementById('batch-placeholders')!;
        expect(warning.textContent).toMatch(/Dávka má IČZ 00000000; opravíte je v části Stav, předání a úhrada\..*Doklady dávky \(1 z 2\) nesou IČP 00000001/);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit soubor' }));
        await waitFor(() => expect(document.getElementById('question-text')?.textContent).toMatch(/Pozor: Dávka má IČZ 00000000/));
        fireEvent.click(document.getElementById('question-no')!);
        await waitFor(() => expect(document.getElementById('question-text')).toBeNull());
        expect(calls('save_billing_export_file')).toHaveLength(0);
        await replied('get_clinic_facilities');
    });
});

describe('an invoiced batch', () => {
    it('names its invoice once in each question that changes its documents', async () => {
        const documents = [{ id: 1, documentNumber: 1, insuredNumber: '8001010006', patientName: 'Novák Jan', icp: '12345678',
            secondaryDiagnoses: [], procedures: [], zulpItems: [], transportRows: [], registrationRows: [] }];
        answer('get_billing_batch_detail', () => ({ batch: { ...batch, invoiceId: 4, invoiceNumber: 2026004, paidAmountKc: '153.00' }, documents, kdavkaExportText: '' }));
        render(withSession(<BatchDetailScreen batchId={7} readOnly={false} onOpen={() => {}} onClose={() => {}} />));
        await replied();
        fireEvent.click(await screen.findByText('Novák Jan'));
        const asked = async (button: string) => {
            fireEvent.click(screen.getByRole('button', { name: button }));
            await waitFor(() => expect(document.getElementById('question-text')).not.toBeNull());
            const text = document.getElementById('question-text')!.textContent!;
            fireEvent.click(document.getElementById('question-no')!);
            await waitFor(() => expect(document.getElementById('question-text')).toBeNull());
            return text;
        };
        for (const [button, says] of [
            ['Odebrat z dávky', /přečíslují\. Dávka je na faktuře č\. 2026004: faktura si ponechá své částky .* přepočítáte\. Dávka je už uhrazená\.$/],
            ['Uvolnit a odebrat', /další dávka\. Dávka je na faktuře č\. 2026004: faktura si ponechá/],
            ['Uvolnit k opravě', /další dávka\. Dávka je na faktuře č\. 2026004 a je uhrazená\.$/],
        ] as const) {
            const text = await asked(button);
            expect(text).toMatch(says);
            expect(text.split('na faktuře č. 2026004')).toHaveLength(2);
        }
    });
});

describe('the batch list', () => {
    const page = (rows: Batch[]) => ({ rows, totalCount: 250, totalAllCount: 300, totalDocs: 40, totalPoints: 900, totalKc: 1234.5,
        availableYears: [2026, 2025], appliedYear: 2026, page: 1, pageSize: 200 });

    it('asks the program for each filtered page, and confirms a deletion naming the invoice and the freed care', async () => {
        answer('get_insurance_companies', () => insurers);
        answer('get_billing_batches_page', () => page([{ ...batch, invoiceId: 4, invoiceNumber: 2026004 }]));
        answer('delete_billing_batch', () => null);
        render(withSession(<BatchList version={0} readOnly={false} onOpen={() => {}} onChanged={() => {}} />));
        await replied();
        expect(await screen.findByText('250 z 300 dávek · 40 dokl. · 900 b. · 1 234,50 Kč')).toBeTruthy();
        expect(calls('get_billing_batches_page')[0]!.args.input).toEqual({ year: -1, insurerCode: '', batchType: '', search: '',
            onlyUnbilled: false, includeExcludedFromInvoicing: false, page: 1, pageSize: 200 });
        fireEvent.change(document.getElementById('batch-insurer')!, { target: { value: '201' } });
        fireEvent.click(document.getElementById('batch-only-unbilled')!);
        fireEvent.click(await screen.findByRole('button', { name: 'Další ›' }));
        await waitFor(() => expect(calls('get_billing_batches_page').slice(-1)[0]!.args.input).toMatchObject({ insurerCode: '201', onlyUnbilled: true, page: 2 }));

        // The arrow picks the first batch, as from the keyboard.
        fireEvent.keyDown(screen.getByRole('listbox', { name: 'Dávky' }), { key: 'ArrowDown' });
        fireEvent.click(screen.getByRole('button', { name: 'Smazat dávku' }));
        await confirm(/Smazat dávku č\. 12 .*na faktuře č\. 2026004; faktura si ponechá své částky, dokud ji v části Faktury nepřepočítáte podle zbylých dávek\. .*uvolní k novému vyúčtování/);
        await waitFor(() => expect(calls('delete_billing_batch')).toHaveLength(1));
        expect(calls('delete_billing_batch')[0]!.args).toEqual({ batchId: 7 });
        await replied('delete_billing_batch', 'get_billing_batches_page');
    });

    it('offers no change to a reader, only looking', async () => {
        const text = 'D0111\r\n';
        answer('get_billing_batch_detail', () => ({ batch, documents: [], kdavkaExportText: text }));
        render(withSession(<BatchDetailScreen batchId={7} readOnly={true} onOpen={() => {}} onClose={() => {}} />));
        await replied();
        await screen.findByRole('button', { name: 'Text dávky' });
        for (const name of ['Stav, předání a úhrada…', 'Upravit doklad', 'Uvolnit k opravě', 'Odebrat z dávky'])
            expect(screen.queryByRole('button', { name })).toBeNull();
        expect((document.getElementById('batch-exclude') as HTMLInputElement).disabled).toBe(true);
        fireEvent.click(screen.getByRole('button', { name: 'Text dávky' }));
        // Shown as it came, line ends and all, and never in a field that could change them.
        expect((await screen.findByText((_, element) => element?.id === 'batch-text')).textContent).toBe(text);
        expect(document.querySelector('#batch-text-panel textarea')).toBeNull();
    });
});

describe('a batch and its documents deleted at another station', () => {
    const document = (id: number, documentNumber: number, patientName: string) => ({
        id, batchId: 7, documentNumber, sentenceType: 'A', insuredNumber: '8001010006', patientName, icp: '12345678', specialtyCode: '001', primaryDiagnosis: 'J06',
        primaryDiagnosisName: 'Akutní infekce', variableSymbol: '', requesterIcp: '', requesterSpecialty: '', requestDate: '', totalPoints: 150,
        totalPriceKc: '153.00', secondaryDiagnoses: [], procedures: [], zulpItems: [], transportRows: [], registrationRows: [],
    });
    const both = [document(1, 1, 'Novák Jan'), document(2, 2, 'Malá Eva')];
    const opened = () => render(withSession(<BatchDetailScreen batchId={7} readOnly={false} onOpen={() => {}} onClose={() => {}} />));
    const detail = () => window.document.getElementById('batch-detail')!;
    /// Whether the refusal stands before the button pressed, where the person looks.
    const before = (line: HTMLElement, button: HTMLElement) => Boolean(line.compareDocumentPosition(button) & Node.DOCUMENT_POSITION_FOLLOWING);
    beforeEach(withPageStyle);

    it('says above „Uložit soubor“ that the batch is gone and no file was written, and then offers only the way back', async () => {
        let stored: unknown = { batch, documents: both, kdavkaExportText: 'D\r\n', exportFolder: '/d' };
        // The batch read again after the refusal answers only once the refusal has been seen above the button, which
        // its answer takes away.
        let letReadAgain = () => {};
        const readAgain = new Promise<void>((resolve) => (letReadAgain = resolve));
        answer('get_billing_batch_detail', async () => {
            if (!stored) {
                await readAgain;
                throw refusal('Dávka ID 7 nebyla nalezena.', 'deletedElsewhere');
            }
            return stored;
        });
        answer('get_clinic_facilities', () => []);
        answer('save_billing_export_file', () => {
            stored = null;
            throw refusal('Záznam mezitím smazala jiná stanice; žádný soubor se nezapsal.', 'deletedElsewhere');
        });
        localStorage.setItem('talvoran.billing.exportFolder', '/d');
        opened();
        fireEvent.click(await screen.findByRole('button', { name: 'Uložit soubor' }));
        const line = await screen.findByText('Záznam mezitím smazala jiná stanice; žádný soubor se nezapsal.');
        expect(before(line, screen.getByRole('button', { name: 'Uložit soubor' }))).toBe(true);
        letReadAgain();
        await replied();
        expect(calls('get_billing_batch_detail')).toHaveLength(2);
        await waitFor(() => expect(offered(detail())).toEqual(['‹ Seznam dávek']));
        // Nor is the batch gone offered an exclusion from invoicing.
        expect((screen.getByLabelText('Nefakturovat') as HTMLInputElement).disabled).toBe(true);
        // What it read last stays in view, with the refusal.
        expect(screen.getByText('Malá Eva')).toBeTruthy();
        expect(line.isConnected).toBe(true);
        localStorage.removeItem('talvoran.billing.exportFolder');
    });

    it('refuses the save of a document removed meanwhile with the sentence of a record gone, and lists the batch without it', async () => {
        let documents = both;
        answer('get_billing_batch_detail', () => ({ batch, documents, kdavkaExportText: '', exportFolder: '/d' }));
        answer('get_clinic_facilities', () => []);
        opened();
        fireEvent.click(await screen.findByText('Malá Eva'));
        fireEvent.click(screen.getByRole('button', { name: 'Upravit doklad' }));
        const panel = await screen.findByRole('complementary');
        fireEvent.input(screen.getByLabelText('Číslo pojištěnce'), { target: { value: '8001010007' } });
        documents = both.slice(0, 1);
        // Nothing is read first: the program finds the document gone and writes nothing.
        answer('update_billing_document', () => { throw refusal('Záznam mezitím smazala jiná stanice; nic se neuložilo.', 'deletedElsewhere'); });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit doklad' }));
        await screen.findByText('Záznam mezitím smazala jiná stanice; nic se neuložilo. Seznam dokladů dávky je načten znovu.');
        await replied();
        await waitFor(() => expect(window.document.querySelector('.footer .count')?.textContent).toBe('1 dokl.'));
        expect(screen.queryByRole('option', { name: /Malá Eva/ })).toBeNull();
        expect(calls('update_billing_document')).toHaveLength(1);
        expect(offered(panel)).toEqual(['Zavřít panel']);
        expect((screen.getByLabelText('Číslo pojištěnce') as HTMLInputElement).value).toBe('8001010007');
    });

    it('says in the corrective panel which document is gone, makes nothing and reads the batch again', async () => {
        let documents = both;
        answer('get_billing_batch_detail', () => ({ batch, documents, kdavkaExportText: '', exportFolder: '/d' }));
        answer('get_clinic_facilities', () => []);
        answer('create_corrective_batch_from_documents', () => {
            documents = both.slice(0, 1);
            throw refusal('Doklad č. 2 (8001010006 Malá Eva) v dávce už není: Záznam mezitím smazala jiná stanice; nic se nevytvořilo.', 'deletedElsewhere');
        });
        opened();
        await screen.findByText('Malá Eva');
        fireEvent.click(screen.getByRole('checkbox', { name: /doklad 2/i }));
        fireEvent.click(screen.getByRole('button', { name: /Vyčlenit do opravné dávky/ }));
        const panel = await screen.findByRole('complementary');
        fireEvent.click(screen.getByRole('button', { name: 'Založit opravnou dávku' }));
        await confirm(/z 1 dokladu \(2\)/);
        const line = await screen.findByText(/Doklad č\. 2 \(8001010006 Malá Eva\) v dávce už není/);
        expect(line.closest('form')?.id).toBe('corrective-form');
        await replied();
        await waitFor(() => expect(window.document.querySelector('.footer .count')?.textContent).toBe('1 dokl.'));
        expect(offered(panel)).toEqual(['Zavřít panel']);
        // The list ticks it no more, while the refused panel still names what it was asked to take.
        expect((screen.getByRole('button', { name: /Vyčlenit do opravné dávky/ }) as HTMLButtonElement).disabled).toBe(true);
        expect(panel.textContent).toContain('Doklady: 2');
    });
});
