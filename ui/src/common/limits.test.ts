import { describe, expect, it } from 'vitest';
import { readFields, type Field } from './form';

const refusalOf = (field: Field, typed: string) => readFields([field], { [field.key]: typed }).errors[field.key] ?? null;

const note: Field = { key: 'note', label: 'Poznámka', column: 'pacienti.poznamka_seznam' };
const longText: Field = { key: 'pkp', label: 'PKP', kind: 'area', column: 'pokladni_doklady.pkp' };
const total: Field = { key: 'total', label: 'Celkem', kind: 'decimal', column: 'pokladni_doklady.castka_celkem' };
const count: Field = { key: 'count', label: 'Počet', kind: 'whole', column: 'ambulantni_vykony.pocet' };
const workplace: Field = { key: 'workplace', label: 'Pracoviště', kind: 'whole', column: 'ambulantni_vykony.pracoviste_id' };

describe('a field saved into a column', () => {
    it.each([
        { field: note, shown: '255 × x', typed: 'x'.repeat(255), refusal: null },
        // A VARCHAR counts characters, not bytes.
        { field: note, shown: '255 × ř', typed: 'ř'.repeat(255), refusal: null },
        { field: note, shown: '10 000 × x', typed: 'x'.repeat(10_000), refusal: 'Nejvýše 255 znaků (zadáno 10\u00a0000).' },
        // A TEXT counts bytes.
        { field: longText, shown: '65 535 × a', typed: 'a'.repeat(65_535), refusal: null },
        { field: longText, shown: '32 768 × ř', typed: 'ř'.repeat(32_768),
            refusal: 'Text je delší, než pole pojme: nejvýše 65\u00a0535 bajtů, písmeno s diakritikou zabere dva (zadáno 65\u00a0536).' },
        { field: total, shown: '9 999 999 999,99', typed: '9 999 999 999,99', refusal: null },
        { field: total, shown: '99999999999999999999', typed: '99999999999999999999', refusal: 'Nejvýše 9\u00a0999\u00a0999\u00a0999,99.' },
        { field: total, shown: '-10000000000', typed: '-10000000000', refusal: 'Nejméně -9\u00a0999\u00a0999\u00a0999,99.' },
        { field: total, shown: '1,555', typed: '1,555', refusal: 'Nejvýše 2 desetinná místa.' },
        { field: total, shown: '1,500', typed: '1,500', refusal: null },
        { field: count, shown: '2147483647', typed: '2147483647', refusal: null },
        { field: count, shown: '2147483648', typed: '2147483648', refusal: 'Nejvýše 2\u00a0147\u00a0483\u00a0647.' },
        { field: count, shown: '-99999999999999999999999', typed: '-99999999999999999999999', refusal: 'Nejméně -2\u00a0147\u00a0483\u00a0648.' },
        { field: workplace, shown: '-1', typed: '-1', refusal: 'Nejméně 0.' },
        // A limit of its own where no column keeps the value.
        { field: { key: 'code', label: 'Kód', column: null, maxLength: 4 } satisfies Field, shown: 'ABCDE', typed: 'ABCDE', refusal: 'Nejvýše 4 znaky (zadáno 5).' },
    ])('$shown in $field.label: $refusal', ({ field, typed, refusal }) => expect(refusalOf(field, typed)).toBe(refusal));
});
