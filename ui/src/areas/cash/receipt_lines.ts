import { parseDecimal } from '../../common/numbers';

/// A line as typed: its amount is text until the receipt is saved.
export interface TypedLine {
    purpose: string;
    amount: string;
}

/// The lines as the save takes them (amounts as numbers), or the first error; blank lines are dropped.
/// The typed lines as the save takes them, or the first refusal with the input that shows it (`purpose-0`, `amount-2`).
export function readLines(lines: TypedLine[]): { items: { purpose: string; amount: number }[] } | { error: string; input?: string } {
    const items: { purpose: string; amount: number }[] = [];
    for (const [index, line] of lines.entries()) {
        const purpose = line.purpose.trim();
        if (!purpose && !line.amount.trim()) continue;
        if (!purpose) return { error: `Řádek ${index + 1}: vyplňte účel.`, input: `purpose-${index}` };
        const amount = parseDecimal(line.amount, { positive: true, places: 2 });
        if (!amount.ok) return { error: `Řádek ${index + 1}: ${amount.error}`, input: `amount-${index}` };
        items.push({ purpose, amount: Number(amount.value) });
    }
    if (!items.length) return { error: 'Zadejte alespoň jednu položku dokladu (účel a částku).' };
    return { items };
}

export const totalOf = (items: { amount: number }[]) => Math.round(items.reduce((sum, item) => sum + item.amount, 0) * 100) / 100;

/// "HH:MM:SS", zero-padded, as the receipt stores its time.
export function clockTime(date = new Date()): string {
    return [date.getHours(), date.getMinutes(), date.getSeconds()].map((n) => String(n).padStart(2, '0')).join(':');
}

export const eetStates: Record<string, string> = {
    MIMO_EET: 'mimo EET',
    ODESLANO: 'evidováno (FIK)',
    OFFLINE_BKP: 'čeká na odeslání (BKP)',
    STORNO: 'storno',
};

export const isFiscalised = (receipt: { fik: string; bkp: string }) => receipt.fik.trim() !== '' || receipt.bkp.trim() !== '';
