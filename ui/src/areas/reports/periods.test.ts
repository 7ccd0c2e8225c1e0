import { describe, expect, it } from 'vitest';
import { visibleDays } from './calendar_days';
import { monthsOf, presets, readPeriod } from './periods';

describe('a report period', () => {
    it('is refused when a date is not in the calendar, the start is after the end, or it is too long', () => {
        expect(readPeriod('31.2.2026', '31.3.2026')).toEqual({ error: 'Od: Datum 31.2.2026 v kalendáři neexistuje.' });
        expect(readPeriod('1.4.2026', '31.3.2026')).toEqual({ error: "Datum 'Od' nesmí být větší než datum 'Do'." });
        expect(readPeriod('1.1.2020', '31.12.2026', 366)).toEqual({ error: 'Období může mít nejvýše 366 dní.' });
        expect(readPeriod('1.3.2026', '1.3.2026')).toEqual({ period: { from: '2026-03-01', to: '2026-03-01' } });
    });

    it('offers the month, the previous month, the quarter and the year of today', () => {
        const [month, previous, quarter, year] = presets(new Date(2026, 0, 15)).map(([, period]) => period);
        expect(month).toEqual({ from: '2026-01-01', to: '2026-01-31' });
        expect(previous).toEqual({ from: '2025-12-01', to: '2025-12-31' });
        expect(quarter).toEqual({ from: '2026-01-01', to: '2026-03-31' });
        expect(year).toEqual({ from: '2026-01-01', to: '2026-12-31' });
    });

    it('is split into its months, the first and last cut to the period', () => {
        expect(monthsOf({ from: '2025-11-15', to: '2026-02-10' })).toEqual([
            { from: '2025-11-15', to: '2025-11-30', label: '11/2025' },
            { from: '2025-12-01', to: '2025-12-31', label: '12/2025' },
            { from: '2026-01-01', to: '2026-01-31', label: '1/2026' },
            { from: '2026-02-01', to: '2026-02-10', label: '2/2026' },
        ]);
    });
});

describe('the diary', () => {
    it('shows whole weeks from Monday, for a week and for a month', () => {
        expect(visibleDays('week', '2026-12-31')).toEqual(['2026-12-28', '2026-12-29', '2026-12-30', '2026-12-31', '2027-01-01', '2027-01-02', '2027-01-03']);
        const february = visibleDays('month', '2026-02-10');
        expect(february[0]).toBe('2026-01-26');
        expect(february.length % 7).toBe(0);
        expect(february[february.length - 1]).toBe('2026-03-01');
    });
});

describe("a period's statistics", () => {
    it('are the sums of its months, dated from the first to the last', async () => {
        const { sumOf } = await import('./statistics');
        const month = (dateFrom: string, dateTo: string, n: number) => ({
            dateFrom, dateTo, patientsByLastVisit: n, activePatientsByLastVisit: n - 1, totalVisits: 10 * n, totalProcedures: 20 * n,
            totalZulp: n, totalPrescriptions: 2 * n, totalVaccinations: 0, totalSickLeaves: 1, activeSickLeaves: n % 2,
        });
        expect(sumOf([month('01.01.2026', '31.01.2026', 3), month('01.02.2026', '28.02.2026', 4)])).toEqual({
            dateFrom: '01.01.2026', dateTo: '28.02.2026', patientsByLastVisit: 7, activePatientsByLastVisit: 5, totalVisits: 70,
            totalProcedures: 140, totalZulp: 7, totalPrescriptions: 14, totalVaccinations: 0, totalSickLeaves: 2, activeSickLeaves: 1,
        });
    });
});
