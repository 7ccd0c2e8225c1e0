import { readBirthNumber } from '../../common/birth_number';
import { showDate } from '../../common/dates';
import { useRef, useState } from 'preact/hooks';
import type { useFormState, Values } from '../../common/form';

/// What a typed birth number fills in (birth date and sex), and a plain warning when it cannot be valid. A foreign
/// or placeholder number may still be saved: the warning does not stop the form.
export function fromBirthNumber(typed: string): { fill: Values; warning: string } {
    if (!typed.trim()) return { fill: {}, warning: '' };
    const reading = readBirthNumber(typed);
    if (!reading.ok) return { fill: {}, warning: `Neplatné rodné číslo: ${reading.warning} Uložit lze i tak (cizinec, náhradní číslo).` };
    return { fill: { birthDate: showDate(reading.number.birthDate), sex: reading.number.sex }, warning: '' };
}

/// What typing a birth number changes in a form: the birth date and sex that it encodes; for one that encodes
/// nothing, the birth date that an earlier reading of it filled in goes, while one typed by hand stays. `filled` is
/// what the last reading filled in.
export function afterBirthNumber(typed: string, values: Values, filled: Values): { changes: Values; filled: Values; warning: string } {
    const reading = fromBirthNumber(typed);
    if (Object.keys(reading.fill).length) return { changes: reading.fill, filled: reading.fill, warning: '' };
    const changes: Values = {};
    if (filled.birthDate !== undefined && values.birthDate === filled.birthDate) changes.birthDate = '';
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
