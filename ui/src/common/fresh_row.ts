import { useEffect, useRef } from 'preact/hooks';
import { invoke, namesLine, refusalKind, refusedFields, type Reply } from './bridge';
import { isGone } from './gone';
import { fieldMarks } from './refusal_marks';

type Card = Reply<'get_patient_clinical_card'>;
type CardList = { [K in keyof Card]: Card[K] extends { id: number }[] ? K : never }[keyof Card];

const same = (one: unknown, other: unknown) => JSON.stringify(one ?? null) === JSON.stringify(other ?? null);

// A row holds dates as the screens show them (d.m.yyyy), a form gives them back as the program takes them
// (yyyy-mm-dd): a date that the person left alone is the same date written the other way.
const czechDate = /^(\d{1,2})\.(\d{1,2})\.(\d{4})$/;
const isoOf = (value: unknown) => {
    const date = typeof value === 'string' ? czechDate.exec(value.trim()) : null;
    return date ? `${date[3]}-${date[2]!.padStart(2, '0')}-${date[1]!.padStart(2, '0')}` : value;
};
// So is a decimal that the server printed with its places (72.50) and the form gives back plain (72.5).
const untouched = (value: unknown, opened: unknown) => typeof value === 'string' && typeof opened === 'string' && (
    (/^\d{4}-\d{2}-\d{2}$/.test(value) && isoOf(opened) === value)
    || (/^-?\d+\.\d+$/.test(opened) && /^-?\d+(\.\d+)?$/.test(value) && Number(opened) === Number(value)));
/// What the person changed: a date or a decimal left alone is not, whichever way it is written.
const changed = (value: unknown, opened: unknown) => !same(value, opened) && !untouched(value, opened);

/// A save refused since another workstation changed one of the fields or lines that the person changed; the refusal
/// names each with what it holds now, and the next save overwrites it.
export const isChangedElsewhere = (failure: unknown) => refusalKind(failure) === 'changedElsewhere';
/// A save refused since another workstation deleted a line that the person changed: the refusal names the line, and
/// the record stays.
export const isDeletedElsewhere = (failure: unknown) =>
    refusalKind(failure) === 'deletedElsewhere' && refusedFields(failure).some(namesLine);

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

/// Beside each field that the person changed and another workstation too: what that one stored.
export function fieldsChangedElsewhere(opened: object, edited: object, now: object | null | undefined): Record<string, string> {
    const marks: Record<string, string> = {};
    if (!now) return marks;
    const before = opened as Record<string, unknown>;
    const stored = now as Record<string, unknown>;
    for (const [key, value] of Object.entries(edited)) {
        if (!(key in stored) || !changed(value, before[key]) || same(stored[key], before[key]) || same(isoOf(stored[key]), isoOf(value))) continue;
        const text = storedAsShown(stored[key], value);
        marks[key] = text.trim() ? `Jiná stanice sem mezitím uložila „${text}“.` : 'Jiná stanice toto pole mezitím vyprázdnila.';
    }
    return marks;
}

/// What the next save compares with once one was refused: the stored value of each field that the person changed, so
/// that saving again overwrites it, and the opened value of every other, which the form still shows, so that it is
/// not taken for a change and sent back over what another workstation stored there.
function basisAfterRefusal<T extends object>(opened: T, edited: T, now: object): T {
    const before = opened as unknown as Record<string, unknown>;
    const out: Record<string, unknown> = { ...before };
    const stored = now as Record<string, unknown>;
    for (const [key, value] of Object.entries(edited)) {
        if (key in stored && changed(value, before[key])) out[key] = stored[key];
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

/// Beside each field of the record that the refusal names, what it says there; where it names none of them (a list
/// refused as a whole, or a field of one of its lines), what another workstation stored in each field that the person
/// changed, from the record as read now.
const marksOf = (failure: unknown, opened: object, edited: object, now: object) => {
    const marks = Object.fromEntries(Object.entries(fieldMarks(failure)).filter(([key]) => key in edited));
    return Object.keys(marks).length ? marks : fieldsChangedElsewhere(opened, edited, now);
};

/// A refusal over another workstation's change of the record or its lines, or its deletion of a line: the record is
/// read as stored now, to mark what that one did and to compare the next save with it.
const refusedOverLines = (failure: unknown) => isChangedElsewhere(failure) || isDeletedElsewhere(failure);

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

/// Sends a save with what the station read of the record, `basis`, beside the record as the form has it: the program
/// alone decides which fields the person changed, and keeps in every other field what is stored now. Where it refuses
/// since another workstation changed one of them, the record is read as stored now (`readNow`), `mark` shows beside
/// each field what that one stored, and the stored values of the fields that the person changed become what the next
/// save compares with, so that saving again overwrites them.
export async function saveAsRead<T extends object, R>(basis: { current: T }, edited: T, readNow: () => Promise<object | null | undefined>,
    send: (read: T) => Promise<R>, mark?: (errors: Record<string, string>, now: object) => void): Promise<R> {
    try {
        return await send(basis.current);
    } catch (failure) {
        if (refusedOverLines(failure)) {
            const now = await readNow().catch(() => null);
            if (now) {
                mark?.(marksOf(failure, basis.current, edited, now), now);
                basis.current = basisAfterRefusal(basis.current, edited, now);
            }
        }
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

/// The row of a card's list as stored now.
export async function cardRowNow<K extends CardList>(patientId: number, list: K, id: number | null | undefined) {
    if (!id) return null;
    const card = await invoke('get_patient_clinical_card', { patientId });
    return ((card[list] as { id: number }[]).find((row) => row.id === id) ?? null) as Card[K][number] | null;
}

/// The patient's own row as stored now; null once another workstation deleted the patient, so that the save says so.
export async function patientNow(patientId: number) {
    try {
        return (await invoke('get_patient_clinical_card', { patientId })).anamnesis;
    } catch (failure) {
        if (isGone(failure)) return null;
        throw failure;
    }
}
