import { fieldsChangedElsewhere, isChangedElsewhere, isDeletedElsewhere } from '../../common/fresh_row';

/// A line of a visit's procedures or material as the form holds it; a new one has no id.
export type Line = { id: number | null; code: string };

const byId = <L extends Line>(lines: L[], id: number | null) => (id === null ? undefined : lines.find((one) => one.id === id));
const changedLine = (opened: Line, line: Line) => JSON.stringify(opened) !== JSON.stringify(line);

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

/// Beside each line that the person changed and another workstation changed or deleted too, what that one did; and
/// for each line that the person removed and another workstation changed, that the save removes it even so.
export function linesChangedElsewhere<L extends Line>(lines: L[], opened: L[], now: L[], kind: LineKind): { marks: Record<number, LineMark>; removed: string[] } {
    const { labels } = kind;
    const marks: Record<number, LineMark> = {};
    for (const line of lines) {
        const was = byId(opened, line.id);
        if (!was || line.id === null || !changedLine(was, line)) continue;
        const is = byId(now, line.id);
        if (!is) {
            marks[line.id] = { text: kind.deleted, keys: Object.keys(labels).slice(0, 1) };
            continue;
        }
        const fields = Object.entries(fieldsChangedElsewhere(was, line, is)).filter(([key]) => key in labels);
        if (fields.length) marks[line.id] = { text: fields.map(([key, text]) => `${labels[key]}: ${text}`).join(' '), keys: fields.map(([key]) => key) };
    }
    const removed = opened.filter((was) => !byId(lines, was.id) && byId(now, was.id) && changedLine(was, byId(now, was.id)!))
        .map((was) => kind.removed(was.code));
    return { marks, removed };
}

/// What the next save compares the lines with once one was refused: each line as read, but for the fields that the
/// person changed, which take what is stored now, so that saving again writes them and nothing left alone goes back
/// stale; a line removed here as stored now, so that saving again removes it; and no line that the person changed and
/// another workstation deleted, so that it goes in anew.
export function rowsAfterRefusal<R extends { id: number }, L extends Line>(opened: R[], now: R[], lines: L[],
    lineOf: (row: R) => L, keys: string[]): R[] {
    return opened.flatMap((row) => {
        const is = now.find((one) => one.id === row.id);
        const line = byId(lines, row.id);
        if (!line) return is ? [is] : [];
        const was = lineOf(row);
        if (!is) return changedLine(was, line) ? [] : [row];
        const typed = line as unknown as Record<string, unknown>;
        const shown = was as unknown as Record<string, unknown>;
        const out: Record<string, unknown> = { ...row };
        for (const key of keys) {
            if (JSON.stringify(typed[key]) !== JSON.stringify(shown[key])) out[key] = (is as unknown as Record<string, unknown>)[key];
        }
        return [out as R];
    });
}
