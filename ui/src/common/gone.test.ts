import { describe, expect, it } from 'vitest';
import { goneRefusal, isGone } from './gone';

describe('a refusal over a record deleted at another workstation', () => {
    it.each([
        ['the save, as the program says it', 'Záznam mezitím smazala jiná stanice; nic se neuložilo.', 'Záznam mezitím smazala jiná stanice; nic se neuložilo.'],
        ['the delete, as the program says it', 'Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.', 'Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.'],
        ['a row that a step after the save no longer found', 'Chyba při čtení: záznam už v databázi není (mezitím jej mohl smazat jiný uživatel)', 'Záznam mezitím smazala jiná stanice; nic se neuložilo.'],
        // Every kind ends with its own clause, and the owner of a new record may be what is gone: the sentence whole,
        // without the clause that leads it.
        ['a file, behind the clause of its command', 'Chyba při ukládání souboru dávky: Záznam mezitím smazala jiná stanice; žádný soubor se nezapsal.',
            'Záznam mezitím smazala jiná stanice; žádný soubor se nezapsal.'],
        ['the patient of a new record', 'Chyba při ukládání návštěvy: pacienta mezitím smazala jiná stanice; nic se neuložilo.',
            'Pacienta mezitím smazala jiná stanice; nic se neuložilo.'],
        ['a document that the record is made from, named', 'Doklad 1001 v dávce už není: Záznam mezitím smazala jiná stanice; nic se nevytvořilo.',
            'Doklad 1001 v dávce už není: Záznam mezitím smazala jiná stanice; nic se nevytvořilo.'],
        ['the invoice in words that do not say what became of it', 'Faktura už v databázi není (mezitím ji smazala jiná stanice).',
            'Záznam mezitím smazala jiná stanice; nic se neuložilo.'],
    ])('is told whole, with the list read again: %s', (_, said, told) => {
        expect(isGone(said)).toBe(true);
        expect(goneRefusal(said, 'Seznam cest')).toBe(`${told} Seznam cest je načten znovu.`);
    });

    it('is told as the program said it where the screen names no list', () => {
        expect(goneRefusal('Chyba: Záznam mezitím smazala jiná stanice; nic se neodeslalo.')).toBe('Záznam mezitím smazala jiná stanice; nic se neodeslalo.');
        expect(goneRefusal('Chyba při čtení: záznam už v databázi není')).toBe('Chyba při čtení: záznam už v databázi není');
    });

    it.each([
        ['a field that another station changed', 'Pole „Km“ mezitím změnila jiná stanice: nyní obsahuje „14“.'],
        ['a line of the record that another station deleted', 'Materiál 0012345: jiná stanice jej mezitím smazala. Nic nebylo uloženo.'],
    ])('is not taken for %s', (_, said) => {
        expect(isGone(said)).toBe(false);
    });
});

describe('a refusal told by its kind', () => {
    it('is known by the kind that the program gives it, whatever its words say', async () => {
        const { Refused } = await import('./bridge');
        const { isChangedElsewhere } = await import('./fresh_row');
        const { isBusyElsewhere } = await import('../areas/billing/billing_values');
        const gone = new Refused('Adresáta „OSSZ Beroun“ nelze uložit.', { kind: 'deletedElsewhere', fields: [] });
        const changed = new Refused('Uložení odmítnuto.', { kind: 'changedElsewhere', fields: [{ key: 'phone', label: 'Telefon', stored: '603 111 222' }] });
        const held = new Refused('Zkuste to za chvíli.', { kind: 'heldElsewhere', fields: [] });
        const refused = new Refused('Text v poli „Poznámka“ je delší, než databáze dovolí; nic se neuložilo.', { kind: 'valueRefused', fields: [] });
        expect([gone, changed, held, refused].map((failure) => [isGone(failure), isChangedElsewhere(failure), isBusyElsewhere(failure)]))
            .toEqual([[true, false, false], [false, true, false], [false, false, true], [false, false, false]]);
    });

    it('leaves the record open where what another station deleted is a line that the refusal names', async () => {
        const { Refused } = await import('./bridge');
        const line = new Refused('Věta.', { kind: 'deletedElsewhere', fields: [{ key: '12', label: 'Výkon 09511', stored: null }] });
        expect(isGone(line)).toBe(false);
    });
});
