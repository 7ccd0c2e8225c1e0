import { numberRefusal, textRefusal } from '../../common/limits';
import { parseDecimal } from '../../common/numbers';

/// A line as typed: its amount is text until the receipt is saved.
export interface TypedLine {
    /// The stored line's key, by which the program meets two stations' changes of it; none for a line added here.
    id?: number;
    purpose: string;
    amount: string;
}

/// A line as the save takes it.
export type ReadLine = { id?: number; purpose: string; amount: number };

/// The typed lines as the save takes them, or the first refusal with the input that shows it (`purpose-0`, `amount-2`).
export function readLines(lines: TypedLine[]): { items: ReadLine[] } | { error: string; input?: string } {
    const items: ReadLine[] = [];
    const cents: bigint[] = [];
    for (const [index, line] of lines.entries()) {
        const purpose = line.purpose.trim();
        if (!purpose && !line.amount.trim()) continue;
        if (!purpose) return { error: `Řádek ${index + 1}: vyplňte účel.`, input: `purpose-${index}` };
        const amount = parseDecimal(line.amount, { positive: true, places: 2 });
        if (!amount.ok) return { error: `Řádek ${index + 1}: ${amount.error}`, input: `amount-${index}` };
        // Each line, and their sum below, within what the receipt's total takes.
        const beyond = numberRefusal(amount.value, 'pokladni_doklady.castka_celkem');
        if (beyond) return { error: `Řádek ${index + 1}: ${beyond}`, input: `amount-${index}` };
        items.push({ ...(line.id ? { id: line.id } : {}), purpose, amount: Number(amount.value) });
        cents.push(toCents(amount.value));
    }
    if (!items.length) return { error: 'Zadejte alespoň jednu položku dokladu (účel a částku).' };
    const total = cents.reduce((sum, each) => sum + each, 0n);
    const beyond = numberRefusal(`${total / 100n}.${String(total % 100n).padStart(2, '0')}`, 'pokladni_doklady.castka_celkem');
    if (beyond) return { error: `Celkem: ${beyond}`, input: `amount-${lastAmount(lines)}` };
    // The lines are kept as one text; the longest purpose is the one to shorten.
    const kept = textRefusal(JSON.stringify(items), 'pokladni_doklady.polozky_json');
    if (kept) return { error: `Účely položek: ${kept}`, input: `purpose-${longestPurpose(lines)}` };
    return { items };
}

/// "12.5" as 1250 cents, exactly however large.
const toCents = (plain: string) => {
    const [whole, fraction = ''] = plain.split('.');
    return BigInt(whole!) * 100n + BigInt((fraction + '00').slice(0, 2)) * (whole!.startsWith('-') ? -1n : 1n);
};
const lastAmount = (lines: TypedLine[]) => lines.reduce((last, line, index) => (line.amount.trim() ? index : last), 0);
const longestPurpose = (lines: TypedLine[]) =>
    lines.reduce((longest, line, index) => (line.purpose.length > lines[longest]!.purpose.length ? index : longest), 0);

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

/// A receipt's EET state in words; one waiting without a BKP could not even be signed, and says so.
export const eetStateOf = (receipt: { eetStatus: string; bkp: string }) =>
    receipt.eetStatus === 'OFFLINE_BKP' && !receipt.bkp.trim() ? 'nepodepsáno, čeká na odeslání' : eetStates[receipt.eetStatus] ?? receipt.eetStatus;

/// A cancelling receipt takes the money back: its amounts are shown negative wherever it is shown.
export const signed = (receipt: { isCancelled: boolean; cancelledReceiptId: number | null }, amount: number) =>
    (receipt.isCancelled && receipt.cancelledReceiptId ? -amount : amount);

export const isFiscalised = (receipt: { fik: string; bkp: string }) => receipt.fik.trim() !== '' || receipt.bkp.trim() !== '';
