import type { Reply } from '../../common/bridge';
import type { Field } from '../../common/form';
import { showDecimal } from '../../common/numbers';

export type Parameter = Reply<'get_system_parameters'>[number];

export const readOnlyKeys = ['db_schema_verze'];
const choiceKeys: Record<string, [string, string][]> = {
    vykony_kontrola_pracoviste: [
        ['VAROVAT', 'VAROVAT – upozornit a zvýraznit výkon mimo seznam pracoviště'],
        ['POUZE_POVOLENE', 'POUZE_POVOLENE – jen výkony pracoviště'],
        ['VYP', 'VYP – bez kontroly'],
    ],
};

const decimal = (text: string) => (/^-?\d+([.,]\d+)?$/.test(text) ? null : 'Zadejte desetinné číslo, např. 1,5.');
const whole = (text: string) => (/^-?\d+$/.test(text) ? null : 'Zadejte celé číslo.');

/// A yes/no parameter's box is ticked for yes: its description without the note of how the value is written.
export function yesNoLabel(description: string): string {
    const label = description.replace(/\s*\((?:[01]\s*=\s*(?:ne|ano)\s*,?\s*){1,2}\)\s*$/i, '').trim();
    return label || 'Zapnuto';
}

/// One editor a data type: a line of at most 255 characters, a text kept as typed, a whole or decimal number, or yes/no.
export function parameterField(parameter: Parameter): Field {
    const base = { key: 'value', column: 'parametry.hodnota' as const, label: parameter.description.trim() || parameter.key, hint: `Parametr ${parameter.key}` };
    if (readOnlyKeys.includes(parameter.key.trim().toLowerCase())) return { ...base, readOnly: true, hint: 'Verzi schématu udržuje program; nelze ji měnit.' };
    const choices = choiceKeys[parameter.key.trim().toLowerCase()];
    if (choices) {
        const known = choices.some(([code]) => code === parameter.value);
        return { ...base, kind: 'select', options: known ? choices : [[parameter.value, parameter.value], ...choices] };
    }
    switch (parameter.dataType.trim().toUpperCase()) {
        case 'TEXT':
            return { ...base, kind: 'area' };
        case 'INT':
            return { ...base, check: whole };
        case 'DECIMAL':
            return { ...base, check: decimal };
        case 'BOOL':
            return { ...base, kind: 'check', label: yesNoLabel(parameter.description) };
        default:
            return { ...base, maxLength: 255 };
    }
}

/// The stored text as the editor shows it: a yes/no as a tick, a decimal with a comma.
export function shownValue(parameter: Parameter): unknown {
    const type = parameter.dataType.trim().toUpperCase();
    if (type === 'BOOL') return ['1', 'true', 'ano', 'yes'].includes(parameter.value.trim().toLowerCase());
    if (type === 'DECIMAL') return showDecimal(parameter.value);
    return parameter.value;
}

/// The stored text as the list beside the editor shows it: a decimal as its field does.
export const listedValue = (parameter: Parameter) => {
    const shown = shownValue(parameter);
    return typeof shown === 'string' ? shown : parameter.value;
};

/// The edited value as the command takes it: a tick as "1" or "0", everything else as typed.
export function sentValue(parameter: Parameter, value: unknown): string {
    if (parameter.dataType.trim().toUpperCase() === 'BOOL') return value ? '1' : '0';
    return value === null || value === undefined ? '' : String(value);
}
