import { describe, expect, it } from 'vitest';
import { goneRefusal, isGone } from './gone';

describe('a refusal over a record deleted at another workstation', () => {
    // The program says the sentence of its kind whole beside the text that the steps it passed through led with their
    // words; a record that a step no longer found has no sentence of its own.
    it.each([
        ['the save, as the program says it', 'Záznam mezitím smazala jiná stanice; nic se neuložilo.', 'Záznam mezitím smazala jiná stanice; nic se neuložilo.',
            'Záznam mezitím smazala jiná stanice; nic se neuložilo.'],
        ['the delete, as the program says it', 'Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.', 'Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.',
            'Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.'],
        ['a row that a step after the save no longer found', 'Chyba při čtení: záznam už v databázi není (mezitím jej mohl smazat jiný uživatel)', '',
            'Záznam mezitím smazala jiná stanice; nic se neuložilo.'],
        ['a file, behind the clause of its command', 'Chyba při ukládání souboru dávky: Záznam mezitím smazala jiná stanice; žádný soubor se nezapsal.',
            'Záznam mezitím smazala jiná stanice; žádný soubor se nezapsal.', 'Záznam mezitím smazala jiná stanice; žádný soubor se nezapsal.'],
        ['a document that the record is made from, named', 'Doklad ID 2 z dávky č. 1 (03/2026) mezitím smazala jiná stanice; nic se nevytvořilo.',
            'Doklad ID 2 z dávky č. 1 (03/2026) mezitím smazala jiná stanice; nic se nevytvořilo.', 'Doklad ID 2 z dávky č. 1 (03/2026) mezitím smazala jiná stanice; nic se nevytvořilo.'],
        ['the invoice in words that do not say what became of it', 'Faktura už v databázi není (mezitím ji smazala jiná stanice).', '',
            'Záznam mezitím smazala jiná stanice; nic se neuložilo.'],
    ])('is told whole, with the list read again: %s', async (_, error, sentence, told) => {
        const { Refused } = await import('./bridge');
        const failure = new Refused(error, { kind: 'deletedElsewhere', fields: [], sentence });
        expect(isGone(failure)).toBe(true);
        expect(goneRefusal(failure, 'Seznam cest')).toBe(`${told} Seznam cest je načten znovu.`);
        // Where the screen names no list, as the program said it.
        expect(goneRefusal(failure)).toBe(sentence || error);
    });

    it.each([
        ['a field that another station changed', 'Pole „Km“ mezitím změnila jiná stanice: nyní obsahuje „14“.', 'changedElsewhere', []],
        ['a line of the record that another station deleted', 'Materiál 0012345: jiná stanice jej mezitím smazala. Nic nebylo uloženo.', 'deletedElsewhere',
            [{ key: 'material.12', label: 'Materiál 0012345', stored: null }]],
        ['the same words without the kind', 'Záznam mezitím smazala jiná stanice; nic se neuložilo.', 'other', []],
    ])('is not taken for %s', async (_, error, kind, fields) => {
        const { Refused } = await import('./bridge');
        expect(isGone(new Refused(error, { kind, fields }))).toBe(false);
        expect(isGone(error)).toBe(false);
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
        const line = new Refused('Věta.', { kind: 'deletedElsewhere', fields: [{ key: 'procedures.12', label: 'Výkon 09511', stored: null }] });
        expect(isGone(line)).toBe(false);
    });
});
