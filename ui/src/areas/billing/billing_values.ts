// What the batch screens show and send: labels, periods, and amounts as texts with a decimal point.
import { refusalKind, type Reply } from '../../common/bridge';

export type Batch = Reply<'get_billing_batches_page'>['rows'][number];
export type BatchDetail = Reply<'get_billing_batch_detail'>;
export type BatchDocument = BatchDetail['documents'][number];

export const batchTypes: [string, string][] = [
    ['98', '98 Ambulantní péče'],
    ['90', '90 Vyžádaná péče'],
    ['81', '81 Stomatologie'],
    ['80', '80 Registrace (kapitace)'],
    ['36', '36 Doprava'],
    ['05', '05 Nepravidelná péče'],
    ['JP', 'JP Jednodenní péče'],
];

export const insuranceKinds: [string, string][] = [
    ['1', '1 Veřejné zdravotní pojištění'],
    ['2', '2 Smluvní pojištění / připojištění'],
    ['3', '3 Cestovní připojištění'],
    ['4', '4 Pojištěnci EU / mezinár. smlouvy'],
];

/// The version of the data interface that an empty field stands for.
export const defaultVzpDrVersion = '6.2.48';

const emptyBatchText = 'Za zvolené období není co vyúčtovat – dávka nebyla založena.';

/// A refusal as a person reads it: the empty-batch code is never shown raw.
export function billingError(failure: unknown): string {
    return refusalKind(failure) === 'emptyBatchSkipped' ? emptyBatchText : String(failure);
}

/// Another workstation holds the batches: the person may try again.
export const isBusyElsewhere = (failure: unknown) => refusalKind(failure) === 'heldElsewhere';

const dayCare = (batch: Pick<Batch, 'notes'>) => /jednodenn/i.test(batch.notes);

/// As the bulk summary names a batch: "#12 (ZP 111, typ P98, DDPP 1, 25 dokl.)".
export function batchLabel(batch: Batch): string {
    const kind = batch.insuranceKind ? `, DDPP ${batch.insuranceKind}` : '';
    const type = `${batch.batchCharacter}${batch.batchType}${dayCare(batch) ? '-JP' : ''}`;
    return `#${batch.batchNumber} (ZP ${batch.insuranceCode}, typ ${type}${kind}, ${batch.documentCount} dokl.)`;
}

/// Said before a change of an invoiced batch's documents or prices: the invoice keeps what it states, and its screen
/// then says that it no longer matches and offers to recalculate it.
export const invoiceKeepsAmounts = (batch: Pick<Batch, 'invoiceNumber'>) =>
    batch.invoiceNumber === null ? ''
        : ` Dávka je na faktuře č. ${batch.invoiceNumber}: faktura si ponechá své částky a přestane s dávkou souhlasit. ` +
          'Soubor FDAVKA z ní půjde uložit, až ji v části Faktury přepočítáte.';

export const period = (batch: Pick<Batch, 'month' | 'year'>) => `${String(batch.month).padStart(2, '0')}/${batch.year}`;

/// The month before today's, as the month's end bills it.
export function previousMonth(now = new Date()): { year: number; month: number } {
    const month = now.getMonth(); // 0 is January, so this is already the previous month counted from 1
    return month === 0 ? { year: now.getFullYear() - 1, month: 12 } : { year: now.getFullYear(), month };
}

/// The name of the workplace whose ICZ is the batch's, else of the first workplace, for the insurer's checker.
export function facilityNameFor(workplaces: { icz: string; name: string }[], icz: string): string {
    return (workplaces.find((w) => w.icz.trim() && w.icz.trim() === icz.trim()) ?? workplaces[0])?.name ?? '';
}

/// The insurer's file name of a batch.
export const exportName = (batch: Pick<Batch, 'insuranceCode'>) => `KDAVKA.${batch.insuranceCode.trim()}`;

/// Each batch gets a folder of its own, so that batches of one insurer do not overwrite each other's file.
export const exportFolder = (batch: Batch) =>
    `davka_${batch.year}_${String(batch.month).padStart(2, '0')}_${batch.batchNumber}_${batch.insuranceCode.trim()}`;
