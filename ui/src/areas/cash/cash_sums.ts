// The overview's filters and sums, in the page: the program sends the practice's newest receipts at once.
import type { Reply } from '../../common/bridge';

export type Receipt = Reply<'get_patient_cash_receipts'>['allReceipts'][number];

export const receiptLimit = 1000;
export const paymentMethods = ['Hotově', 'Platební kartou', 'QR platba'];

export interface ReceiptFilter {
    from: string;
    to: string;
    workplaceId: number;
    state: string;
}

/// `from` and `to` are ISO days (empty: open); state "pending" is a receipt waiting for EET.
export function filterReceipts(receipts: Receipt[], filter: ReceiptFilter): Receipt[] {
    return receipts.filter((row) => (!filter.from || row.issueDate >= filter.from) && (!filter.to || row.issueDate <= filter.to)
        && (!filter.workplaceId || row.workplaceId === filter.workplaceId)
        && (!filter.state || (filter.state === 'pending' ? isPending(row) : filter.state === 'cancelled' ? row.isCancelled : row.eetStatus === filter.state)));
}

/// As the program counts them: not cancelled, no FIK, and a BKP or the waiting state.
export const isPending = (row: Receipt) => !row.isCancelled && !row.fik.trim() && (row.bkp.trim() !== '' || row.eetStatus === 'OFFLINE_BKP');

/// Sums by day (or by month over a longer span) and means of payment, without cancelled or cancelling receipts.
export function sumsByPeriod(receipts: Receipt[]): { labels: string[]; byMethod: Record<string, number[]>; total: number } {
    const kept = receipts.filter((row) => !row.isCancelled);
    const days = new Set(kept.map((row) => row.issueDate));
    const byMonth = days.size > 31;
    const key = (row: Receipt) => (byMonth ? row.issueDate.slice(0, 7) : row.issueDate);
    const labels = [...new Set(kept.map(key))].sort();
    const byMethod: Record<string, number[]> = {};
    for (const method of paymentMethods) byMethod[method] = labels.map(() => 0);
    let total = 0;
    for (const row of kept) {
        const method = paymentMethods.includes(row.paymentMethod) ? row.paymentMethod : 'Hotově';
        const at = labels.indexOf(key(row));
        byMethod[method]![at] = Math.round((byMethod[method]![at]! + row.totalAmount) * 100) / 100;
        total += row.totalAmount;
    }
    const shown = labels.map((label) => (byMonth ? `${Number(label.slice(5))}/${label.slice(0, 4)}` : `${Number(label.slice(8))}.${Number(label.slice(5, 7))}.`));
    return { labels: shown, byMethod, total: Math.round(total * 100) / 100 };
}
