import { describe, expect, it, vi } from 'vitest';
import { render } from '@testing-library/preact';
import { fieldsChangedElsewhere, readBasis, rebase, saveComparing, useReadAgainAfterRefusal } from './fresh_row';
import { Refused } from './bridge';

describe('a save over a row changed elsewhere', () => {
    const opened = { id: 4, note: 'ráno', log: 'založeno', items: [{ code: 'A' }], sent: false };

    it.each([
        ['keeps what another workstation wrote where the person changed nothing', { ...opened },
            { ...opened, log: 'založeno\nodesláno', sent: true }, { log: 'založeno\nodesláno', sent: true, note: 'ráno' }],
        ['sends what the person typed over the other change of the same value', { ...opened, note: 'večer' },
            { ...opened, note: 'v poledne' }, { note: 'večer' }],
        ['compares lists by their content', { ...opened, items: [{ code: 'A' }] },
            { ...opened, items: [{ code: 'B' }] }, { items: [{ code: 'B' }] }],
        ['keeps a value that only the stored row has', { ...opened },
            { ...opened, insurer: '111' }, { insurer: '111' }],
    ])('%s', (_, edited, now, expected) => {
        expect(rebase(opened, edited, now)).toMatchObject(expected);
    });

    it('sends the form as it is when the row is new or gone', () => {
        const edited = { ...opened, note: 'večer' };
        expect(rebase(opened, edited, null)).toEqual(edited);
    });

    it('sends a key that the stored row lacks, such as one that only the save takes', () => {
        const withActor = { ...opened, actorUsername: '' };
        expect(rebase(withActor, { ...opened, actorUsername: 'lekar' }, { ...opened })).toMatchObject({ actorUsername: 'lekar' });
    });
});

describe('what a save says it read', () => {
    const opened = { id: 4, note: 'ráno', until: '31.12.2015' };

    it('gives the opened value of what the person changed and the stored value of the rest', () => {
        const now = { ...opened, note: 'večer', until: '30.06.2016' };
        expect(readBasis(opened, { ...opened, note: 'v poledne', until: '2015-12-31' }, now)).toEqual({ id: 4, note: 'ráno', until: '30.06.2016' });
    });

    it('takes a date that the form gives back written otherwise as left alone, and sends the stored one', () => {
        const now = { ...opened, until: '30.06.2016' };
        const edited = { ...opened, until: '2015-12-31' };
        expect(rebase(opened, edited, now)).toEqual({ ...opened, until: '2016-06-30' });
        expect(readBasis(opened, { ...opened, until: '2016-01-31' }, now)).toEqual({ ...opened, until: '31.12.2015' });
    });

    it('takes a decimal that the form gives back without its places as left alone', () => {
        const weighed = { id: 4, weight: '72.50' };
        expect(rebase(weighed, { ...weighed, weight: '72.5' }, { ...weighed, weight: '74.00' })).toEqual({ id: 4, weight: '74.00' });
        expect(rebase(weighed, { ...weighed, weight: '72.5' }, weighed)).toEqual({ id: 4, weight: '72.5' });
        expect(readBasis(weighed, { ...weighed, weight: '72.5' }, { ...weighed, weight: '74.00' })).toEqual({ id: 4, weight: '74.00' });
    });
});

describe('a save saved again after a refusal', () => {
    it('overwrites the field refused and still leaves alone what another workstation stored where the person typed nothing', async () => {
        const opened = { id: 4, note: 'ráno', dose: '1' };
        // The form still shows the opened dose: the person changed only the note.
        const edited = { ...opened, note: 'v poledne' };
        const now = { ...opened, note: 'večer', dose: '2' };
        const basis = { current: opened };
        const reads: object[] = [];
        const refused = saveComparing(basis, edited, now, async (read) => {
            reads.push(read);
            throw new Refused('Pole „Poznámka“ mezitím změnila jiná stanice: nyní obsahuje „večer“.',
                { kind: 'changedElsewhere', fields: [{ key: 'note', label: 'Poznámka', stored: 'večer' }] });
        });
        await expect(refused).rejects.toBeInstanceOf(Refused);
        await saveComparing(basis, edited, now, async (read) => reads.push(read));
        expect(reads).toEqual([{ id: 4, note: 'ráno', dose: '2' }, { id: 4, note: 'večer', dose: '2' }]);
        expect(rebase(basis.current, edited, now)).toEqual({ id: 4, note: 'v poledne', dose: '2' });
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
        await expect(saveComparing({ current: opened }, { ...opened, note: 'večer' }, opened, async () => { throw refusal; })).rejects.toBe(refusal);
        expect(read).toHaveBeenCalledTimes(reads);
        unmount();
    });
});
