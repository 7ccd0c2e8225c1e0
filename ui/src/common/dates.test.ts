import { describe, expect, it } from 'vitest';

// The practice's clock runs an hour ahead of UTC in winter and two in summer; the database's runs in UTC.
process.env.TZ = 'Europe/Prague';

import { birthNumberCases } from './birth_number.cases';
import { readBirthNumber } from './birth_number';
import { parseDate, parseTime, showDate, showServerTime } from './dates';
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

describe("a time that the database stamped", () => {
    it.each([
        ['02.01.2026 10:00', '02.01.2026 11:00'],
        ['2026-01-02 10:00:00', '02.01.2026 11:00'],
        ['2026-07-01T22:30:59', '02.07.2026 00:30'],
        // The night the clocks go forward: 01:00 UTC is already 03:00.
        ['2026-03-29 00:59:00', '29.03.2026 01:59'],
        ['2026-03-29 01:00:00', '29.03.2026 03:00'],
        ['31.12.2026 23:15', '01.01.2027 00:15'],
    ])('%s reads as %s on the practice\'s clock', (stamp, shown) => expect(showServerTime(stamp)).toBe(shown));

    it('keeps a date alone as a date, and anything else as it stands', () => {
        expect(showServerTime('2026-01-02')).toBe('02.01.2026');
        expect(showServerTime('')).toBe('');
        expect(showServerTime('nikdy')).toBe('nikdy');
    });
});
