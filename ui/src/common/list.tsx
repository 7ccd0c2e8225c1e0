import type { ComponentChildren, JSX } from 'preact';
import { useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useVirtualRows } from './virtual';

export interface Column<T> {
    key: string;
    label: string;
    /// A CSS grid width, e.g. "2fr" or "90px".
    width?: string;
    value: (row: T) => string | number;
    /// What the cell shows, when not the value itself.
    render?: (row: T) => ComponentChildren;
    align?: 'right';
    /// A row is not read by it: where the list is too narrow for all columns, such columns give way, the highest first.
    givesWay?: number;
}

const gap = 8;
// The rows' padding and a scroll bar beside them.
const sidePadding = 32;

/// The least width a column needs: its fixed width, or the least of a minmax; a bare share needs little.
function leastWidth(width: string | undefined) {
    const fixed = /^(\d+)px$/.exec(width ?? '') ?? /^minmax\((\d+)px,/.exec(width ?? '');
    return fixed ? Number(fixed[1]) : 40;
}

/// The columns that fit into `room` pixels: those that give way go, the highest first, until the rest fits.
export function columnsThatFit<T>(columns: Column<T>[], room: number | null): Column<T>[] {
    if (room === null) return columns;
    const shown = [...columns];
    const needed = () => shown.reduce((sum, column) => sum + leastWidth(column.width), 0) + gap * (shown.length - 1) + sidePadding;
    while (needed() > room) {
        const next = Math.max(...shown.map((column) => column.givesWay ?? 0));
        if (next <= 0) break;
        shown.splice(shown.findIndex((column) => column.givesWay === next), 1);
    }
    return shown;
}

const rowHeight = 26;

const czechDate = /^(\d{1,2})\.(\d{1,2})\.(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?/;
const isoDate = /^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?/;
const timeOfDay = /^(\d{1,2}):(\d{2})(?::(\d{2}))?$/;

/// Where a cell sorts: a date (with its time, if any) or a time of day by its value, as "2.1.2026" comes after
/// "31.12.2025"; anything else as before, a number by its value and a text by its words. Empty cells come first, then
/// dates, then times, then the rest.
function sortPlace(value: string | number): [number, number | string] {
    if (typeof value === 'number') return [3, value];
    const text = value.trim();
    if (!text) return [0, 0];
    const czech = czechDate.exec(text);
    const iso = czech ? null : isoDate.exec(text);
    const parts = czech ? [czech[3], czech[2], czech[1], czech[4], czech[5], czech[6]] : iso?.slice(1, 7);
    if (parts) {
        const [year, month, day, hour, minute, second] = parts.map((part) => Number(part ?? 0));
        return [1, ((year! * 100 + month!) * 100 + day!) * 1e6 + (hour! * 100 + minute!) * 100 + second!];
    }
    const time = timeOfDay.exec(text);
    if (time) return [2, Number(time[1]) * 3600 + Number(time[2]) * 60 + Number(time[3] ?? 0)];
    return [3, text];
}

const collator = new Intl.Collator('cs', { numeric: true });

/// The order of two cells of a column, ascending.
export function compareCells(a: string | number, b: string | number): number {
    const [placeA, x] = sortPlace(a);
    const [placeB, y] = sortPlace(b);
    if (placeA !== placeB) return placeA - placeB;
    return typeof x === 'number' && typeof y === 'number' ? x - y : collator.compare(String(x), String(y));
}

/// The row chosen in a list, held by its key and given as the list has it now: once the list is read again without it
/// (another station deleted it), none is chosen, so that nothing offered beside the list acts on a row that is gone.
export function useChosenRow<T>(rows: T[] | null | undefined, key: (row: T) => unknown): [T | null, (row: T | null) => void] {
    const [chosen, setChosen] = useState<T | null>(null);
    const listed = chosen === null ? null : rows?.find((row) => key(row) === key(chosen)) ?? null;
    return [listed, setChosen];
}

/// The ticked keys that the list still has: a row that another station deleted is no longer among them.
export function stillListed<K, T>(ticked: Set<K>, rows: T[] | null | undefined, key: (row: T) => K): Set<K> {
    const listed = new Set((rows ?? []).map(key));
    return new Set([...ticked].filter((each) => listed.has(each)));
}

/// A list in one of four states: loading (rows null), failed, empty or filled. Headers sort, arrows move, Enter opens,
/// and only the rows in view are drawn.
export function DataList<T>(props: {
    id?: string;
    label: string;
    rows: T[] | null;
    error?: string;
    empty: string;
    columns: Column<T>[];
    rowKey: (row: T) => string | number;
    onOpen?: (row: T) => void;
    selected?: T | null;
    onSelect?: (row: T) => void;
    rowClass?: (row: T) => string;
    /// Sorted as given until a header is clicked.
    initialSort?: { key: string; down: boolean };
}) {
    const [sort, setSort] = useState(props.initialSort ?? null);
    const sorted = useMemo(() => {
        if (!props.rows || !sort) return props.rows ?? [];
        const column = props.columns.find((c) => c.key === sort.key);
        if (!column) return props.rows;
        const sign = sort.down ? -1 : 1;
        return [...props.rows].sort((a, b) => sign * compareCells(column.value(a), column.value(b)));
    }, [props.rows, sort]);
    const [own, setOwn] = useState<T | null>(null);
    const current = props.selected !== undefined ? props.selected : own;
    const select = (row: T) => (props.onSelect ? props.onSelect(row) : setOwn(row));
    const index = current ? sorted.findIndex((row) => props.rowKey(row) === props.rowKey(current)) : -1;
    const virtual = useVirtualRows(sorted.length, rowHeight);
    // The list's own width decides which columns show; a list that has not been laid out shows them all.
    const box = useRef<HTMLDivElement>(null);
    const [room, setRoom] = useState<number | null>(null);
    useLayoutEffect(() => {
        const element = box.current;
        if (!element || typeof ResizeObserver === 'undefined') return;
        const measure = () => setRoom(element.clientWidth > 0 ? element.clientWidth : null);
        // A list that waits for its rows is measured by the observer's first report, in the frame that draws it: a
        // layout forced here would hold back the commands that its screen asks for meanwhile.
        if (props.rows) measure();
        const observer = new ResizeObserver(measure);
        observer.observe(element);
        return () => observer.disconnect();
    }, []);
    const columns = columnsThatFit(props.columns, room);
    const template = columns.map((c) => c.width ?? '1fr').join(' ');
    // Where the columns are wider than the list, the head scrolls sideways with the rows, and the rows with the head
    // when Tab reaches a header out of view.
    const head = useRef<HTMLDivElement>(null);
    const follow = (from: HTMLElement | null, to: HTMLElement | null) => {
        if (from && to && to.scrollLeft !== from.scrollLeft) to.scrollLeft = from.scrollLeft;
    };

    function onKey(event: JSX.TargetedKeyboardEvent<HTMLDivElement>) {
        const page = Math.max(1, Math.floor((virtual.scroller.current?.clientHeight ?? 400) / rowHeight) - 1);
        const steps: Record<string, number> = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page };
        const step = steps[event.key];
        if (step !== undefined && sorted.length) {
            event.preventDefault();
            const next = Math.max(0, Math.min(sorted.length - 1, index + step));
            select(sorted[next]!);
            virtual.scrollTo(next);
        } else if (event.key === 'Enter' && !event.ctrlKey && !event.altKey && current && props.onOpen) {
            event.preventDefault();
            props.onOpen(current);
        }
    }

    let body: ComponentChildren;
    if (props.error) body = <p class="error" role="alert">{props.error}</p>;
    else if (!props.rows) body = <p class="list-state">Načítám…</p>;
    else if (!props.rows.length) body = <p class="list-state empty">{props.empty}</p>;
    return (
        <div class="data-list" id={props.id} ref={box}>
            <div class="list-head" role="row" style={{ gridTemplateColumns: template }} ref={head}
                onScroll={() => follow(head.current, virtual.scroller.current)}>
                {columns.map((column) => (
                    <button type="button" class={`head-cell${column.align === 'right' ? ' right' : ''}`} role="columnheader"
                        aria-sort={sort?.key === column.key ? (sort.down ? 'descending' : 'ascending') : undefined}
                        // The engine leaves a header half out of view when a part of it shows.
                        onFocus={(event) => event.currentTarget.scrollIntoView({ block: 'nearest', inline: 'nearest' })}
                        onClick={() => setSort({ key: column.key, down: sort?.key === column.key ? !sort.down : false })}>
                        {column.label}{sort?.key === column.key ? (sort.down ? ' ▼' : ' ▲') : ''}
                    </button>
                ))}
            </div>
            {body ?? (
                <div class="list-rows" ref={virtual.scroller} tabIndex={0} role="listbox" aria-label={props.label} onKeyDown={onKey}
                    onScroll={() => follow(virtual.scroller.current, head.current)}>
                    <div style={{ height: `${virtual.totalSize}px`, position: 'relative' }}>
                        {virtual.items.map((item) => {
                            const row = sorted[item.index]!;
                            const chosen = item.index === index;
                            return (
                                <div key={props.rowKey(row)} role="option" aria-selected={chosen} data-key={props.rowKey(row)}
                                    class={`list-row${chosen ? ' selected' : ''} ${props.rowClass?.(row) ?? ''}`}
                                    style={{ top: `${item.start}px`, gridTemplateColumns: template }}
                                    onClick={() => select(row)} onDblClick={() => props.onOpen?.(row)}>
                                    {columns.map((column) => (
                                        <span class={column.align === 'right' ? 'right' : ''}>{column.render ? column.render(row) : column.value(row)}</span>
                                    ))}
                                </div>
                            );
                        })}
                    </div>
                </div>
            )}
        </div>
    );
}
