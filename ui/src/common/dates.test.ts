import { describe, expect, it } from 'vitest';
import { birthNumberCases } from './birth_number.cases';
import { readBirthNumber } from './birth_number';
import { parseDate, parseTime, showDate } from './dates';
import { parseDecimal } from './numbers';

describe('a typed date', () => {
    it.each([
        ['28.12.2026', '2026-12-28'], ['1.2.2024', '2024-02-01'], [' 29. 2. 2024 ', '2024-02-29'], ['2026-12-28', '2026-12-28'],
    ])('%s reads as %s', (typed, iso) => expect(parseDate(typed)).toEqual({ ok: true, value: iso }));

    it.each(['31.2.2025', '29.2.2025', '0.1.2025', '12/28/2026', '28.12.26', 'zítra', '32.01.2025'])('%s is refused in Czech', (typed) => {
        const parsed = parseDate(typed);
        expect(parsed.ok).toBe(false);
        if (!parsed.ok) expect(parsed.error).toMatch(/Datum|Zadejte/);
    });

    it('is shown as dd.mm.yyyy whichever form is stored', () => {
        expect(showDate('2026-12-28')).toBe('28.12.2026');
        expect(showDate('2028-06-30')).toBe('30.06.2028');
        expect(showDate('5.1.2026')).toBe('05.01.2026');
        expect(showDate('')).toBe('');
    });

    it('takes times of day only', () => {
        expect(parseTime('8:05')).toEqual({ ok: true, value: '08:05' });
        expect(parseTime('25:99').ok).toBe(false);
        expect(parseTime('hodne').ok).toBe(false);
    });
});

describe('a typed decimal', () => {
    it.each([['12,5', '12.5'], ['1 234,50', '1234.50'], ['72.4', '72.4']])('%s is sent as %s', (typed, sent) =>
        expect(parseDecimal(typed)).toEqual({ ok: true, value: sent }));
    it.each(['abc', '1,2,3', ''])('%s is refused', (typed) => expect(parseDecimal(typed).ok).toBe(false));
    it('refuses zero and below where only positive values make sense', () => {
        expect(parseDecimal('-5', { positive: true }).ok).toBe(false);
        expect(parseDecimal('0', { positive: true }).ok).toBe(false);
    });
});

describe('a birth number', () => {
    it.each(birthNumberCases.valid)('%s is born %s, sex %s', (typed, birthDate, sex) =>
        expect(readBirthNumber(typed)).toEqual({ ok: true, number: { digits: typed.replace('/', ''), birthDate, sex } }));
    it.each(birthNumberCases.invalid)('%s cannot be valid', (typed) => expect(readBirthNumber(typed).ok).toBe(false));
});
