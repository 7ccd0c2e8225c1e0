import { readBirthNumber } from '../../common/birth_number';
import { showDate } from '../../common/dates';
import { useRef, useState } from 'preact/hooks';
import type { Errors, Field, useFormState, Values } from '../../common/form';
import { ask } from '../../common/question';

/// What a typed birth number fills in (birth date and sex), and a plain warning when it cannot be valid. A foreign
/// or placeholder number may still be saved, with the birth date and sex typed by hand and after a question.
export function fromBirthNumber(typed: string): { fill: Values; warning: string } {
    if (!typed.trim()) return { fill: {}, warning: '' };
    const reading = readBirthNumber(typed);
    if (!reading.ok)
        return { fill: {}, warning: `Neplatné rodné číslo: ${reading.warning} Datum narození a pohlaví vyplňte ručně. Uložit lze i tak (cizinec, náhradní číslo).` };
    return { fill: { birthDate: showDate(reading.number.birthDate), sex: reading.number.sex }, warning: '' };
}

/// A typed birth number that tells nothing, and so asks for the birth date and sex by hand and a question before the
/// save; null for a valid one, an empty one, or the stored one left as it was.
export function unreadableNumber(values: Values, stored = ''): { number: string; warning: string } | null {
    const number = String(values.birthNumber ?? '').trim();
    if (!number || number === stored.trim()) return null;
    const reading = readBirthNumber(number);
    return reading.ok ? null : { number, warning: reading.warning };
}

/// The form's fields with the birth date and sex marked as required while the birth number does not give them.
export function withHandEntry(fields: Field[], unreadable: boolean): Field[] {
    return unreadable ? fields.map((field) => (field.key === 'birthDate' || field.key === 'sex' ? { ...field, required: true } : field)) : fields;
}

/// Whether a form whose birth number tells nothing may be saved: the birth date and sex given by hand, and the
/// person's yes to saving such a number.
export async function mayKeepUnreadable(values: Values, stored: string, showErrors: (errors: Errors) => void): Promise<boolean> {
    const unreadable = unreadableNumber(values, stored);
    if (!unreadable) return true;
    const errors: Errors = {};
    if (!String(values.birthDate ?? '').trim()) errors.birthDate = 'Rodné číslo neudává datum narození: vyplňte je.';
    if (!String(values.sex ?? '').trim()) errors.sex = 'Rodné číslo neudává pohlaví: vyberte je.';
    if (Object.keys(errors).length) {
        showErrors(errors);
        return false;
    }
    return ask(`Rodné číslo ${unreadable.number} nesouhlasí: ${unreadable.warning} Datum narození a pohlaví se uloží, jak jsou zadány. Přesto uložit?`,
        { yes: 'Přesto uložit', no: 'Opravit' });
}

/// What typing a birth number changes in a form: the birth date and sex that it encodes; for one that encodes
/// nothing, the birth date and sex that an earlier reading of it filled in go, while those given by hand stay.
/// `filled` is what the last reading filled in.
export function afterBirthNumber(typed: string, values: Values, filled: Values): { changes: Values; filled: Values; warning: string } {
    const reading = fromBirthNumber(typed);
    if (Object.keys(reading.fill).length) return { changes: reading.fill, filled: reading.fill, warning: '' };
    const changes: Values = {};
    if (filled.birthDate !== undefined && values.birthDate === filled.birthDate) changes.birthDate = '';
    if (filled.sex !== undefined && values.sex === filled.sex) changes.sex = '';
    return { changes, filled: {}, warning: reading.warning };
}

/// A patient form's change of a field: a birth number fills in what it encodes, and its warning is kept to be shown,
/// starting from the stored number's.
export function useBirthNumberFill(form: ReturnType<typeof useFormState>, stored = '') {
    const [warning, setWarning] = useState(() => fromBirthNumber(stored).warning);
    const filled = useRef<Values>({});
    const change = (key: string, value: unknown) => {
        form.set(key, value);
        if (key !== 'birthNumber') return;
        const after = afterBirthNumber(String(value), form.values, filled.current);
        filled.current = after.filled;
        setWarning(after.warning);
        if (Object.keys(after.changes).length) form.setMany(after.changes);
    };
    return { change, warning };
}
