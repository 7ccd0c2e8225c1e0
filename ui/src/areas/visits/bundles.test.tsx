import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer, replied, sent, refusal } from '../../../test/program';
import { LoggedIn } from '../../../test/session';
import type { Reply } from '../../common/bridge';
import { ProcedureBundles } from './bundles';
import { refusedBesideList } from '../../../test/refused_list';

type Bundle = Reply<'get_procedure_bundles'>[number];
type Item = Bundle['items'][number];

const item = {
    id: 31, bundleId: 3, itemType: 'V', groupCode: '', code: '01021', name: 'Komplexní vyšetření', quantity: '1', unitPriceKc: '',
    codebookUnitPriceKc: '', diagnosis: '', points: 500, sortOrder: 1,
};
const bundle: Bundle = { id: 3, name: 'Preventivní prohlídka', defaultDiagnosis: 'Z00.0', sortOrder: 2, items: [item] };

const lastSent = (command: string) => [...sent].reverse().find((call) => call.command === command)?.args;
const field = (form: string, name: string) => document.querySelector(`#${form} [name="${name}"]`) as HTMLInputElement;
const type = (form: string, name: string, text: string) => fireEvent.input(field(form, name), { target: { value: text } });
const noteOf = (form: string, name: string) => document.getElementById(`${field(form, name).id}-note`)?.textContent;

async function openBundle() {
    answer('get_procedure_bundles', () => [bundle]);
    render(<LoggedIn><ProcedureBundles readOnly={false} openPatient={() => {}} /></LoggedIn>);
    fireEvent.dblClick(await screen.findByText('Preventivní prohlídka'));
    await screen.findByRole('button', { name: 'Uložit soubor' });
}

// What the form opened with goes beside a save, so that the program can compare it with the row as stored; a refusal
// marks the field with what the other station stored, and keeps what was typed.
describe('a procedure bundle', () => {
    it.each([
        ['name', 'Název souboru', 'Prohlídka dospělých', { name: 'Prohlídka pro řidiče' }],
        ['defaultDiagnosis', 'Výchozí diagnóza', 'Z00.1', { defaultDiagnosis: 'Z02.4' }],
        ['sortOrder', 'Pořadí', '5', { sortOrder: 7 }],
    ])('sends what it read of "%s" and marks it when another station changed it', async (key, label, typed, elsewhere) => {
        await openBundle();
        type('bundle-form', key, typed);
        answer('get_procedure_bundles', () => [{ ...bundle, ...elsewhere }]);
        answer('save_procedure_bundle', () => { throw refusal(`Pole „${label}“ mezitím změnila jiná stanice: nyní obsahuje „${Object.values(elsewhere)[0]}“. Nic nebylo uloženo.`, 'changedElsewhere',
            [{ key, label, stored: String(Object.values(elsewhere)[0]), changedHere: true, read: Object.values(elsewhere)[0] }]); });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit soubor' }));
        await waitFor(() => expect(noteOf('bundle-form', key)).toBe(`Jiná stanice sem mezitím uložila „${Object.values(elsewhere)[0]}“.`));
        expect(lastSent('save_procedure_bundle')!.read).toEqual({ id: 3, name: bundle.name, defaultDiagnosis: bundle.defaultDiagnosis, sortOrder: bundle.sortOrder });
        expect(field('bundle-form', key).value).toBe(typed);
        expect(screen.getByRole('alert').textContent).toContain('mezitím změnila jiná stanice');
        await replied('get_procedure_bundles');
    });

    it('shows the bundle as stored after a save that kept what another station changed, and the next save starts from it', async () => {
        await openBundle();
        const renamed = { ...bundle, name: 'Preventivní prohlídka dospělých' };
        type('bundle-form', 'defaultDiagnosis', 'Z00.1');
        answer('get_procedure_bundles', () => [renamed]);
        answer('save_procedure_bundle', () => ({ ...renamed, defaultDiagnosis: 'Z00.1' }));
        fireEvent.click(screen.getByRole('button', { name: 'Uložit soubor' }));
        await waitFor(() => expect(field('bundle-form', 'name').value).toBe('Preventivní prohlídka dospělých'));
        expect(field('bundle-form', 'defaultDiagnosis').value).toBe('Z00.1');
        expect(document.getElementById('bundle-panel')!.getAttribute('aria-label')).toBe('Soubor Preventivní prohlídka dospělých');
        await replied('save_procedure_bundle', 'get_procedure_bundles');

        type('bundle-form', 'sortOrder', '5');
        answer('get_procedure_bundles', () => [{ ...renamed, defaultDiagnosis: 'Z00.1' }]);
        answer('save_procedure_bundle', () => ({ ...renamed, defaultDiagnosis: 'Z00.1', sortOrder: 5 }));
        fireEvent.click(screen.getByRole('button', { name: 'Uložit soubor' }));
        await waitFor(() => expect(lastSent('save_procedure_bundle')!.input).toMatchObject({ sortOrder: 5 }));
        expect(lastSent('save_procedure_bundle')!.input).toMatchObject({ name: 'Preventivní prohlídka dospělých', defaultDiagnosis: 'Z00.1' });
        await replied('save_procedure_bundle', 'get_procedure_bundles');
    });

    it('sends what it read of an item and marks the field that another station changed', async () => {
        await openBundle();
        fireEvent.dblClick(screen.getByText('Komplexní vyšetření'));
        await screen.findByRole('button', { name: 'Uložit položku' });
        type('bundle-item-form', 'quantity', '2');
        answer('get_procedure_bundles', () => [{ ...bundle, items: [{ ...item, quantity: '3' }] }]);
        answer('save_procedure_bundle_item', () => { throw refusal('Pole „Množství“ mezitím změnila jiná stanice: nyní obsahuje „3“. Nic nebylo uloženo.', 'changedElsewhere',
            [{ key: 'quantity', label: 'Množství', stored: '3', changedHere: true, read: '3' }]); });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit položku' }));
        await waitFor(() => expect(noteOf('bundle-item-form', 'quantity')).toBe('Jiná stanice sem mezitím uložila „3“.'));
        expect(lastSent('save_procedure_bundle_item')!.read).toMatchObject({ id: 31, code: '01021', name: 'Komplexní vyšetření', quantity: '1' });
        expect(lastSent('save_procedure_bundle_item')!.input).toMatchObject({ quantity: '2' });
        expect(field('bundle-item-form', 'quantity').value).toBe('2');
        await replied('get_procedure_bundles');
    });

    // An item is saved in a form of its own: the program names the refused quantity by the field's key alone.
    it('marks an item\'s quantity that the database refused at its field, which takes the focus', async () => {
        await openBundle();
        fireEvent.dblClick(screen.getByText('Komplexní vyšetření'));
        await screen.findByRole('button', { name: 'Uložit položku' });
        type('bundle-item-form', 'quantity', '3');
        answer('save_procedure_bundle_item', () => { throw refusal('Chyba při ukládání položky souboru: Hodnota v poli „Množství“ je mimo rozsah, který databáze dovolí; nic se neuložilo.',
            'valueRefused', [{ key: 'quantity', label: 'Množství' }]); });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit položku' }));
        await waitFor(() => expect(noteOf('bundle-item-form', 'quantity')).toBe('Tuto hodnotu databáze nepřijala; proč, stojí u tlačítka.'));
        await waitFor(() => expect(document.activeElement).toBe(field('bundle-item-form', 'quantity')));
        expect(field('bundle-item-form', 'quantity').value).toBe('3');
    });
});

