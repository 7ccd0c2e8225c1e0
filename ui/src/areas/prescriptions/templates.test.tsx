import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer, replied, sent, refusal } from '../../../test/program';
import { Templates } from './templates';
import { refusedBesideList } from '../../../test/refused_list';

const read = { id: 3, name: 'Mast', formula: 'Rp.', dosageDs: '2x denně', quantity: '1.00', reimbursementType: 'Základní', notes: '' };
const saves = () => sent.filter((call) => call.command === 'save_magistraliter_template').map((call) => call.args);

describe('a compounded-medicine template', () => {
    it('is listed with its quantity as the field shows it', async () => {
        answer('get_magistraliter_templates', () => [{ ...read, quantity: '3.00' }]);
        render(<Templates readOnly={false} />);
        fireEvent.dblClick(await screen.findByText('Mast'));
        expect((await screen.findByLabelText('Množství *') as HTMLInputElement).value).toBe('3');
        const row = screen.getByText('Mast').closest('[role=option]')!;
        expect(row.textContent).not.toContain('3,00');
        expect(row.textContent).toContain('3');
    });

    it('sends what it read of a changed field, keeps and marks what was typed over another workstation\'s change, and then overwrites it', async () => {
        answer('get_magistraliter_templates', () => [read]);
        render(<Templates readOnly={false} />);
        fireEvent.dblClick(await screen.findByText('Mast'));
        fireEvent.input(await screen.findByLabelText('Dávkování (D.S.)'), { target: { value: '1x denně' } });
        answer('get_magistraliter_templates', () => [{ ...read, dosageDs: '3x denně', notes: 'Na noc' }]);
        answer('save_magistraliter_template', () => { throw refusal('Pole „Dávkování (D.S.)“ mezitím změnila jiná stanice: nyní obsahuje „3x denně“. Nic nebylo uloženo.', 'changedElsewhere',
            [{ key: 'dosageDs', label: 'Dávkování (D.S.)', stored: '3x denně', changedHere: true, read: '3x denně' }]); });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit šablonu' }));
        expect(await screen.findByText('Jiná stanice sem mezitím uložila „3x denně“.')).toBeTruthy();
        expect((screen.getByLabelText('Dávkování (D.S.)') as HTMLInputElement).value).toBe('1x denně');
        // What was left alone goes as read, for the program to keep the other station's notes; the quantity as its
        // field shows it, the same number as read.
        expect(saves()[0]).toEqual({ item: { ...read, dosageDs: '1x denně', quantity: '1' }, read });

        answer('save_magistraliter_template', () => null);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit šablonu' }));
        await waitFor(() => expect(saves()).toHaveLength(2));
        expect(saves()[1]).toMatchObject({ item: { dosageDs: '1x denně', notes: '' }, read: { dosageDs: '3x denně', notes: '' } });
        await replied('save_magistraliter_template', 'get_magistraliter_templates');
    });
});

describe('the templates beside a template\'s form', () => {
    it('show the template as stored once a save is refused over another workstation\'s change, and the form still compares with the one it opened', async () => {
        await refusedBesideList({
            list: 'get_magistraliter_templates', reply: (stored) => [stored], row: read, elsewhere: { dosageDs: '3x denně', name: 'Mast na noc' },
            show: () => render(<Templates readOnly={false} />), open: async () => fireEvent.dblClick(await screen.findByText('Mast')),
            field: () => screen.getByLabelText('Dávkování (D.S.)') as HTMLInputElement, typed: '1x denně', save: 'Uložit šablonu', command: 'save_magistraliter_template',
            refusal: 'Pole „Dávkování (D.S.)“ mezitím změnila jiná stanice: nyní obsahuje „3x denně“. Nic nebylo uloženo.', saved: () => null,
            listed: () => screen.getByRole('listbox', { name: 'Šablony magistraliter' }),
            shows: 'Mast na noc', untouched: (args) => (args.item as typeof read).name, untouchedNow: 'Mast na noc', keptByProgram: true,
        });
        await replied('save_magistraliter_template', 'get_magistraliter_templates');
    });
});
