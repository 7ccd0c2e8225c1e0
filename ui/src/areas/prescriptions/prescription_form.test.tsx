import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { answer, refusal as refused, replied, sent } from '../../../test/program';
import type { ClinicalCard } from '../../session/areas';
import { SessionContext, type Session } from '../../session/session';
import { QuestionBox } from '../../common/question';
import { today } from '../../common/dates';
import { PrescriptionForm } from './prescription_form';
import type { PrescriptionRow } from '../../common/prescription_kind';
import type { Epoukaz } from './prescription_rules';

const session = { username: 'lekar', userId: 7, fullName: 'MUDr. Jana Nováková', role: 'lekar', prava: '', workplaceId: 3 } as unknown as Session;

const card = {
    anamnesis: { id: 42, firstName: 'Eva', lastName: 'Nováková', insuranceCode: '111', phone: '603123456', email: '', ereceptNotification: 'sms',
        birthNumber: '785121/1234', birthDate: '1978-01-21', street: 'Dlouhá 12', city: 'Brno', zip: '60200', idCardNumber: '' },
    visits: [],
} as unknown as ClinicalCard;

const epoukaz = (fields: Partial<Epoukaz>) => ({ stavPoukazu: 'PREDEPSANY', stavSchvalovani: 'SCHVALENY', zadankaZp: 'ZP-77',
    stanoviskoZp: 'Schváleno.', parovyOrgan: '', ...fields }) as Epoukaz;

const voucher: PrescriptionRow = {
    id: 5, docType: 'Poukaz-B', issueDate: '10.01.2026', issueTime: '09:30', idSukl: 'AB12CD34E', barcodeSukl: 'AB12CD34E', repeats: 0,
    validityDays: '30', blueStripe: false, noteRcp: '', insuranceCode: '207', statusSukl: 'VYSTAVEN', suklSentAt: '', suklLastCheck: '',
    dispensedAt: '', dispensedPharmacy: '', cancelReason: '', suklCancelledAt: '', suklCommunicationLog: 'log', epoukaz: epoukaz({}),
    items: [{ id: 9, receptId: 5, groupCode: '3', codeSukl: '5001234', name: 'BERLE', supplement: 'podpažní', dosageDs: '', quantity: '2.000',
        priceUnit: '0.00', reimbursementMode: 'Základní', diagnosis: 'M17', dontSubstituteNote: '', iplpJson: '' }],
};

/// Opens the editor and waits for every reply that it asked for as it opened.
async function open(row: PrescriptionRow | null, newType?: string) {
    answer('get_clinic_frequent_prescriptions', () => []);
    answer('get_magistraliter_templates', () => []);
    answer('get_clinic_facilities', () => []);
    answer('get_patient_clinical_card', () => ({ ...card, prescriptions: row ? [row] : [] }));
    const saved = vi.fn(async () => {});
    render(<SessionContext.Provider value={session}><QuestionBox /><PrescriptionForm card={card} row={row} newType={newType} onSaved={saved} /></SessionContext.Provider>);
    await replied();
    return saved;
}
const saves = () => sent.filter((call) => call.command === 'save_patient_prescription').map((call) => (call.args as { input: Record<string, unknown> }).input);