// A delete takes the bundle that the screen showed and no other: it sends what it read, and where the program finds the
// bundle stored otherwise, the refusal stays beside the form and the list is read again.
describe('a procedure bundle\'s delete', () => {
    it('sends the bundle and the item as read', async () => {
        await openBundle();
        answer('delete_procedure_bundle_item', () => null);
        fireEvent.click(screen.getByRole('button', { name: 'Odebrat' }));
        await waitFor(() => expect(document.getElementById('question-yes')).not.toBeNull());
        fireEvent.click(document.getElementById('question-yes')!);
        await waitFor(() => expect(lastSent('delete_procedure_bundle_item')).toBeTruthy());
        expect(lastSent('delete_procedure_bundle_item')).toEqual({ itemId: 31, read: item });
        await replied();
    });

    it('keeps the form and reads the list again where the bundle is stored otherwise', async () => {
        await openBundle();
        const elsewhere = { ...bundle, id: 3, name: 'cílené vyšetření' };
        answer('get_procedure_bundles', () => [elsewhere]);
        answer('delete_procedure_bundle', () => {
            throw refusal('Pole „Název souboru“ mezitím změnila jiná stanice: nyní obsahuje „cílené vyšetření“. Nic se nesmazalo: záznam je uložen jinak, než jak jej ukazovala obrazovka.', 'changedElsewhere');
        });
        const reads = sent.filter((call) => call.command === 'get_procedure_bundles').length;
        fireEvent.click(screen.getByRole('button', { name: 'Smazat soubor…' }));
        await waitFor(() => expect(document.getElementById('question-yes')).not.toBeNull());
        fireEvent.click(document.getElementById('question-yes')!);
        await waitFor(() => expect(screen.getByRole('alert').textContent).toContain('Nic se nesmazalo'));
        expect(lastSent('delete_procedure_bundle')).toEqual({ bundleId: 3, read: { id: 3, name: bundle.name, defaultDiagnosis: bundle.defaultDiagnosis, sortOrder: bundle.sortOrder }, readItems: [item] });
        await waitFor(() => expect(sent.filter((call) => call.command === 'get_procedure_bundles').length).toBeGreaterThan(reads));
        expect(await screen.findByText('cílené vyšetření')).toBeTruthy();
        expect(document.getElementById('bundle-form')).not.toBeNull();
    });
});

