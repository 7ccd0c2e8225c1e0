import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { today } from '../../common/dates';
import { ErrorLine, useSave } from '../../common/form';
import { useReadAgainAfterRefusal } from '../../common/fresh_row';
import { usePanel, Workspace } from '../../common/workspace';
import { CalendarForm } from './calendar_form';
import { margin, addDays, step, title, touches, visibleDays, weekday, type View } from './calendar_days';
import './reports.css';
import './calendar.css';

export type CalendarEvent = Reply<'get_calendar_events'>[number];

const detailParts = (event: CalendarEvent) => [event.patientBirthNumber, event.patientPhone || 'bez telefonu', `poj. ${event.patientInsuranceCode}`];
const patientLine = (event: CalendarEvent) => [event.patientName, ...detailParts(event)].join(' · ');
// A narrow day breaks the line between its parts, never inside a birth number or a phone number. A month's cell
// keeps them on one line that it cuts, so there they are one text: each node more is laid out on every new month.
const patientDetails = (event: CalendarEvent, view: View) =>
    view === 'month' ? ` ${detailParts(event).join(' · ')}`
        : [' ', ...detailParts(event).flatMap((part, at) => [...(at ? [' · '] : []), <span class="detail">{part}</span>])];

// A month's cell shows the first entries that fit in it, and the day's button for the rest below them: entries drawn
// beyond the cell's end would be cut off out of sight, yet laid out and in the keyboard's way. Until the cells have
// been measured, it shows its first four.
const monthShown = 4;
/// What a month's cells were measured to hold: the grid's height and the heights of a cell's lines.
type MonthSizes = { grid: number; date: number; entry: number; more: number };
/// How many of a day's entries its month cell shows.
export function shownInCell(sizes: MonthSizes | null, weeks: number, count: number): number {
    if (!sizes || sizes.entry <= 0) return Math.min(count, monthShown);
    // The rows share the grid's height, a line apart, and are at least 80 px high; a cell keeps 2 px above and below.
    const room = Math.max(80, (sizes.grid - (weeks - 1)) / weeks) - 4 - sizes.date;
    if (count * sizes.entry <= room) return count;
    return Math.max(1, Math.floor((room - sizes.more) / sizes.entry));
}
// A busy week holds some 350 entries. A list that comes draws more of each day's first entries than a screen shows,
// and the rest in the frame after, so that the days show without waiting for what is out of sight.
const drawnFirst = 25;

const rangeOf = (days: string[]) => `${days[0]}|${days[days.length - 1]}`;

