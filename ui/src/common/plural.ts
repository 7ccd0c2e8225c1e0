// Czech words agree with the count before them: 1 doklad, 2–4 doklady, 0 and 5 or more dokladů.

export type Forms = readonly [one: string, few: string, many: string];

/// The form of a word (a noun, an adjective, a verb, a whole sentence) that agrees with the count.
export function pluralForm(count: number, forms: Forms): string {
    const n = Math.abs(count);
    if (n === 1) return forms[0];
    return n >= 2 && n <= 4 ? forms[1] : forms[2];
}

/// The count and its noun: "1 doklad", "3 doklady", "5 dokladů". `shown` writes the count otherwise (grouped).
export const counted = (count: number, forms: Forms, shown: string = String(count)) => `${shown} ${pluralForm(count, forms)}`;

// The nouns that the page counts, in the first case unless said otherwise.
export const nouns = {
    batch: ['dávka', 'dávky', 'dávek'],
    character: ['znak', 'znaky', 'znaků'],
    day: ['den', 'dny', 'dní'],
    /// As the object of "má" (has): 1 číslici, 3 číslice, 8 číslic.
    digitOf: ['číslici', 'číslice', 'číslic'],
    code: ['kód', 'kódy', 'kódů'],
    document: ['dokument', 'dokumenty', 'dokumentů'],
    materialItem: ['položka materiálu', 'položky materiálu', 'položek materiálu'],
    patient: ['pacient', 'pacienti', 'pacientů'],
    prescription: ['recept', 'recepty', 'receptů'],
    procedure: ['výkon', 'výkony', 'výkonů'],
    receipt: ['doklad', 'doklady', 'dokladů'],
    record: ['záznam', 'záznamy', 'záznamů'],
    trip: ['cesta', 'cesty', 'cest'],
    visit: ['návštěva', 'návštěvy', 'návštěv'],
    workplace: ['pracoviště', 'pracoviště', 'pracovišť'],
    year: ['rok', 'roky', 'let'],
} as const satisfies Record<string, Forms>;
