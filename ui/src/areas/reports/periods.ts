import { isoDate, monthOf, parseDate } from '../../common/dates';
import { counted, nouns } from '../../common/plural';

export interface Period {
    from: string;
    to: string;
}

const day = (year: number, month: number, date: number) => isoDate(new Date(year, month, date));

/// The periods that a practice asks for most, as of today.
export function presets(now = new Date()): [string, Period][] {
    const y = now.getFullYear();
    const m = now.getMonth();
    const quarter = Math.floor(m / 3) * 3;
    return [
        ['Tento měsíc', monthOf(now)],
        ['Minulý měsíc', { from: day(y, m - 1, 1), to: day(y, m, 0) }],
        ['Toto čtvrtletí', { from: day(y, quarter, 1), to: day(y, quarter + 3, 0) }],
        ['Tento rok', { from: day(y, 0, 1), to: day(y, 11, 31) }],
    ];
}

/// The typed period, checked: both dates real, the start not after the end, and at most `maxDays` long.
export function readPeriod(fromText: string, toText: string, maxDays = 3660): { period: Period } | { error: string } {
    const from = parseDate(fromText);
    if (!from.ok) return { error: `Od: ${from.error}` };
    const to = parseDate(toText);
    if (!to.ok) return { error: `Do: ${to.error}` };
    if (from.value > to.value) return { error: "Datum 'Od' nesmí být větší než datum 'Do'." };
    if (daysBetween(from.value, to.value) > maxDays) return { error: `Období může mít nejvýše ${counted(maxDays, nouns.day)}.` };
    return { period: { from: from.value, to: to.value } };
}

export function daysBetween(fromIso: string, toIso: string): number {
    return Math.round((Date.parse(`${toIso}T12:00:00`) - Date.parse(`${fromIso}T12:00:00`)) / 86_400_000) + 1;
}

/// The months that a period touches, each cut to the period.
export function monthsOf(period: Period): (Period & { label: string })[] {
    const months: (Period & { label: string })[] = [];
    const [startYear, startMonth] = period.from.split('-').map(Number) as [number, number];
    for (let y = startYear, m = startMonth - 1; ; m++) {
        const first = day(y, m, 1);
        if (first > period.to) break;
        const last = day(y, m + 1, 0);
        const date = new Date(y, m, 1);
        months.push({
            from: first < period.from ? period.from : first,
            to: last > period.to ? period.to : last,
            label: `${date.getMonth() + 1}/${date.getFullYear()}`,
        });
    }
    return months;
}
