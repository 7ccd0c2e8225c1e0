import { namesLine, refusalKind, refusedFields } from './bridge';

/// Beside a field that another workstation changed meanwhile: what it stored there, as the field shows it.
export const storedElsewhere = (stored: string | null | undefined) =>
    stored?.trim() ? `Jiná stanice sem mezitím uložila „${stored}“.` : 'Jiná stanice toto pole mezitím vyprázdnila.';

/// Beside a field whose value the database refused: why stands beside the button.
export const valueRefused = 'Tuto hodnotu databáze nepřijala; proč, stojí u tlačítka.';

/// Beside each field of the record that a refusal names, by the field's key: over another workstation's change, what
/// that one stored there; a value refused, that it was. Lines, and a refusal of no field, mark nothing here.
export function fieldMarks(failure: unknown): Record<string, string> {
    const kind = refusalKind(failure);
    if (kind !== 'changedElsewhere' && kind !== 'valueRefused') return {};
    const own = refusedFields(failure).filter((field) => field.key && !namesLine(field) && !field.key.includes('.'));
    return Object.fromEntries(own.map((field) => [field.key, kind === 'valueRefused' ? valueRefused : storedElsewhere(field.stored)]));
}

/// The fields of a list's lines that a refusal of a value names, each at its place among the form's `lines`: the
/// program names a stored line by its id („items.12.amount“) and one that the save adds by „-N“, the N-th of the lines
/// without an id that the form sent (`sent` tells which it sends), in their order. A field of a line that the refusal
/// does not name („items.amount“), or that the form no longer holds, is at no place (`null`), to be marked at its list.
export function lineValuesRefused<L>(failure: unknown, list: string, lines: readonly L[], idOf: (line: L) => number | null | undefined,
    sent: (line: L) => boolean = () => true): { index: number | null; field: string }[] {
    if (refusalKind(failure) !== 'valueRefused') return [];
    const added = lines.flatMap((line, index) => (!idOf(line) && sent(line) ? [index] : []));
    return refusedFields(failure).flatMap((field): { index: number | null; field: string }[] => {
        const [of, second, third] = field.key.split('.');
        if (of !== list || second === undefined) return [];
        if (third === undefined) return [{ index: null, field: second }];
        const line = Number(second);
        const index = line < 0 ? added[-line - 1] : lines.findIndex((each) => idOf(each) === line);
        return [{ index: index === undefined || index < 0 ? null : index, field: third }];
    });
}

/// Beside a patient picker whose patient the refusal names: another workstation chose another patient or none, or
/// the patient was refused.
export function patientMarkOf(failure: unknown, key = 'patientId'): string {
    if (refusalKind(failure) === 'valueRefused') return valueRefused;
    const stored = refusedFields(failure).find((field) => field.key === key)?.stored;
    return stored?.trim() && stored.trim() !== '0' ? 'Jiná stanice sem mezitím uložila jiného pacienta.' : 'Jiná stanice pacienta mezitím odebrala.';
}
