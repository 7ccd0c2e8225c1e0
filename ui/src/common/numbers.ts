// Decimals as typed with a comma, sent as a text with a point or as a number, never with Czech spacing.
import type { Parsed } from './dates';
import { counted } from './plural';

/// Reads "12,5", "12.5" or "1 234,50"; `positive` refuses zero and below.
export function parseDecimal(text: string, options: { positive?: boolean; places?: number } = {}): Parsed {
    const plain = text.replace(/[\s\u00a0\u202f]/g, '').replace(',', '.');
    if (!/^-?\d+(\.\d+)?$/.test(plain)) return { ok: false, error: 'Zadejte číslo, desetinná místa za čárkou.' };
    if (options.positive && Number(plain) <= 0) return { ok: false, error: 'Zadejte kladné číslo.' };
    if (options.places !== undefined && (plain.split('.')[1]?.length ?? 0) > options.places)
        return { ok: false, error: `Nejvýše ${counted(options.places, ['desetinné místo', 'desetinná místa', 'desetinných míst'])}.` };
    return { ok: true, value: plain };
}

export function parseWhole(text: string, options: { min?: number; max?: number } = {}): Parsed {
    const plain = text.trim();
    if (!/^-?\d+$/.test(plain)) return { ok: false, error: 'Zadejte celé číslo.' };
    const value = Number(plain);
    if (options.min !== undefined && value < options.min) return { ok: false, error: `Nejméně ${options.min}.` };
    if (options.max !== undefined && value > options.max) return { ok: false, error: `Nejvýše ${options.max}.` };
    return { ok: true, value: String(value) };
}

const money = new Intl.NumberFormat('cs-CZ', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

/// For display only: "1 234,50".
export function showMoney(value: number | string | null | undefined): string {
    const number = typeof value === 'string' ? Number(value.replace(',', '.')) : value ?? 0;
    return Number.isFinite(number) ? money.format(number) : String(value);
}

/// A stored decimal as every field and list shows it: with a comma and without the places the database pads it with
/// ("1.2000" is "1,2", "3.00" is "3").
export function showDecimal(value: number | string | null | undefined): string {
    if (value === null || value === undefined) return '';
    const text = String(value);
    const padded = /^(-?\d+)\.(\d*?)0+$/.exec(text.trim());
    const plain = padded ? (padded[2] ? `${padded[1]}.${padded[2]}` : padded[1]!) : text;
    return plain.replace('.', ',');
}
