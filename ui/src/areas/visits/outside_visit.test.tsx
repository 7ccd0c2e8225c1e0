import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { answer, replied, sent, refusal } from '../../../test/program';
import { cardOf } from '../../../test/card';
import { QuestionBox } from '../../common/question';
import { CareItemForm } from './outside_visit';

const typeIn = (label: string, text: string) => fireEvent.input(screen.getByLabelText(label), { target: { value: text } });

describe('a material item outside a visit', () => {
    it('takes only a positive quantity, sends it as a text and sends a billed item\'s state back after asking', async () => {
        answer('save_patient_zulp', () => ({}));
        const stored = { id: 11, workplaceId: 1, date: '03.12.2026', groupCode: '1', code: '0012345', quantity: '2', priceKc: '', billingStatus: 'U', insuranceCode: '111' };
        answer('get_patient_clinical_card', () => cardOf({ zulpItems: [stored as never] }));
        const done = vi.fn(async () => {});
        render(<><QuestionBox /><CareItemForm kind="material" patientId={7} workplaceId={2} specialty="001" onDone={done} stored={stored} /></>);
        typeIn('Množství *', '0');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect(await screen.findByText('Zadejte kladné číslo.')).toBeTruthy();
        typeIn('Množství *', '1,5');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect((await screen.findByRole('dialog')).textContent).toContain('je již vyúčtován');
        fireEvent.click(screen.getByRole('button', { name: 'Změnit' }));
        await waitFor(() => expect(done).toHaveBeenCalled());
        expect(sent.find((call) => call.command === 'save_patient_zulp')!.args.input).toMatchObject({
            id: 11, patientId: 7, workplaceId: 1, quantity: '1.5', priceKc: '', billingStatus: 'U', date: '2026-12-03', groupCode: '1', code: '0012345',
        });
    });

    it('keeps a stored item\'s workplace, which its row does not carry, over the workplace logged in at', async () => {
        answer('save_patient_zulp', () => ({}));
        const done = vi.fn(async () => {});
        const stored = { id: 11, date: '03.12.2026', groupCode: '1', code: '0012345', quantity: '2', priceKc: '', billingStatus: '' };
        answer('get_patient_clinical_card', () => cardOf({ zulpItems: [stored as never] }));
        render(<CareItemForm kind="material" patientId={7} workplaceId={2} specialty="001" onDone={done} stored={stored} />);
        typeIn('Množství *', '3');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await waitFor(() => expect(done).toHaveBeenCalled());
        expect(sent.find((call) => call.command === 'save_patient_zulp')!.args.input).toMatchObject({ id: 11, workplaceId: null, quantity: '3' });
    });

    it('keeps a stored procedure\'s workplace and specialty, and offers the codes of that workplace', async () => {
        answer('save_patient_procedure', () => ({}));
        answer('search_visit_procedures_codebook', () => ({ codebookKey: 'cis_vykony', totalCount: 0, columns: [], rows: [] }));
        const done = vi.fn(async () => {});
        const stored = { id: 12, workplaceId: 4, date: '03.12.2026', code: '09543', count: 1, specialty: '014', quadrant: '2', tooth: '6', billingStatus: '' };
        answer('get_patient_clinical_card', () => cardOf({ procedures: [stored as never] }));
        render(<CareItemForm kind="procedure" patientId={7} workplaceId={2} specialty="001" onDone={done} stored={stored} />);
        typeIn('Hledat výkon (kód nebo název)', '0951');
        await waitFor(() => expect(sent.some((call) => call.command === 'search_visit_procedures_codebook')).toBe(true));
        expect(sent.find((call) => call.command === 'search_visit_procedures_codebook')!.args.workplaceId).toBe(4);
        typeIn('Kód výkonu *', '09513');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await waitFor(() => expect(done).toHaveBeenCalled());
        expect(sent.find((call) => call.command === 'save_patient_procedure')!.args.input).toMatchObject({
            id: 12, workplaceId: 4, code: '09513', specialty: '014', quadrant: '2', tooth: '6',
        });
        await replied();
    });

    it('sends what it read beside a change, and marks a field that another workstation changed too, keeping what was typed', async () => {
        const stored = { id: 12, workplaceId: 1, date: '03.12.2026', code: '09543', count: 1, diagnosis: '', specialty: '001', quadrant: '', tooth: '', priceKc: '', insuranceCode: '111', billingStatus: '' };
        answer('get_patient_clinical_card', () => cardOf({ procedures: [{ ...stored, count: 2 } as never] }));
        answer('save_patient_procedure', () => { throw refusal('Pole „Počet“ mezitím změnila jiná stanice: nyní obsahuje „2“. Nic nebylo uloženo a co jste zapsali, zůstalo ve formuláři.', 'changedElsewhere',
            [{ key: 'count', label: 'Počet', stored: '2', changedHere: true, read: 2 }]); });
        const done = vi.fn(async () => {});
        render(<CareItemForm kind="procedure" patientId={7} workplaceId={2} specialty="001" onDone={done} stored={stored} />);
        typeIn('Počet *', '3');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect(await screen.findByText('Jiná stanice sem mezitím uložila „2“.')).toBeTruthy();
        expect((screen.getByLabelText('Počet *') as HTMLInputElement).value).toBe('3');
        const first = sent.find((call) => call.command === 'save_patient_procedure')!.args as { input: { count: number }; read: { count: number; date: string } };
        expect([first.input.count, first.read.count, first.read.date]).toEqual([3, 1, '03.12.2026']);

        // Saved again, it compares with what is stored now, and so writes what was typed.
        answer('save_patient_procedure', () => ({}));
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await waitFor(() => expect(done).toHaveBeenCalled());
        const second = sent.filter((call) => call.command === 'save_patient_procedure')[1]!.args as { input: { count: number }; read: { count: number } };
        expect([second.input.count, second.read.count]).toEqual([3, 2]);
    });

    it('takes one of each procedure under irregular care, which is all the program stores', async () => {
        render(<CareItemForm kind="procedure" patientId={7} workplaceId={2} specialty="001" irregular onDone={async () => {}}
            stored={{ date: '2026-12-03', count: 1, code: '09543' }} />);
        typeIn('Počet *', '3');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect(await screen.findByText('U pacienta s nepravidelnou péčí se výkon 09543 vykazuje jednou: počet 1.')).toBeTruthy();
        expect(sent.filter((call) => call.command === 'save_patient_procedure')).toHaveLength(0);
    });

    it('refuses a procedure code that is not five digits, and takes the refusal back once a code is picked', async () => {
        answer('search_visit_procedures_codebook', () => ({ codebookKey: 'cis_vykony', totalCount: 1, columns: [],
            rows: [{ code: '09513', name: 'TELEFONICKÁ KONZULTACE' }] }));
        render(<CareItemForm kind="procedure" patientId={7} workplaceId={2} specialty="001" onDone={async () => {}} stored={{ date: '2026-12-03', count: 1 }} />);
        typeIn('Kód výkonu *', '0951');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect(await screen.findByText('Zadejte 5místný kód výkonu.')).toBeTruthy();
        expect(sent.filter((call) => call.command === 'save_patient_procedure')).toHaveLength(0);
        typeIn('Hledat výkon (kód nebo název)', '0951');
        fireEvent.click(await screen.findByRole('option', { name: /09513/ }));
        await waitFor(() => expect(screen.queryByText('Zadejte 5místný kód výkonu.')).toBeNull());
        expect((screen.getByLabelText('Kód výkonu *') as HTMLInputElement).value).toBe('09513');
    });
});
