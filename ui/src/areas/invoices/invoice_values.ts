// The invoice's amounts, period and prefilled texts: the program sums and checks none of them.
import type { Reply } from '../../common/bridge';
import { bankPlaceholder, isSeededIcz, workplacePlaceholders, type Placeholder } from '../billing/placeholders';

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

/// An invoice's amounts made again from the batches it has now. Capitation that an invoice keeps apart from its
/// batches (none of them of type 80) stays as it is.
export function recalculatedAmounts(invoice: Pick<Invoice, 'capitationTotalKc'>, batches: Pick<Batch, 'batchType' | 'totalAmountKc'>[]) {
    const amounts = invoiceAmounts(batches);
    if (batches.some((batch) => batch.batchType.trim() === '80') || !hellers(invoice.capitationTotalKc)) return amounts;
    const care = hellers(amounts.batchesTotalKc);
    const apart = hellers(invoice.capitationTotalKc);
    return { batchesTotalKc: asText(care), capitationTotalKc: asText(apart), totalAmountKc: asText(care + apart) };
}

/// "31.01.2026" as ISO, for comparing and sending.
function isoOf(text: string): string {
    const match = /^(\d{1,2})\.(\d{1,2})\.(\d{4})$/.exec(text.trim());
    return match ? `${match[3]}-${match[2]!.padStart(2, '0')}-${match[1]!.padStart(2, '0')}` : '';
}

/// The save of an invoice as stored, with the amounts of the batches that it has now; dates go back as ISO days.
export function recalculatedInvoice(invoice: Invoice, batches: Batch[]) {
    const { legacyId: _l, insuranceName: _n, batchCount: _c, ...fields } = invoice;
    return {
        ...fields, ...recalculatedAmounts(invoice, batches), issueDate: isoOf(invoice.issueDate), dueDate: isoOf(invoice.dueDate),
        periodFrom: isoOf(invoice.periodFrom), periodTo: isoOf(invoice.periodTo), attachedBatchIds: batches.map((batch) => batch.id),
    };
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
        // The contract IČZ of a fresh installation is a stand-in: it never replaces the workplace's own.
        icz: (insurer && !isSeededIcz(insurer.contractIcz) ? insurer.contractIcz.trim() : '') || facility?.icz || '',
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

/// The invoice texts that the export file takes from elsewhere when they are missing, named for the person. The account
/// and the IČZ are told apart, with the way to where they are set.
export function missingIssuerData(detail: { bankCode: string; invoice: Pick<Invoice, 'ico'> }): string[] {
    const missing: string[] = [];
    if (!detail.bankCode.trim()) missing.push('kód banky (v souboru bude 0100)');
    if (!detail.invoice.ico.trim()) missing.push('IČO (v souboru bude 00000000)');
    return missing;
}

/// The IČZ that the invoice file carries, and where it comes from: the invoice's own unless it is empty or a stand-in,
/// else the first batch's (in the order the file lists them), else the first workplace's, else the file's own stand-in.
export function invoiceFileIcz(
    invoiceIcz: string,
    batches: Pick<Batch, 'icz' | 'year' | 'month' | 'batchNumber' | 'id'>[],
    facilities: Pick<Facility, 'id' | 'icz' | 'name'>[],
): { icz: string; from: 'invoice' | 'batch' | 'workplace' | 'file'; workplace?: Pick<Facility, 'id' | 'icz' | 'name'> } {
    const own = invoiceIcz.trim();
    if (own && own !== '?' && own.toLowerCase() !== 'icp' && !isSeededIcz(own)) return { icz: own, from: 'invoice' };
    const first = [...batches].sort((a, b) => b.year - a.year || b.month - a.month || b.batchNumber - a.batchNumber || b.id - a.id)[0];
    const batchIcz = first?.icz.trim() ?? '';
    if (batchIcz && batchIcz.toLowerCase() !== 'icp' && !isSeededIcz(batchIcz)) return { icz: batchIcz, from: 'batch' };
    const workplace = [...facilities].sort((a, b) => a.id - b.id)[0];
    if (workplace?.icz.trim()) return { icz: workplace.icz.trim(), from: 'workplace', workplace };
    return { icz: '76000000', from: 'file' };
}

export const fileIczSource = { invoice: 'z faktury', batch: 'z první dávky faktury', workplace: 'z prvního pracoviště ambulance', file: 'náhradní hodnota souboru' } as const;

/// As the batch screens name a batch: its character (P first submission, O corrective) before its type.
export const batchLabel = (batch: Batch) =>
    `#${batch.batchNumber} (ZP ${batch.insuranceCode}, typ ${batch.batchCharacter.trim()}${batch.batchType}${/jednodenn/i.test(batch.notes) ? '-JP' : ''}, ${batch.month}/${batch.year}, ${batch.documentCount} dokl.)`;

/// The stand-ins that the invoice file would carry: an IČZ that no one has set yet, and no bank account.
export function invoicePlaceholders(chosen: ReturnType<typeof invoiceFileIcz>, accountNumber: string | null): Placeholder[] {
    const found: Placeholder[] = [];
    if (chosen.from === 'workplace' && chosen.workplace) found.push(...workplacePlaceholders({ icp: '', ...chosen.workplace }, { icz: true, icp: false }));
    if (chosen.from === 'file')
        found.push({ text: 'Faktura, její dávky ani pracoviště ambulance nemají IČZ: soubor ponese IČZ 76000000.', place: { kind: 'workplace', id: 0 } });
    if (accountNumber !== null && !accountNumber.trim()) found.push(bankPlaceholder());
    return found;
}
