import { describe, expect, it, vi } from 'vitest';
import { render } from '@testing-library/preact';
import { fieldsChangedElsewhere, saveAsRead, useReadAgainAfterRefusal } from './fresh_row';
import { Refused } from './bridge';

describe('a save saved again after a refusal', () => {
    it('overwrites the field refused and still leaves alone what another workstation stored where the person typed nothing', async () => {
        const opened = { id: 4, note: 'ráno', dose: '1' };
        // The form still shows the opened dose: the person changed only the note.
        const edited = { ...opened, note: 'v poledne' };
        const now = { ...opened, note: 'večer', dose: '2' };
        const basis = { current: opened };
        const reads: object[] = [];
        const marks: Record<string, string>[] = [];
        const refused = saveAsRead(basis, edited, async () => now, async (read) => {
            reads.push(read);
            throw new Refused('Pole „Poznámka“ mezitím změnila jiná stanice: nyní obsahuje „večer“.',
                { kind: 'changedElsewhere', fields: [{ key: 'note', label: 'Poznámka', stored: 'večer' }] });
        }, (errors) => marks.push(errors));
        await expect(refused).rejects.toBeInstanceOf(Refused);
        await saveAsRead(basis, edited, async () => now, async (read) => reads.push(read));
        // The dose goes as read, for the program to keep the stored one.
        expect(reads).toEqual([opened, { id: 4, note: 'večer', dose: '1' }]);
        expect(marks).toEqual([{ note: 'Jiná stanice sem mezitím uložila „večer“.' }]);
    });

    it('reads the row only after a refusal', async () => {
        const readNow = vi.fn(async () => ({ id: 4 }));
        await saveAsRead({ current: { id: 4 } }, { id: 4 }, readNow, async () => true);
        expect(readNow).not.toHaveBeenCalled();
    });
});

describe('the mark beside a field changed elsewhere', () => {
    it.each([
        ['a quantity', { quantity: '1.000' }, { quantity: '3' }, { quantity: '2.000' }, '„2“'],
        ['a point value', { pointValue: '1.0000' }, { pointValue: '1,2' }, { pointValue: '1.1500' }, '„1,15“'],
        ['a date', { due: '2027-01-01' }, { due: '2027-01-10' }, { due: '2027-01-04' }, '„04.01.2027“'],
        ['a text that looks like a number where a text was typed', { note: '1.10' }, { note: 'verze' }, { note: '1.20' }, '„1.20“'],
    ])('names %s as its field shows it', (_, opened, edited, now, shown) => {
        const key = Object.keys(opened)[0]!;
        expect(fieldsChangedElsewhere(opened, edited, now)[key]).toBe(`Jiná stanice sem mezitím uložila ${shown}.`);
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
        await expect(saveAsRead({ current: opened }, { ...opened, note: 'večer' }, async () => opened, async () => { throw refusal; })).rejects.toBe(refusal);
        expect(read).toHaveBeenCalledTimes(reads);
        unmount();
    });
});
