import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer, replied, sent } from '../../../test/program';
import { LoggedIn } from '../../../test/session';
import { parameterField } from './parameter_editor';
import { SystemSettings } from './settings';
import { refusedBesideList } from '../../../test/refused_list';

const parameters = [
    { key: 'db_schema_verze', value: '43', dataType: 'INT', description: 'Verze schématu' },
    { key: 'kontrola_vykonu_pri_opusteni_karty', value: '1', dataType: 'BOOL', description: 'Kontrolovat výkony' },
    { key: 'pocet_dni', value: '7', dataType: 'INT', description: 'Počet dní' },
    { key: 'sazba', value: '1.5', dataType: 'DECIMAL', description: 'Sazba' },
    { key: 'koeficient', value: '5.20', dataType: 'DECIMAL', description: 'Koeficient' },
    { key: 'titulek_programu', value: 'Ambulance', dataType: 'VARCHAR', description: 'Titulek' },
    { key: 'vykony_kontrola_pracoviste', value: 'VAROVAT', dataType: 'VARCHAR', description: 'Kontrola výkonů pracoviště' },
];

async function open(key: string) {
    answer('get_system_parameters', () => parameters);
    answer('update_system_parameter', (args) => ({ ...parameters.find((p) => p.key === (args.input as { key: string }).key)!, ...(args.input as object) }));
    answer('get_system_status', () => ({ programTitle: 'Nový titulek' }));
    cleanup();
    render(<LoggedIn><SystemSettings readOnly={false} openPatient={() => {}} /></LoggedIn>);
    await replied();
    fireEvent.click(await screen.findByText(key, { selector: '.list-row span span' }));
    await waitFor(() => expect(valueField()).toBeTruthy());
}
const updates = () => sent.filter((call) => call.command === 'update_system_parameter').map((call) => call.args.input);
const valueField = () => document.querySelector('#parameter-form [name=value]') as HTMLInputElement;
const save = () => fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));

describe('a system parameter', () => {
    it('of a decimal is listed as its field shows it, with a comma and without padding', async () => {
        await open('Koeficient');
        expect(valueField().value).toBe('5,2');
        const row = screen.getByText('Koeficient', { selector: '.list-row span span' }).closest('.list-row')!;
        expect(row.textContent).toContain('5,2');
        expect(row.textContent).not.toContain('5.2');
    });

    it.each([
        ['Filtrovat čekárnu podle pracoviště (0 = Ne, 1 = Ano)', 'Filtrovat čekárnu podle pracoviště'],
        ['Kontrolovat při opuštění karty pacienta, zda je u poslední návštěvy zadán alespoň jeden výkon (1 = Ano, 0 = Ne)',
            'Kontrolovat při opuštění karty pacienta, zda je u poslední návštěvy zadán alespoň jeden výkon'],
        ['Archivovat laboratorní XML', 'Archivovat laboratorní XML'],
        ['', 'Zapnuto'],
    ])('of yes or no described as "%s" has its box labelled "%s", not by its key', (description, label) => {
        const field = parameterField({ key: 'cekarna_podle_pracoviste', value: '1', dataType: 'BOOL', description } as never);
        expect(field.label).toBe(label);
        expect(field.label).not.toContain('cekarna_podle_pracoviste');
    });

    it('is edited by its type: a tick sends 1 or 0, a decimal keeps its comma, a whole number is checked', async () => {
        await open('kontrola_vykonu_pri_opusteni_karty');
        expect(valueField().checked).toBe(true);
        fireEvent.change(valueField(), { target: { checked: false } });
        save();
        await waitFor(() => expect(updates()).toEqual([{ key: 'kontrola_vykonu_pri_opusteni_karty', value: '0' }]));

        await open('sazba');
        expect(valueField().value).toBe('1,5');
        fireEvent.input(valueField(), { target: { value: '2,25' } });
        save();
        await waitFor(() => expect(updates()).toHaveLength(2));
        expect(updates()[1]).toEqual({ key: 'sazba', value: '2,25' });

        await open('pocet_dni');
        expect(valueField().value).toBe('7');
        fireEvent.input(valueField(), { target: { value: '12a' } });
        save();
        await screen.findByText('Zadejte celé číslo.');
        expect(updates()).toHaveLength(2);
    });

    it('keeps the schema version read-only and offers the procedure check as its three values', async () => {
        await open('db_schema_verze');
        expect(valueField().disabled).toBe(true);
        expect(screen.queryByRole('button', { name: 'Uložit' })).toBeNull();
        await open('vykony_kontrola_pracoviste');
        expect(valueField().tagName).toBe('SELECT');
        expect([...(valueField() as unknown as HTMLSelectElement).options].map((o) => o.value)).toEqual(['VAROVAT', 'POUZE_POVOLENE', 'VYP']);
    });

    it('labels the value by its Czech description and names the key beside it', async () => {
        await open('titulek_programu');
        expect(screen.getByLabelText('Titulek', { selector: '#parameter-form [name=value]' })).toBe(valueField());
        expect(screen.getByText('Parametr titulek_programu')).toBeTruthy();
        expect(screen.getByRole('complementary', { name: 'Titulek' })).toBeTruthy();
    });

    it('refreshes the header title after the program title is saved', async () => {
        await open('titulek_programu');
        fireEvent.input(valueField(), { target: { value: 'Ordinace Pod Lipami' } });
        save();
        await waitFor(() => expect(sent.some((call) => call.command === 'get_system_status')).toBe(true));
        await replied('get_system_status');
    });
});

describe('the list beside a parameter\'s form', () => {
    it('shows the value as stored once a save is refused over another workstation\'s change, and saving again overwrites it', async () => {
        const days = parameters.find((each) => each.key === 'pocet_dni')!;
        await refusedBesideList({
            list: 'get_system_parameters', reply: (stored) => [stored], row: days, elsewhere: { value: '9' },
            show: () => render(<LoggedIn><SystemSettings readOnly={false} openPatient={() => {}} /></LoggedIn>),
            open: async () => {
                fireEvent.click(await screen.findByText('pocet_dni', { selector: '.list-row span span' }));
                await waitFor(() => expect(valueField()).toBeTruthy());
            },
            field: valueField, typed: '12',
            save: 'Uložit', command: 'update_system_parameter', refusal: 'Pole „Hodnota“ mezitím změnila jiná stanice: nyní obsahuje „9“.',
            fields: [{ key: 'value', label: 'Hodnota', stored: '9', changedHere: true, read: '9' }],
            saved: (args) => ({ ...days, ...(args.input as object) }), listed: () => document.getElementById('parameters')!, shows: '9',
            untouched: (args) => (args.read as typeof days).value, untouchedNow: '9',
        });
        await replied('update_system_parameter');
    });
});
