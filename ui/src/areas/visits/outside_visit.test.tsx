import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { cardOf } from '../../../test/card';
import { answer, sent } from '../../../test/program';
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

    it('refuses a procedure code that is not five digits', async () => {
        render(<CareItemForm kind="procedure" patientId={7} workplaceId={2} specialty="001" onDone={async () => {}} stored={{ date: '2026-12-03', count: 1 }} />);
        typeIn('Kód výkonu *', '0951');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect(await screen.findByText('Zadejte 5místný kód výkonu.')).toBeTruthy();
        expect(sent.filter((call) => call.command === 'save_patient_procedure')).toHaveLength(0);
    });
});