describe('the prescription editor', () => {
    it('sends back what the agency and the status check wrote, with the workplace and the fresh contact', async () => {
        answer('save_patient_prescription', () => voucher);
        answer('search_external_codebook', () => ({ codebookKey: 'cis_mkn10', totalCount: 14000, columns: [], rows: [
            { code: 'M17', name: 'Gonartróza', col1: '', col2: '', col3: '', col4: '', col5: '', badge: '' }] }));
        const saved = await open(voucher);
        fireEvent.input(screen.getByLabelText('Množství'), { target: { value: '4' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit poukaz' }));
        // A document at the agency is changed only in the card, and only after a question.
        fireEvent.click(await screen.findByRole('button', { name: 'Uložit jen v kartě' }));
        await waitFor(() => expect(saved).toHaveBeenCalled());
        const [input] = saves();
        expect(input).toMatchObject({
            id: 5, patientId: 42, workplaceId: 3, docType: 'Poukaz-B', issueDate: '2026-01-10', idSukl: 'AB12CD34E', barcodeSukl: 'AB12CD34E',
            insuranceCode: '207', ereceptNotification: 'SMS', patientPhone: '603123456',
            epoukaz: { stavSchvalovani: 'SCHVALENY', zadankaZp: 'ZP-77', stanoviskoZp: 'Schváleno.', stavPoukazu: 'PREDEPSANY' },
            items: [{ id: 9, codeSukl: '5001234', quantity: '4', diagnosis: 'M17', groupCode: '3' }],
        });
    });

    it('adds an item from the codebook with a plain price, and checks the mobile number before the send would', async () => {
        answer('search_external_codebook', () => ({ codebookKey: 'recept_leky', totalCount: 10, columns: [], rows: [
            { code: '0012345', name: 'PARALEN 500MG', col1: 'TBL 20', col2: 'Úhr. 12,34 Kč', col3: '', col4: 'I', col5: '', badge: 'R' }] }));
        answer('save_patient_prescription', () => ({ ...voucher, docType: 'Recept', epoukaz: null }));
        const saved = await open(null, 'Recept');
        fireEvent.input(screen.getByLabelText('Přidat položku (kód, název nebo ATC)'), { target: { value: 'paralen' } });
        fireEvent.click(await screen.findByRole('option', { name: /PARALEN/ }));
        fireEvent.input(screen.getByLabelText('Dávkování (D.S.)'), { target: { value: '1-0-1' } });
        fireEvent.input(screen.getByLabelText('Mobil pacienta'), { target: { value: '212345678' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit recept' }));
        expect((await screen.findByRole('alert')).textContent).toContain('mobilní číslo');
        expect(saves()).toEqual([]);
        expect((screen.getByLabelText('Dávkování (D.S.)') as HTMLInputElement).value).toBe('1-0-1');
        fireEvent.input(screen.getByLabelText('Mobil pacienta'), { target: { value: '+420 777 123 456' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit recept' }));
        await waitFor(() => expect(saved).toHaveBeenCalled());
        expect(saves()[0]).toMatchObject({ id: null, repeats: 0, validityDays: '14', epoukaz: null, patientPhone: '+420 777 123 456',
            items: [{ id: null, groupCode: '1', codeSukl: '0012345', name: 'PARALEN 500MG', supplement: 'TBL 20', priceUnit: '12.34', dosageDs: '1-0-1', quantity: '1' }] });
    });

    it('starts a new line from the main diagnosis of today\'s visit, changeable', async () => {
        const visits = [{ date: today(), time: '08:10', primaryDiagnosis: 'J06.9' }, { date: '2026-01-05', time: '09:00', primaryDiagnosis: 'I10' }];
        answer('search_external_codebook', ({ codebookKey }) => (codebookKey === 'cis_mkn10'
            ? { codebookKey, totalCount: 14000, columns: [], rows: [{ code: 'J06.9', name: 'Akutní infekce', col1: '', col2: '', col3: '', col4: '', col5: '', badge: '' }] }
            : { codebookKey, totalCount: 10, columns: [], rows: [{ code: '0012345', name: 'PARALEN 500MG', col1: 'TBL 20', col2: '', col3: '', col4: 'I', col5: '', badge: '' }] }));
        answer('save_patient_prescription', () => ({ ...voucher, docType: 'Recept', epoukaz: null }));
        answer('get_clinic_frequent_prescriptions', () => []);
        answer('get_magistraliter_templates', () => []);
        answer('get_patient_clinical_card', () => ({ ...card, visits, prescriptions: [] }));
        const saved = vi.fn(async () => {});
        render(<SessionContext.Provider value={session}><QuestionBox />
            <PrescriptionForm card={{ ...card, visits } as unknown as ClinicalCard} row={null} newType="Recept" onSaved={saved} /></SessionContext.Provider>);
        fireEvent.input(screen.getByLabelText('Přidat položku (kód, název nebo ATC)'), { target: { value: 'paralen' } });
        fireEvent.click(await screen.findByRole('option', { name: /PARALEN/ }));
        expect((screen.getByLabelText('Diagnóza') as HTMLInputElement).value).toBe('J06.9');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit recept' }));
        await waitFor(() => expect(saved).toHaveBeenCalled());
        expect(saves()[0]).toMatchObject({ items: [{ codeSukl: '0012345', diagnosis: 'J06.9' }] });
        // The form's lists, asked for as it opened, may answer after the save.
        await replied();
    });

    it('names every refused field of one save at once and gives the first the focus', async () => {
        answer('search_external_codebook', () => ({ codebookKey: 'recept_leky', totalCount: 10, columns: [], rows: [
            { code: '0012345', name: 'PARALEN 500MG', col1: 'TBL 20', col2: '', col3: '', col4: 'I', col5: '', badge: '' }] }));
        await open(null, 'Recept');
        fireEvent.input(screen.getByLabelText('Přidat položku (kód, název nebo ATC)'), { target: { value: 'paralen' } });
        fireEvent.click(await screen.findByRole('option', { name: /PARALEN/ }));
        fireEvent.input(screen.getByLabelText('Platnost (dny)'), { target: { value: 'týden' } });
        fireEvent.input(screen.getByLabelText('Množství'), { target: { value: '0' } });
        fireEvent.input(screen.getByLabelText('Mobil pacienta'), { target: { value: '212345678' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit recept' }));
        const alert = await screen.findByRole('alert');
        expect(alert.textContent).toContain('Opravte označená pole.');
        expect(alert.textContent).toContain('PARALEN 500MG: Množství musí být kladné číslo');
        for (const label of ['Platnost (dny)', 'Množství', 'Mobil pacienta'])
            expect(screen.getByLabelText(label).getAttribute('aria-invalid')).toBe('true');
        await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('Platnost (dny)')));
        expect(saves()).toEqual([]);
    });

    it.each([
        ['Recept', 0, 'Recept musí obsahovat alespoň 1'],
        ['Poukaz-B', 2, 'pouze 1 položku'],
    ])('refuses a %s with %i items beside the form, keeping them', async (docType, count, refusal) => {
        answer('search_external_codebook', () => ({ codebookKey: 'cis_vzp_pzt', totalCount: 10, columns: [], rows: [
            { code: '5001234', name: 'BERLE', col1: '', col2: '', col3: '', col4: '', col5: '', badge: '' }] }));
        await open(null, docType);
        for (let i = 0; i < count; i++) {
            fireEvent.input(screen.getByLabelText('Přidat položku (kód, název nebo ATC)'), { target: { value: `berle${i}` } });
            fireEvent.click(await screen.findByRole('option', { name: /BERLE/ }));
        }
        fireEvent.click(screen.getByRole('button', { name: /Uložit/ }));
        expect((await screen.findByRole('alert')).textContent).toContain(refusal);
        expect(saves()).toEqual([]);
        expect(document.querySelectorAll('.rx-item').length).toBe(count);
        await replied('get_clinic_frequent_prescriptions', 'get_magistraliter_templates');
    });

    it('shows a stored composition that it cannot read, and saves the medicine only once it is entered again', async () => {
        const compounded: PrescriptionRow = { ...voucher, id: 6, docType: 'Recept', idSukl: '', barcodeSukl: '', statusSukl: '', epoukaz: null,
            items: [{ ...voucher.items[0]!, id: 11, groupCode: '2', codeSukl: 'IPLP', name: 'Mast', diagnosis: '', iplpJson: 'Acidum salicylicum 1,0' }] };
        answer('save_patient_prescription', () => compounded);
        await open(compounded);
        expect(screen.getByText(/Uložené složení nelze přečíst: „Acidum salicylicum 1,0“/)).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: 'Uložit recept' }));
        expect((await screen.findByRole('alert')).textContent).toBe('Mast: uložené složení nelze přečíst, zadejte jeho složky znovu.');
        expect(saves()).toHaveLength(0);

        fireEvent.click(screen.getByRole('button', { name: '+ Přidat složku' }));
        fireEvent.input(screen.getByLabelText('Název složky 1'), { target: { value: 'Acidum salicylicum' } });
        fireEvent.input(screen.getByLabelText('Množství složky 1'), { target: { value: '1' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit recept' }));
        await waitFor(() => expect(saves()).toHaveLength(1));
        expect(JSON.parse(String((saves()[0]!.items as { iplpJson: string }[])[0]!.iplpJson))).toEqual(
            [{ code: '', codeType: '', name: 'Acidum salicylicum', modifier: '', quantity: '1', unit: 'g' }]);
        await replied('save_patient_prescription');
    });

    it('refuses a diagnosis that the codebook does not know, before the save would add it', async () => {
        answer('search_external_codebook', () => ({ codebookKey: 'cis_mkn10', totalCount: 14000, columns: [], rows: [
            { code: 'M17.0', name: 'Gonartróza', col1: '', col2: '', col3: '', col4: '', col5: '', badge: '' }] }));
        await open({ ...voucher, idSukl: '', barcodeSukl: '', items: [{ ...voucher.items[0]!, diagnosis: 'M179' }] });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit poukaz' }));
        expect((await screen.findByRole('alert')).textContent).toBe('Diagnóza M179 není v číselníku MKN-10: vyberte ji z číselníku.');
        expect(saves()).toEqual([]);
    });

    it('asks a paired organ for both sides for an even quantity, pointing at the field', async () => {
        await open({ ...voucher, idSukl: '', barcodeSukl: '', items: [{ ...voucher.items[0]!, quantity: '1.000' }] });
        fireEvent.change(screen.getByLabelText('Párový orgán'), { target: { value: 'O' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit poukaz' }));
        expect((await screen.findByRole('alert')).textContent).toContain("párového orgánu 'O'");
        expect(screen.getByLabelText('Párový orgán').getAttribute('aria-invalid')).toBe('true');
        expect(saves()).toEqual([]);
    });
    it('keeps and marks what was typed where the program refuses an item, and saved again overwrites what the refusal says is stored', async () => {
        const item = { receptId: 6, groupCode: '1', supplement: 'TBL 20', quantity: '1.000', priceUnit: '0.00', reimbursementMode: 'Základní',
            diagnosis: '', dontSubstituteNote: '', iplpJson: '' };
        const read: PrescriptionRow = { ...voucher, id: 6, docType: 'Recept', idSukl: '', barcodeSukl: '', epoukaz: null, items: [
            { ...item, id: 11, codeSukl: '0012345', name: 'PARALEN', dosageDs: '1-0-0' }, { ...item, id: 12, codeSukl: '0054321', name: 'IBALGIN', dosageDs: '' }] };
        const elsewhere = { ...read, items: [{ ...read.items[0]!, dosageDs: '1-0-1' }, read.items[1]!] };
        await open(read);
        const refusal = 'U položky „PARALEN“: pole „Dávkování (D.S.)“ mezitím změnila jiná stanice: nyní obsahuje „1-0-1“. Nic nebylo uloženo.';
        answer('save_patient_prescription', () => { throw refused(refusal, 'changedElsewhere',
            [{ key: 'items.11.dosageDs', label: 'Dávkování (D.S.)', stored: '1-0-1', changedHere: true, read: '1-0-1' }]); });
        const [dosage] = screen.getAllByLabelText('Dávkování (D.S.)') as HTMLInputElement[];
        fireEvent.input(screen.getAllByLabelText('Množství')[1]!, { target: { value: '2' } });
        fireEvent.input(dosage!, { target: { value: '0-0-1' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit recept' }));
        expect((await screen.findByRole('alert')).textContent).toBe(refusal);
        const calls = () => sent.filter((call) => call.command === 'save_patient_prescription').map((call) => call.args as { input: Input; read: Input });
        type Input = { items: { id: number | null; dosageDs: string; quantity: string }[] };
        expect(calls()[0]!.input.items).toMatchObject([{ id: 11, dosageDs: '0-0-1', quantity: '1' }, { id: 12, quantity: '2' }]);
        expect(calls()[0]!.read.items).toMatchObject([{ id: 11, dosageDs: '1-0-0', quantity: '1.000' }, { id: 12, quantity: '1.000' }]);
        // What was typed stays, marked with what the other stored; saved again, it goes over the item as stored now.
        expect((screen.getAllByLabelText('Dávkování (D.S.)')[0] as HTMLInputElement).value).toBe('0-0-1');
        expect(screen.getAllByLabelText('Dávkování (D.S.)')[0]!.getAttribute('aria-invalid')).toBe('true');
        expect(screen.getByText('PARALEN: Jiná stanice sem mezitím uložila „1-0-1“. Nic nebylo uloženo; uložením znovu ji přepíšete.')).toBeTruthy();
        answer('save_patient_prescription', () => elsewhere);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit recept' }));
        await waitFor(() => expect(calls()).toHaveLength(2));
        expect(calls()[1]!.read.items).toMatchObject([{ id: 11, dosageDs: '1-0-1' }, { id: 12 }]);
        expect(calls()[1]!.input.items).toMatchObject([{ id: 11, dosageDs: '0-0-1' }, { id: 12, quantity: '2' }]);
        await replied('save_patient_prescription');
    });

    // The program names a stored item by its id and one that the save adds by its place among those added.
    const refusedInItem: { what: string; key: string; marked: () => HTMLElement; add?: boolean }[] = [
        { what: 'a stored item\'s dosage', key: 'items.12.dosageDs', marked: () => screen.getAllByLabelText('Dávkování (D.S.)')[1]! },
        { what: 'a stored item\'s name, which the form does not type', key: 'items.11.name', marked: () => document.getElementById('item-0')! },
        { what: 'the name of an item added', key: 'items.-1.name', marked: () => document.getElementById('item-1')!, add: true },
    ];
    for (const c of refusedInItem) {
        it(`marks a value that the database refused at its item, which takes the focus: ${c.what}`, async () => {
            const item = { receptId: 6, groupCode: '1', supplement: '', quantity: '1.000', priceUnit: '0.00', reimbursementMode: 'Základní',
                diagnosis: '', dontSubstituteNote: '', iplpJson: '', dosageDs: '' };
            await open({ ...voucher, id: 6, docType: 'Recept', idSukl: '', barcodeSukl: '', epoukaz: null, items: [
                { ...item, id: 11, codeSukl: '0012345', name: 'PARALEN' }, ...(c.add ? [] : [{ ...item, id: 12, codeSukl: '0054321', name: 'IBALGIN' }])] });
            // A standard prescription holds two medicines at most.
            if (c.add) {
                answer('search_external_codebook', () => ({ codebookKey: 'recept_leky', totalCount: 10, columns: [], rows: [
                    { code: '0099999', name: 'NUROFEN', col1: 'TBL 10', col2: '', col3: '', col4: '', col5: '', badge: 'R' }] }));
                fireEvent.input(screen.getByLabelText('Přidat položku (kód, název nebo ATC)'), { target: { value: 'nurofen' } });
                fireEvent.click(await screen.findByRole('option', { name: /NUROFEN/ }));
            }
            answer('save_patient_prescription', () => { throw refused('Chyba při ukládání položky receptu: Text v poli „Název“ je delší, než databáze dovolí; nic se neuložilo.',
                'valueRefused', [{ key: c.key, label: 'Název' }]); });
            fireEvent.click(screen.getByRole('button', { name: 'Uložit recept' }));
            await screen.findByRole('alert');
            expect([...document.querySelectorAll('[aria-invalid="true"]')]).toEqual([c.marked()]);
            await waitFor(() => expect(document.activeElement).toBe(c.marked()));
            expect(document.getElementById(c.marked().getAttribute('aria-describedby')!)!.textContent).toMatch(/^[A-Z]+: Tuto hodnotu databáze nepřijala; proč, stojí u tlačítka\.$/);
            await replied('save_patient_prescription');
        });
    }

    it('sends the items as typed beside those it read, and reads nothing before the save', async () => {
        const item = { receptId: 6, groupCode: '1', supplement: '', quantity: '1.000', priceUnit: '0.00', reimbursementMode: 'Základní',
            diagnosis: '', dontSubstituteNote: '', iplpJson: '' };
        const read: PrescriptionRow = { ...voucher, id: 6, docType: 'Recept', idSukl: '', barcodeSukl: '', epoukaz: null, items: [
            { ...item, id: 11, codeSukl: '0012345', name: 'PARALEN', dosageDs: '1-0-0' }] };
        const saved = await open(read);
        answer('save_patient_prescription', () => read);
        fireEvent.input(screen.getByLabelText('Množství'), { target: { value: '3' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit recept' }));
        await waitFor(() => expect(saved).toHaveBeenCalled());
        const call = sent.find((one) => one.command === 'save_patient_prescription')!.args as { input: { items: object[] }; read: { items: object[] } };
        expect(call.input.items).toEqual([expect.objectContaining({ id: 11, dosageDs: '1-0-0', quantity: '3' })]);
        expect(call.read.items).toEqual([expect.objectContaining({ id: 11, dosageDs: '1-0-0', quantity: '1.000' })]);
        expect(sent.filter((one) => one.command === 'get_patient_clinical_card')).toHaveLength(0);
    });
});
