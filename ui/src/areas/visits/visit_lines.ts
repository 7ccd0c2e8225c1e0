import { refusalKind, refusedFields, type RefusedField } from '../../common/bridge';
import { isChangedElsewhere, isDeletedElsewhere } from '../../common/fresh_row';
import { storedElsewhere } from '../../common/refusal_marks';

/// A line of a visit's procedures or material as the form holds it; a new one has no id.
export type Line = { id: number | null; code: string };

const byId = <L extends Line>(lines: L[], id: number | null) => (id === null ? undefined : lines.find((one) => one.id === id));

/// A refusal of a save over a line or a field that another workstation changed or deleted meanwhile.
export const isRefusedOverOthers = (failure: unknown) => isChangedElsewhere(failure) || isDeletedElsewhere(failure);

/// How the form names a kind of lines and their fields.
export interface LineKind {
    labels: Record<string, string>;
    /// Beside a line that the person changed and another workstation deleted.
    deleted: string;
    /// For a line that the person removed and another workstation changed.
    removed: (code: string) => string;
}

export interface LineMark {
    text: string;
    /// The line's fields to mark.
    keys: string[];
}

/// Beside each line of `list` that the refusal names: what another workstation stored in each of its fields that the
/// person changed, or that it deleted the line; and for each line that the person removed and another workstation
/// changed, that the save removes it even so.
export function linesRefused<L extends Line>(failure: unknown, list: string, lines: L[], opened: L[], kind: LineKind): { marks: Record<number, LineMark>; removed: string[] } {
    const { labels } = kind;
    const marks: Record<number, LineMark> = {};
    const removed: string[] = [];
    const deleted = refusalKind(failure) === 'deletedElsewhere';
    const named = new Map<number, RefusedField[]>();
    for (const field of refusedFields(failure)) {
        const [of, member, key] = field.key.split('.');
        if (of !== list || member === undefined) continue;
        const id = Number(member);
        if (deleted && key === undefined) {
            if (byId(lines, id)) marks[id] = { text: kind.deleted, keys: Object.keys(labels).slice(0, 1) };
        } else if (key !== undefined && key in labels) named.set(id, [...(named.get(id) ?? []), { ...field, key }]);
    }
    for (const [id, fields] of named) {
        if (byId(lines, id)) marks[id] = { text: fields.map((field) => `${labels[field.key]}: ${storedElsewhere(field.stored)}`).join(' '), keys: fields.map((field) => field.key) };
        else if (byId(opened, id)) removed.push(kind.removed(byId(opened, id)!.code));
    }
    return { marks, removed };
}
