// The invoice's amounts, period and prefilled texts: the program sums and checks none of them.
import type { Reply } from '../../common/bridge';

export type Invoice = Reply<'get_billing_invoice_detail'>['invoice'];
export type Batch = Reply<'get_billing_invoice_detail'>['batches'][number];
export type Insurer = Reply<'get_insurance_companies'>[number];
export type Facility = Reply<'get_clinic_facilities'>[number];

/// An amount text of a reply ("1234.50") in whole hellers, so that sums stay exact.
const hellers = (text: string) => Math.round(Number(text.trim() || '0') * 100);
const asText = (sum: number) => (sum / 100).toFixed(2);

/// The three amounts of an invoice from its batches: capitation batches (type 80) apart, the total of both.
export function invoiceAmounts(batches: Pick<Batch, 'batchType' | 'totalAmountKc'>[]) {
    let care = 0;
    let capitation = 0;
    for (const batch of batches) {
        if (batch.batchType.trim() === '80') capitation += hellers(batch.totalAmountKc);
        else care += hellers(batch.totalAmountKc);
    }
    return { batchesTotalKc: asText(care), capitationTotalKc: asText(capitation), totalAmountKc: asText(care + capitation) };
}

/// "31.01.2026" as ISO, for comparing and sending.
function isoOf(text: string): string {
    const match = /^(\d{1,2})\.(\d{1,2})\.(\d{4})$/.exec(text.trim());
    return match ? `${match[3]}-${match[2]!.padStart(2, '0')}-${match[1]!.padStart(2, '0')}` : '';
}

/// The period that the ticked batches cover: the first day of the earliest and the last of the latest.
export function invoicePeriod(batches: Pick<Batch, 'periodFrom' | 'periodTo' | 'year' | 'month'>[]): { from: string; to: string } {
    const froms: string[] = [];
    const tos: string[] = [];
    for (const batch of batches) {
        const month = `${batch.year}-${String(batch.month).padStart(2, '0')}`;
        froms.push(isoOf(batch.periodFrom) || `${month}-01`);
        tos.push(isoOf(batch.periodTo) || `${month}-${new Date(batch.year, batch.month, 0).getDate()}`);
    }
    froms.sort();
    tos.sort();
    return { from: froms[0] ?? '', to: tos[tos.length - 1] ?? '' };
}

/// What a new invoice to the insurer starts with; the IČO of the insurer is typed in.
export function newInvoice(insurer: Insurer | undefined, facility: Facility | undefined, number: number, issueDate: string, dueDate: string) {
    return {
        id: null as number | null,
        invoiceNumber: number,
        invoiceType: 'Faktura ZP',
        insuranceCode: insurer?.code ?? '',
        icz: insurer?.contractIcz.trim() || facility?.icz || '',
        ico: facility?.ico ?? '',
        recipientIco: '',
        issueDate,
        dueDate,
        periodFrom: '',
        periodTo: '',
        careType: '01',
        paymentType: '1',
        addressName: insurer?.addressName ?? '',
        addressStreet: insurer?.addressStreet ?? '',
        addressZip: insurer?.addressZip ?? '',
        addressCity: insurer?.addressCity ?? '',
        headerText: insurer?.invoiceHeader ?? '',
        footerText: insurer?.invoiceFooter ?? '',
        signatureText: '',
        insurerNote: '',
        internalNotes: '',
    };
}

/// The invoice texts that the export file takes from elsewhere when they are missing, named for the person.
export function missingIssuerData(detail: { accountNumber: string; bankCode: string; invoice: Pick<Invoice, 'icz' | 'ico'> }): string[] {
    const missing: string[] = [];
    if (!detail.accountNumber.trim()) missing.push('číslo účtu (v souboru bude 0000000001)');
    if (!detail.bankCode.trim()) missing.push('kód banky (v souboru bude 0100)');
    if (!detail.invoice.icz.trim()) missing.push('IČZ (v souboru bude 76000000)');
    if (!detail.invoice.ico.trim()) missing.push('IČO (v souboru bude 00000000)');
    return missing;
}

/// As the batch screens name a batch: its character (P first submission, O corrective) before its type.
export const batchLabel = (batch: Batch) =>
    `#${batch.batchNumber} (ZP ${batch.insuranceCode}, typ ${batch.batchCharacter.trim()}${batch.batchType}${/jednodenn/i.test(batch.notes) ? '-JP' : ''}, ${batch.month}/${batch.year}, ${batch.documentCount} dokl.)`;
