// Dates as a Czech practice types them (d.m.yyyy or dd.mm.yyyy), as the page writes them (dd.mm.yyyy) and as the
// program takes them (yyyy-mm-dd).

const pad = (n: number) => String(n).padStart(2, '0');

export function isoDate(date: Date): string {
    return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export const today = () => isoDate(new Date());

/// The first and the last day (ISO) of the month that `now` lies in.
export function monthOf(now: Date): { from: string; to: string } {
    return { from: isoDate(new Date(now.getFullYear(), now.getMonth(), 1)), to: isoDate(new Date(now.getFullYear(), now.getMonth() + 1, 0)) };
}
export const nowTime = () => new Date().toTimeString().slice(0, 5);

function isRealDate(year: number, month: number, day: number): boolean {
    const date = new Date(year, month - 1, day);
    return year >= 1800 && year <= 2200 && date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day;
}

export type Parsed = { ok: true; value: string } | { ok: false; error: string };

/// Reads "d.m.yyyy" (also with spaces, or the ISO form) and checks it against the calendar; gives ISO.
export function parseDate(text: string): Parsed {
    const typed = text.trim();
    const czech = /^(\d{1,2})\.\s*(\d{1,2})\.\s*(\d{4})$/.exec(typed);
    const iso = /^(\d{4})-(\d{2})-(\d{2})$/.exec(typed);
    const [day, month, year] = czech
        ? [Number(czech[1]), Number(czech[2]), Number(czech[3])]
        : iso ? [Number(iso[3]), Number(iso[2]), Number(iso[1])] : [0, 0, 0];
    if (!czech && !iso) return { ok: false, error: 'Zadejte datum jako D.M.RRRR.' };
    if (!isRealDate(year, month, day)) return { ok: false, error: `Datum ${typed} v kalendáři neexistuje.` };
    return { ok: true, value: `${year}-${pad(month)}-${pad(day)}` };
}

/// Shows a stored date (ISO, d.m.yyyy or dd.mm.yyyy) as dd.mm.yyyy, the one form the page writes; anything else
/// as it stands.
export function showDate(stored: string | null | undefined): string {
    const text = (stored ?? '').trim();
    const iso = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
    if (iso) return `${iso[3]}.${iso[2]}.${iso[1]}`;
    const czech = /^(\d{1,2})\.(\d{1,2})\.(\d{4})/.exec(text);
    if (czech) return `${pad(Number(czech[1]))}.${pad(Number(czech[2]))}.${czech[3]}`;
    return text;
}

/// A moment that the database server stamped, which its sessions keep in UTC ("2026-01-02 10:00[:00]", ISO with a T,
/// or dd.mm.yyyy hh:mm), as dd.mm.yyyy hh:mm of this computer's clock; anything else as it stands.
export function showServerTime(stamp: string | null | undefined): string {
    const text = (stamp ?? '').trim();
    const iso = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})(?::(\d{2}))?/.exec(text);
    const czech = /^(\d{1,2})\.(\d{1,2})\.(\d{4}) (\d{1,2}):(\d{2})(?::(\d{2}))?/.exec(text);
    const [year, month, day, hour, minute, second] = iso
        ? [iso[1], iso[2], iso[3], iso[4], iso[5], iso[6]]
        : czech ? [czech[3], czech[2], czech[1], czech[4], czech[5], czech[6]] : [];
    if (!year) return showDate(text);
    const local = new Date(Date.UTC(Number(year), Number(month) - 1, Number(day), Number(hour), Number(minute), Number(second ?? 0)));
    if (Number.isNaN(local.getTime())) return text;
    return `${pad(local.getDate())}.${pad(local.getMonth() + 1)}.${local.getFullYear()} ${pad(local.getHours())}:${pad(local.getMinutes())}`;
}

/// Reads "H:MM" or "HH:MM" as a time of day.
export function parseTime(text: string): Parsed {
    const match = /^(\d{1,2}):(\d{2})$/.exec(text.trim());
    if (!match || Number(match[1]) > 23 || Number(match[2]) > 59) return { ok: false, error: 'Zadejte čas jako HH:MM (00:00–23:59).' };
    return { ok: true, value: `${pad(Number(match[1]))}:${match[2]}` };
}

/// Whole years between a birth date and a day, both ISO.
export function ageOn(birthIso: string, dayIso: string = today()): number | null {
    const birth = /^(\d{4})-(\d{2})-(\d{2})$/.exec(birthIso);
    const day = /^(\d{4})-(\d{2})-(\d{2})$/.exec(dayIso);
    if (!birth || !day) return null;
    let years = Number(day[1]) - Number(birth[1]);
    if (day[2]! + day[3]! < birth[2]! + birth[3]!) years -= 1;
    return years >= 0 ? years : null;
}
