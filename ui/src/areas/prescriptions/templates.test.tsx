import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer, sent } from '../../../test/program';
import { Templates } from './templates';

const read = { id: 3, name: 'Mast', formula: 'Rp.', dosageDs: '2x denně', quantity: '1.00', reimbursementType: 'Základní', notes: '' };
const saves = () => sent.filter((call) => call.command === 'save_magistraliter_template').map((call) => call.args);

describe('a compounded-medicine template', () => {
    it('sends what it read of a changed field, keeps and marks what was typed over another workstation\'s change, and then overwrites it', async () => {
        answer('get_magistraliter_templates', () => [read]);
        render(<Templates readOnly={false} />);
        fireEvent.dblClick(await screen.findByText('Mast'));
        fireEvent.input(await screen.findByLabelText('Dávkování (D.S.)'), { target: { value: '1x denně' } });
        answer('get_magistraliter_templates', () => [{ ...read, dosageDs: '3x denně', notes: 'Na noc' }]);
        answer('save_magistraliter_template', () => { throw 'Pole „Dávkování (D.S.)“ mezitím změnila jiná stanice: nyní obsahuje „3x denně“. Nic nebylo uloženo.'; });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit šablonu' }));
        expect(await screen.findByText('Jiná stanice sem mezitím uložila „3x denně“.')).toBeTruthy();
        expect((screen.getByLabelText('Dávkování (D.S.)') as HTMLInputElement).value).toBe('1x denně');
        expect(saves()[0]).toEqual({ item: { ...read, dosageDs: '1x denně', notes: 'Na noc' },
            read: { ...read, notes: 'Na noc' } });

        answer('save_magistraliter_template', () => null);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit šablonu' }));
        await waitFor(() => expect(saves()).toHaveLength(2));
        expect(saves()[1]).toMatchObject({ item: { dosageDs: '1x denně', notes: 'Na noc' }, read: { dosageDs: '3x denně' } });
    });
});