/// The practice's diary by day, week or month. Only the shown days (and a margin before them) are loaded.
export function Calendar(props: MenuAreaProps) {
    const [view, setShownView] = useState<View>('week');
    const [day, setShownDay] = useState(today());
    const [events, setEvents] = useState<CalendarEvent[] | null>(null);
    const [loadError, setLoadError] = useState('');
    const [drawnWhole, setDrawnWhole] = useState(true);
    const panel = usePanel<CalendarEvent | { dateStart: string }>();
    const open = panel.open;
    const save = useSave('Diář');
    const days = useMemo(() => visibleDays(view, day), [view, day]);

    // Nothing orders two calls: a list asked for before a change on this screen may answer after it, and then it is
    // asked for again; an older range's list never replaces a newer one's.
    const asked = useRef(0);
    const changes = useRef(0);
    // The days whose list was asked for last.
    const askedFor = useRef('');
    // Only a new range is drawn in two frames: a list read again over the same days keeps every entry drawn, and with
    // it the focus that one of them may hold.
    const load = (newRange = false, shown = days, inView = view): Promise<void> => {
        const mine = ++asked.current;
        const before = changes.current;
        askedFor.current = rangeOf(shown);
        return invoke('get_calendar_events', { fromDate: addDays(shown[0]!, -margin), toDate: shown[shown.length - 1]! }).then(
            (found) => {
                if (mine !== asked.current) return;
                if (before !== changes.current) return load(newRange, shown, inView);
                setEvents(found);
                // A month's cells draw their first few entries only, all in the list's own frame.
                if (newRange && inView !== 'month') setDrawnWhole(false);
                setLoadError('');
            },
            (failure) => void (mine === asked.current && setLoadError(errorText(failure))),
        );
    };
    // A press that shows other days asks for their list at once, before the page draws them, so that the program reads
    // while the page draws.
    const show = (nextView: View, nextDay: string) => {
        const shown = visibleDays(nextView, nextDay);
        if (rangeOf(shown) !== rangeOf(days)) void load(true, shown, nextView);
        setShownView(nextView);
        setShownDay(nextDay);
    };
    const setView = (nextView: View) => show(nextView, day);
    const setDay = (nextDay: string) => show(view, nextDay);
    // Days shown otherwise (the first showing) are asked for before the frame that shows them is drawn.
    useLayoutEffect(() => {
        if (askedFor.current !== rangeOf(days)) void load(true);
    }, [days[0], days[days.length - 1]]);
    useReadAgainAfterRefusal(() => load());
    // The form keeps the entry that it opened, which it compares with, while the days beside it are read again.
    // Another entry opened over the form takes its place: what was typed there goes only on a yes. The entry already
    // open stays as it is.
    const openEvent = (event: CalendarEvent) => {
        if (open && 'id' in open && open.id === event.id) return;
        panel.replace(event);
    };

    const replace = (stored: CalendarEvent) => {
        ++changes.current;
        setEvents((now) => [...(now ?? []).filter((event) => event.id !== stored.id), stored]
            .sort((a, b) => (a.dateStart + a.timeStart).localeCompare(b.dateStart + b.timeStart) || a.id - b.id));
    };
    // Marking an entry done sends the entry as read with only the mark changed: the program keeps what another
    // workstation stored meanwhile in every other field.
    const toggleDone = (event: CalendarEvent) =>
        save.run(async () => replace(await invoke('save_calendar_event', { input: { ...event, completed: !event.completed }, read: event })));

    // Each shown day's entries, sought once a list or a range, not at each look of a cell: each entry is put on the
    // days it touches, in the list's order.
    const byDay = useMemo(() => {
        const found = new Map(days.map((iso): [string, CalendarEvent[]] => [iso, []]));
        for (const event of events ?? []) {
            if (!event.dateEnd || event.dateEnd === event.dateStart) found.get(event.dateStart)?.push(event);
            else for (const iso of days) if (touches(event.dateStart, event.dateEnd, iso)) found.get(iso)!.push(event);
        }
        return found;
    }, [events, days]);
    const onDay = (iso: string) => byDay.get(iso) ?? [];
    useEffect(() => {
        if (drawnWhole) return;
        const next = requestAnimationFrame(() => setDrawnWhole(true));
        return () => cancelAnimationFrame(next);
    }, [drawnWhole]);
    const grid = useRef<HTMLDivElement>(null);
    const [monthSizes, setMonthSizes] = useState<MonthSizes | null>(null);
    const measuredWidth = useRef(0);
    // Measured once a month has been drawn (so after its frame, when nothing is left to lay out) and whenever the grid
    // changes its size. The tallest entry seen at the grid's width counts, so that a cell never holds more than fit.
    useEffect(() => {
        const shown = grid.current;
        if (view !== 'month' || !shown) return;
        const measure = () => {
            const date = shown.querySelector<HTMLElement>('.calendar-date')?.offsetHeight ?? 0;
            // An entry that gave way to the day's button is measured by what it holds, not by the room it was left.
            const entry = Math.max(...[...shown.querySelectorAll<HTMLElement>('.calendar-event')]
                .map((each) => each.scrollHeight + each.offsetHeight - each.clientHeight), 0);
            const more = shown.querySelector<HTMLElement>('.more-events')?.offsetHeight ?? date;
            const sameWidth = measuredWidth.current === shown.clientWidth;
            measuredWidth.current = shown.clientWidth;
            setMonthSizes((was) => {
                const seen = sameWidth ? was : null;
                const now = { grid: shown.clientHeight, date, entry: Math.max(entry, seen?.entry ?? 0), more: Math.max(more, seen?.more ?? 0) };
                return was && Object.entries(now).every(([key, value]) => was[key as keyof MonthSizes] === value) ? was : now;
            });
        };
        measure();
        if (typeof ResizeObserver === 'undefined') return;
        const resized = new ResizeObserver(measure);
        resized.observe(shown);
        return () => resized.disconnect();
    }, [view, events, days]);
    const weeks = days.length / 7;
    const inCell = (iso: string) => shownInCell(monthSizes, weeks, onDay(iso).length);
    const drawnOf = (iso: string) => (view === 'month' ? onDay(iso).slice(0, inCell(iso)) : drawnWhole ? onDay(iso) : onDay(iso).slice(0, drawnFirst));
    return (
        <div class="area-with-panel" id="calendar">
            <div class="area-main">
                <div class="toolbar calendar-toolbar">
                    <div role="group" aria-label="Zobrazení">
                        {([['day', 'Den'], ['week', 'Týden'], ['month', 'Měsíc']] as [View, string][]).map(([key, label]) => (
                            <button type="button" class={view === key ? '' : 'quiet'} aria-pressed={view === key} id={`calendar-${key}`}
                                onClick={() => setView(key)}>{label}</button>
                        ))}
                    </div>
                    <button type="button" class="quiet" aria-label="Předchozí" id="calendar-previous" onClick={() => setDay(step(view, day, -1))}>◀</button>
                    <button type="button" class="quiet" id="calendar-today" onClick={() => setDay(today())}>Dnes</button>
                    <button type="button" class="quiet" aria-label="Další" id="calendar-next" onClick={() => setDay(step(view, day, 1))}>▶</button>
                    <strong id="calendar-title">{title(view, day)}</strong>
                    {!props.readOnly && <button type="button" id="new-calendar-event" onClick={() => panel.replace({ dateStart: view === 'day' ? day : today() })}>Nová událost</button>}
                </div>
                {loadError && <p class="error" role="alert">{loadError}</p>}
                <ErrorLine text={save.error} />
                {!events && !loadError && <p class="list-state">Načítám…</p>}
                {events && (
                    <div ref={grid} class={`calendar-grid ${view}${open ? ' beside' : ''}`} role="grid" aria-label={title(view, day)}>
                        {days.map((iso) => (
                            <div role="gridcell" class={`calendar-day${iso === today() ? ' today' : ''}${view === 'month' && iso.slice(5, 7) !== day.slice(5, 7) ? ' other-month' : ''}`}
                                data-day={iso} onDblClick={() => !props.readOnly && panel.replace({ dateStart: iso })}>
                                <div class="calendar-date">{`${weekday(iso)} ${Number(iso.slice(8))}.${Number(iso.slice(5, 7))}.`}</div>
                                {drawnOf(iso).map((event) => (
                                    <div class={`calendar-event${event.completed ? ' done' : ''}`} data-event={event.id}>
                                        {/* Not disabled while a mark is saved, which would take the focus from it: a press meanwhile does
                                            nothing. Saved on the click, while the press is known, so that a refusal finds the diary. */}
                                        <input type="checkbox" checked={event.completed} disabled={props.readOnly} aria-disabled={save.busy || undefined}
                                            aria-label={`Splněno: ${event.summary}`}
                                            onClick={(click) => (save.busy ? click.preventDefault() : void toggleDone(event))} />
                                        <button type="button" class="quiet event-open" data-edit={event.id} title={view === 'month' ? event.summary : undefined}
                                            onClick={() => openEvent(event)}>
                                            {event.timeStart && <span class="time">{event.timeStart}</span>}{` ${event.summary}`}
                                        </button>
                                        {event.patientId !== null && (
                                            // A month's cell holds what fits of the patient's line; the whole line is its tooltip.
                                            <span class="event-patient" title={view === 'month' ? patientLine(event) : undefined}>
                                                <button type="button" class="quiet" title="Otevřít kartu pacienta"
                                                    onClick={() => props.openPatient(event.patientId!)}>
                                                    {event.patientName === event.summary ? 'karta pacienta' : event.patientName}</button>
                                                <span class="muted">{patientDetails(event, view)}</span>
                                            </span>
                                        )}
                                    </div>
                                ))}
                                {view === 'month' && onDay(iso).length > inCell(iso) && (
                                    <button type="button" class="quiet more-events" onClick={() => show('day', iso)}>
                                        {`další ${onDay(iso).length - inCell(iso)}…`}
                                    </button>
                                )}
                            </div>
                        ))}
                    </div>
                )}
            </div>
            {open && (
                <Workspace id="calendar-panel" panel={panel} title={'id' in open ? 'Událost' : 'Nová událost'} onClose={() => panel.show(null)}>
                    <CalendarForm key={panel.key} stored={open} readOnly={props.readOnly}
                        onSaved={(stored) => { replace(stored); panel.opened.done(stored); }}
                        onDeleted={(id) => { ++changes.current; setEvents((now) => (now ?? []).filter((event) => event.id !== id)); panel.opened.close(); }} />
                </Workspace>
            )}
        </div>
    );
}
