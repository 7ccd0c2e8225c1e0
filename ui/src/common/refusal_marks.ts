import { namesLine, refusalKind, refusedFields } from './bridge';

/// Beside a field that another workstation changed meanwhile: what it stored there, as the field shows it.
export const storedElsewhere = (stored: string | null | undefined) =>
    stored?.trim() ? `Jiná stanice sem mezitím uložila „${stored}“.` : 'Jiná stanice toto pole mezitím vyprázdnila.';

/// Beside each field of the record that a refusal over another workstation's change names, by the field's key: what
/// that one stored there. Lines, and a refusal of no field, mark nothing.
export function fieldMarks(failure: unknown): Record<string, string> {
    if (refusalKind(failure) !== 'changedElsewhere') return {};
    const own = refusedFields(failure).filter((field) => field.key && !namesLine(field));
    return Object.fromEntries(own.map((field) => [field.key, storedElsewhere(field.stored)]));
}
