import { useEffect, useRef } from 'preact/hooks';
import { namesLine, refusalKind, refusedFields } from './bridge';
import { isGone } from './gone';
import { fieldMarks } from './refusal_marks';

/// A save refused since another workstation changed one of the fields or lines that the person changed; the refusal
/// names each with what it holds now, and the next save overwrites it.
export const isChangedElsewhere = (failure: unknown) => refusalKind(failure) === 'changedElsewhere';
/// A save refused since another workstation deleted a line that the person changed: the refusal names the line, and
/// the record stays.
export const isDeletedElsewhere = (failure: unknown) =>
    refusalKind(failure) === 'deletedElsewhere' && refusedFields(failure).some(namesLine);

const czechDate = /^(\d{1,2})\.(\d{1,2})\.(\d{4})$/;
const typedNumber = (value: unknown) => typeof value === 'number' || (typeof value === 'string' && /^-?\d+([.,]\d+)?$/.test(value.trim()));
const typedDate = (value: unknown) => typeof value === 'string' && (/^\d{4}-\d{2}-\d{2}$/.test(value.trim()) || czechDate.test(value.trim()));

/// A stored value as the field that the person typed into shows it, not as the database spells it: a decimal without
/// its trailing zeros and with a comma ("2.000" is "2", "1.1500" is "1,15"), a date as dd.mm.yyyy.
export function storedAsShown(stored: unknown, typed: unknown): string {
    const text = String(stored ?? '').trim();
    if (/^-?\d+\.\d+$/.test(text) && typedNumber(typed)) return String(Number(text)).replace('.', ',');
    const iso = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
    if (iso && typedDate(typed)) return `${iso[3]}.${iso[2]}.${iso[1]}`;
    return String(stored ?? '');
}

/// What the next save compares with once one was refused over another workstation's change: each field and line field
/// that the refusal names as changed here too takes what is stored now, as the record's read gives it, so that saving
/// again overwrites it; a line that another workstation deleted is no longer read. Every other field stays as read,
/// which the form still shows, so that it is not taken for a change and sent back over what is stored there.
export function basisAfterRefusal<T extends object>(basis: T, failure: unknown): T {
    const out: Record<string, unknown> = { ...(basis as Record<string, unknown>) };
    const deleted = refusalKind(failure) === 'deletedElsewhere';
    for (const field of refusedFields(failure)) {
        const [list, member, key] = field.key.split('.');
        if (!namesLine(field)) {
            if (field.changedHere && field.key in out) out[field.key] = field.read;
            continue;
        }
        const lines = out[list!];
        if (!Array.isArray(lines)) continue;
        const isMember = (line: unknown) => (typeof line === 'object' && line !== null ? (line as { id?: unknown }).id : line) === Number(member);
        if (deleted && key === undefined) out[list!] = lines.filter((line) => !isMember(line));
        else if (field.changedHere && key !== undefined)
            out[list!] = lines.map((line) => (isMember(line) ? { ...(line as object), [key]: field.read } : line));
    }
    return out as T;
}

// The lists beside the forms: a save refused since another workstation changed or deleted its row has each read its
// rows again, so that the list shows what is stored rather than what it read before.
const lists = new Set<{ current: () => unknown }>();

/// Reads the list again whenever a save is refused over another workstation's change or deletion.
export function useReadAgainAfterRefusal(read: () => unknown) {
    const latest = useRef(read);
    latest.current = read;
    useEffect(() => {
        lists.add(latest);
        return () => void lists.delete(latest);
    }, []);
}

/// Says to the lists that what they show may be stale; settles once each has read its rows again.
export function listsStale(): Promise<unknown> {
    return Promise.allSettled([...lists].map((list) => list.current()));
}

/// A refusal over another workstation's change of the record or its lines, or its deletion of a line: what the next
/// save compares with follows what the refusal says is stored.
const refusedOverLines = (failure: unknown) => isChangedElsewhere(failure) || isDeletedElsewhere(failure);

/// A value refused in a line's field, which the form marks at its line or its list.
const refusedInLine = (failure: unknown) => refusalKind(failure) === 'valueRefused' && refusedFields(failure).some((field) => field.key.includes('.'));

const refusedOverOthers = (failure: unknown) => isChangedElsewhere(failure) || isDeletedElsewhere(failure) || isGone(failure);

/// Has the lists read again where a save was refused over another workstation's change or deletion.
export function listsStaleAfter(failure: unknown) {
    if (refusedOverOthers(failure)) listsStale();
}

/// Sends a delete with what the station read of the record, which alone it takes. Where the program refuses since
/// another workstation deleted it or stored another under its id, the lists beside are read again.
export async function deleteAsRead<R>(send: () => Promise<R>): Promise<R> {
    try {
        return await send();
    } catch (failure) {
        listsStaleAfter(failure);
        throw failure;
    }
}

/// Shows beside each field that a refusal names what it says there, by the field's key.
type Marker = (errors: Record<string, string>, failure: unknown) => void;

/// Sends a save with what the station read of the record, `basis` (none for a record that it adds), beside the record
/// as the form has it: the program alone decides which fields the person changed, and keeps in every other field what
/// is stored now. Where it refuses a value, or since another workstation changed one of the fields that the person
/// changed, `mark` shows beside each field of the record that the refusal names what it says there; after another
/// workstation's change, what the refusal says is stored in the fields that the person changed becomes what the next
/// save compares with, so that saving again overwrites it.
export function saveAsRead<T extends object, R>(basis: { current: T }, send: (read: T) => Promise<R>, mark?: Marker): Promise<R>;
export function saveAsRead<T extends object, R>(basis: { current: T } | null, send: (read: T | null) => Promise<R>, mark?: Marker): Promise<R>;
export async function saveAsRead<T extends object, R>(basis: { current: T } | null, send: (read: T | null) => Promise<R>, mark?: Marker): Promise<R> {
    try {
        return await send(basis?.current ?? null);
    } catch (failure) {
        const marks = fieldMarks(failure);
        if (Object.keys(marks).length || refusedOverLines(failure) || refusedInLine(failure)) mark?.(marks, failure);
        if (basis && refusedOverLines(failure)) basis.current = basisAfterRefusal(basis.current, failure);
        listsStaleAfter(failure);
        throw failure;
    }
}

/// What a form's save compares with: the row that the form was given, or the stored one once a save was refused over
/// it, until the form is given another row (`source` tells one from another, the row itself by default).
export function useBasis<T>(row: T, source: unknown = row): { current: T } {
    const held = useRef({ source, current: row });
    if (held.current.source !== source) held.current = { source, current: row };
    return held.current;
}
