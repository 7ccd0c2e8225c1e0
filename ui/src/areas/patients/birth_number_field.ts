import { readBirthNumber } from '../../common/birth_number';
import { showDate } from '../../common/dates';
import type { Values } from '../../common/form';

/// What a typed birth number fills in (birth date and sex), and a plain warning when it cannot be valid. A foreign
/// or placeholder number may still be saved: the warning does not stop the form.
export function fromBirthNumber(typed: string): { fill: Values; warning: string } {
    if (!typed.trim()) return { fill: {}, warning: '' };
    const reading = readBirthNumber(typed);
    if (!reading.ok) return { fill: {}, warning: `Neplatné rodné číslo: ${reading.warning} Uložit lze i tak (cizinec, náhradní číslo).` };
    return { fill: { birthDate: showDate(reading.number.birthDate), sex: reading.number.sex }, warning: '' };
}