// A refusal of an item that another station removed is the item's: the bundle around it is still there.
describe('a bundle\'s item removed at another station', () => {
    it('is refused in its own form, the bundle keeps its buttons, and the bundle opened again starts clean', async () => {
        await openBundle();
        fireEvent.dblClick(screen.getByText('Komplexní vyšetření'));
        await screen.findByRole('button', { name: 'Uložit položku' });
        type('bundle-item-form', 'quantity', '2');
        answer('get_procedure_bundles', () => [{ ...bundle, items: [] }]);
        answer('save_procedure_bundle_item', () => { throw refusal('Záznam mezitím smazala jiná stanice; nic se neuložilo.', 'deletedElsewhere'); });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit položku' }));
        await waitFor(() => expect(document.querySelector('#bundle-item-form [role=alert]')?.textContent).toContain('mezitím smazala jiná stanice'));
        await replied('get_procedure_bundles');
        const panel = document.getElementById('bundle-panel')!;
        expect(panel.classList.contains('record-gone')).toBe(false);
        expect(document.getElementById('bundle-form')!.classList.contains('record-gone')).toBe(false);
        expect(document.getElementById('bundle-item-form')!.classList.contains('record-gone')).toBe(true);

        // What was typed in the item's form is asked about first.
        fireEvent.dblClick(screen.getByText('Preventivní prohlídka'));
        await waitFor(() => expect(document.getElementById('question-yes')).not.toBeNull());
        fireEvent.click(document.getElementById('question-yes')!);
        await waitFor(() => expect(document.getElementById('bundle-item-form')).toBeNull());
        expect(screen.queryByText(/mezitím smazala jiná stanice/)).toBeNull();
        for (const name of ['Uložit soubor', 'Smazat soubor…', 'Přidat položku'])
            expect(screen.getByRole('button', { name }), name).toBeTruthy();
        expect(document.querySelector('.record-gone')).toBeNull();
        await replied();
    });
});

describe('the bundles beside a bundle\'s form', () => {
    it('show the bundle as stored once a save is refused over another workstation\'s change, and the form still compares with the one it opened', async () => {
        await refusedBesideList({
            list: 'get_procedure_bundles', reply: (stored) => [stored], row: bundle as never, elsewhere: { name: 'Prohlídka pro řidiče', defaultDiagnosis: 'Z02.4' },
            show: () => render(<LoggedIn><ProcedureBundles readOnly={false} openPatient={() => {}} /></LoggedIn>),
            open: async () => {
                fireEvent.dblClick(await screen.findByText('Preventivní prohlídka'));
                await screen.findByRole('button', { name: 'Uložit soubor' });
            },
            field: () => field('bundle-form', 'name'), typed: 'Prohlídka dospělých', save: 'Uložit soubor', command: 'save_procedure_bundle',
            refusal: 'Pole „Název souboru“ mezitím změnila jiná stanice: nyní obsahuje „Prohlídka pro řidiče“. Nic nebylo uloženo.',
            saved: (args) => ({ ...bundle, ...(args.input as object) }), listed: () => screen.getByRole('listbox', { name: 'Soubory výkonů' }), shows: 'Prohlídka pro řidiče',
            untouched: (args) => (args.input as Bundle).defaultDiagnosis, untouchedNow: 'Z02.4', keptByProgram: true,
        });
        await replied('save_procedure_bundle', 'get_procedure_bundles');
    });

    it('show the items as stored once an item\'s save is refused over another workstation\'s change', async () => {
        const row = () => document.querySelector('#bundle-items [data-key="31"]') as HTMLElement;
        await refusedBesideList({
            list: 'get_procedure_bundles', reply: (stored) => [{ ...bundle, items: [stored] }], row: item as never,
            elsewhere: { quantity: '3', name: 'Vyšetření dospělého' },
            show: () => render(<LoggedIn><ProcedureBundles readOnly={false} openPatient={() => {}} /></LoggedIn>),
            open: async () => {
                fireEvent.dblClick(await screen.findByText('Preventivní prohlídka'));
                fireEvent.dblClick(await screen.findByText('Komplexní vyšetření'));
                await screen.findByRole('button', { name: 'Uložit položku' });
            },
            field: () => field('bundle-item-form', 'quantity'), typed: '2', save: 'Uložit položku', command: 'save_procedure_bundle_item',
            refusal: 'Pole „Množství“ mezitím změnila jiná stanice: nyní obsahuje „3“. Nic nebylo uloženo.',
            saved: (args) => ({ ...bundle, items: [{ ...item, ...(args.input as object) }] }), listed: row, shows: 'Vyšetření dospělého',
            untouched: (args) => (args.input as Item).name, untouchedNow: 'Vyšetření dospělého', keptByProgram: true,
        });
        await replied('save_procedure_bundle_item', 'get_procedure_bundles');
    });
});
