import { describe, expect, it } from 'vitest';
import { goneRefusal, isGone } from './gone';

describe('a refusal over a record deleted at another workstation', () => {
    it.each([
        ['the save, as the program says it', 'Záznam mezitím smazala jiná stanice; nic se neuložilo.', 'Záznam mezitím smazala jiná stanice; nic se neuložilo.'],
        ['the delete, as the program says it', 'Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.', 'Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.'],
        ['a row that a step after the save no longer found', 'Chyba při čtení: záznam už v databázi není (mezitím jej mohl smazat jiný uživatel)', 'Záznam mezitím smazala jiná stanice; nic se neuložilo.'],
    ])('is told whole, with the list read again: %s', (_, said, told) => {
        expect(isGone(said)).toBe(true);
        expect(goneRefusal(said, 'Seznam cest')).toBe(`${told} Seznam cest je načten znovu.`);
    });

    it('is not taken for any other refusal', () => {
        expect(isGone('Pole „Km“ mezitím změnila jiná stanice: nyní obsahuje „14“.')).toBe(false);
    });
});
