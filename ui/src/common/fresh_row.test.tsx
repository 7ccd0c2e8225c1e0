import { describe, expect, it, vi } from 'vitest';
import { render } from '@testing-library/preact';
import { basisAfterRefusal, saveAsRead, storedAsShown, useReadAgainAfterRefusal } from './fresh_row';
import { valueRefused } from './refusal_marks';
import { Refused } from './bridge';

describe('a save saved again after a refusal', () => {
    it('overwrites the field refused, as the refusal says it is stored, and still leaves alone what the person did not change', async () => {
        const opened = { id: 4, note: 'ráno', dose: '1', given: '2027-01-04' };
        // The form still shows the opened dose: the person changed the note and the date.
        const edited = { ...opened, note: 'v poledne', given: '2027-01-05' };
        const basis = { current: opened };
        const reads: object[] = [];
        const marks: Record<string, string>[] = [];
        const refused = saveAsRead(basis, async (read) => {
            reads.push(read);
            throw new Refused('Pole „Poznámka“, „Podáno“ mezitím změnila jiná stanice: …',
                { kind: 'changedElsewhere', fields: [{ key: 'note', label: 'Poznámka', stored: 'večer', changedHere: true, read: 'večer' },
                    { key: 'given', label: 'Podáno', stored: '06.01.2027', changedHere: true, read: '2027-01-06' }] });
        }, (errors) => marks.push(errors));
        await expect(refused).rejects.toBeInstanceOf(Refused);
        await saveAsRead(basis, async (read) => reads.push(read));
        // The dose goes as read, for the program to keep what another station stored there; the refused fields as stored
        // now, in the form that the record's read gives them.
        expect(reads).toEqual([opened, { id: 4, note: 'večer', dose: '1', given: '2027-01-06' }]);
        expect(marks).toEqual([{ note: 'Jiná stanice sem mezitím uložila „večer“.', given: 'Jiná stanice sem mezitím uložila „06.01.2027“.' }]);
        expect(edited.note).toBe('v poledne');
    });

    it('overwrites a line\'s field refused at its line, drops a line deleted elsewhere, and leaves a field left alone here as read', () => {
        const opened = { id: 4, note: 'ráno', items: [{ id: 7, count: 1, code: '09511' }, { id: 8, count: 2, code: '09513' }] };
        const changed = new Refused('…', { kind: 'changedElsewhere', fields: [
            { key: 'items.8.count', label: 'Počet výkonu 09513', stored: '3', changedHere: true, read: 3 },
            // Changed elsewhere while the save ran, in a field that the person left alone: the program keeps it.
            { key: 'note', label: 'Poznámka', stored: 'večer' }] });
        expect(basisAfterRefusal(opened, changed)).toEqual({ ...opened, items: [{ id: 7, count: 1, code: '09511' }, { id: 8, count: 3, code: '09513' }] });
        const deleted = new Refused('…', { kind: 'deletedElsewhere', fields: [{ key: 'items.7', label: 'Výkon 09511', stored: null }] });
        expect(basisAfterRefusal(opened, deleted)).toEqual({ ...opened, items: [{ id: 8, count: 2, code: '09513' }] });
    });

    it('marks a value refused at its field, of a record being added too, and compares the next save with what it read before', async () => {
        const marks: Record<string, string>[] = [];
        const tooLong = new Refused('Text v poli „Pohlaví“ je delší, než databáze dovolí (nejvýše 1 znak); nic se neuložilo.',
            { kind: 'valueRefused', fields: [{ key: 'sex', label: 'Pohlaví', stored: null }] });
        await expect(saveAsRead(null, async (read) => { expect(read).toBeNull(); throw tooLong; }, (errors) => marks.push(errors))).rejects.toBe(tooLong);
        const basis = { current: { id: 4, sex: 'Z' } };
        // A field without a name of its own on the screen is still named by its key; a line's field is the line's to mark.
        const unnamed = new Refused('Jeden z textů je delší, než databáze dovolí; nic se neuložilo.',
            { kind: 'valueRefused', fields: [{ key: 'orthoanomalie', label: '', stored: null }, { key: 'items.amount', label: 'Částka', stored: null }] });
        await expect(saveAsRead(basis, async () => { throw unnamed; }, (errors) => marks.push(errors))).rejects.toBe(unnamed);
        expect(marks).toEqual([{ sex: valueRefused }, { orthoanomalie: valueRefused }]);
        expect(basis.current).toEqual({ id: 4, sex: 'Z' });
    });
});

describe('the mark beside a field changed elsewhere', () => {
    it.each([
        ['a quantity', '2.000', '3', '2'],
        ['a point value', '1.1500', '1,2', '1,15'],
        ['a date', '2027-01-04', '2027-01-10', '04.01.2027'],
        ['a text that looks like a number where a text was typed', '1.20', 'verze', '1.20'],
    ])('names %s as its field shows it', (_, stored, typed, shown) => {
        expect(storedAsShown(stored, typed)).toBe(shown);
    });
});

describe('a list beside a form', () => {
    function List(props: { read: () => void }) {
        useReadAgainAfterRefusal(props.read);
        return null;
    }

    it.each([
        ['a field changed elsewhere', new Refused('Pole „Popis“ mezitím změnila jiná stanice: nyní obsahuje „Z interny“.',
            { kind: 'changedElsewhere', fields: [{ key: 'description', label: 'Popis', stored: 'Z interny' }] }), 1],
        ['a line deleted elsewhere', new Refused('Materiál 0012345: jiná stanice jej mezitím smazala. Nic nebylo uloženo.',
            { kind: 'deletedElsewhere', fields: [{ key: 'material.12', label: 'Materiál 0012345', stored: null }] }), 1],
        ['a row deleted elsewhere', new Refused('Chyba: záznam už v databázi není (mezitím jej mohl smazat jiný uživatel)', { kind: 'deletedElsewhere' }), 1],
        ['a refusal of what was typed', 'Zadejte datum.', 0],
        ['words of another station without a kind', 'Pole „Popis“ mezitím změnila jiná stanice.', 0],
    ])('reads its rows again after the refusal of %s', async (_, refusal, reads) => {
        const read = vi.fn();
        const { unmount } = render(<List read={read} />);
        const opened = { id: 4, note: 'ráno' };
        await expect(saveAsRead({ current: opened }, async () => { throw refusal; })).rejects.toBe(refusal);
        expect(read).toHaveBeenCalledTimes(reads);
        unmount();
    });
});
