import { isoDate, showDate } from '../../common/dates';

export type View = 'day' | 'week' | 'month';

const atNoon = (iso: string) => new Date(`${iso}T12:00:00`);

export function addDays(iso: string, days: number): string {
    const date = atNoon(iso);
    date.setDate(date.getDate() + days);
    return isoDate(date);
}

/// The days that a view around `day` shows: one day, Monday to Sunday, or the whole weeks of a month.
export function visibleDays(view: View, day: string): string[] {
    if (view === 'day') return [day];
    const date = atNoon(day);
    if (view === 'week') {
        const monday = addDays(day, -((date.getDay() + 6) % 7));
        return Array.from({ length: 7 }, (_, i) => addDays(monday, i));
    }
    const first = isoDate(new Date(date.getFullYear(), date.getMonth(), 1));
    const last = isoDate(new Date(date.getFullYear(), date.getMonth() + 1, 0));
    const start = addDays(first, -((atNoon(first).getDay() + 6) % 7));
    const days: string[] = [];
    for (let each = start; each <= last || days.length % 7 !== 0; each = addDays(each, 1)) days.push(each);
    return days;
}

/// The next or previous view's day.
export function step(view: View, day: string, direction: 1 | -1): string {
    if (view === 'day') return addDays(day, direction);
    if (view === 'week') return addDays(day, 7 * direction);
    const date = atNoon(day);
    return isoDate(new Date(date.getFullYear(), date.getMonth() + direction, 1));
}

/// Whether an entry from `start` to `end` (or that one day) touches the day.
export const touches = (start: string, end: string, day: string) => start <= day && (end || start) >= day;

// Entries are found by their first day only, so a view also asks for those that began a while before it.
export const margin = 31;

const weekdays = ['Po', 'Út', 'St', 'Čt', 'Pá', 'So', 'Ne'];
export const weekday = (iso: string) => weekdays[(atNoon(iso).getDay() + 6) % 7]!;

export function title(view: View, day: string): string {
    const date = atNoon(day);
    const months = ['leden', 'únor', 'březen', 'duben', 'květen', 'červen', 'červenec', 'srpen', 'září', 'říjen', 'listopad', 'prosinec'];
    if (view === 'month') return `${months[date.getMonth()]} ${date.getFullYear()}`;
    const days = visibleDays(view, day);
    const show = (iso: string) => showDate(isoDate(atNoon(iso)));
    return view === 'day' ? `${weekday(day)} ${show(day)}` : `${show(days[0]!)} – ${show(days[6]!)}`;
}
