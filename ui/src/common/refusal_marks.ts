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

/// The fields of a list's lines that a refusal of a value names, each by the line's key where it names the line
/// („items.3.amount“) and by its field alone where it does not („items.amount“): the form marks the field at that line,
/// where it cannot tell the line.
export function lineValuesRefused(failure: unknown, list: string): { line: number | null; field: string }[] {
    if (refusalKind(failure) !== 'valueRefused') return [];
    return refusedFields(failure).flatMap((field): { line: number | null; field: string }[] => {
        const [of, second, third] = field.key.split('.');
        if (of !== list || second === undefined) return [];
        return third === undefined ? [{ line: null, field: second }] : [{ line: Number(second), field: third }];
    });
}

/// Beside a patient picker whose patient the refusal names: another workstation chose another patient or none, or
/// the patient was refused.
export function patientMarkOf(failure: unknown, key = 'patientId'): string {
    if (refusalKind(failure) === 'valueRefused') return valueRefused;
    const stored = refusedFields(failure).find((field) => field.key === key)?.stored;
    return stored?.trim() && stored.trim() !== '0' ? 'Jiná stanice sem mezitím uložila jiného pacienta.' : 'Jiná stanice pacienta mezitím odebrala.';
}
