// The document editor's rows as typed, their checks against the widths of the insurer's file, and the whole record
// that `update_billing_document` takes. The program refuses a longer value instead of cutting it, and an absent field
// or list clears what was stored, so every field goes back.
import type { Args } from '../../common/bridge';
import { parseDate, showDate } from '../../common/dates';
import type { BatchDocument } from './billing_values';

export type DocumentInput = Args<'update_billing_document'>['input'];

export interface HeaderText {
    insuredNumber: string;
    primaryDiagnosis: string;
    icp: string;
    specialtyCode: string;
    variableSymbol: string;
    requesterIcp: string;
    requesterSpecialty: string;
    requestDate: string;
    secondaryDiagnoses: string;
}
export interface ProcedureText {
    id: number | null;
    date: string; code: string; count: string; specialty: string; points: string; diagnosis: string;
    insuredNumber: string; quadrant: string; tooth: string;
    /// Points of one performance, so that a changed count or code recomputes the line's points.
    unitPoints: number;
}
export interface ItemText {
    id: number | null;
    date: string; groupCode: string; itemCode: string; quantity: string; reimbursementKc: string;
    increasedReimbursement: string; diagnosis: string; quadrant: string; tooth: string;
}
export interface DocumentText { header: HeaderText; procedures: ProcedureText[]; items: ItemText[] }

/// Errors by place: "header.icp", "procedures.2.count", "items.0.quantity", or "document" for the whole.
export type DocumentErrors = Record<string, string>;

/// V lines belong to documents A, E and P, L lines to item documents (Z).
export const takesProcedures = (document: Pick<BatchDocument, 'sentenceType'>) => ['A', 'E', 'P'].includes(document.sentenceType.trim().toUpperCase());
export const takesItems = (document: Pick<BatchDocument, 'sentenceType'>) => document.sentenceType.trim().toUpperCase() === 'Z';

export function documentText(document: BatchDocument): DocumentText {
    return {
        header: {
            insuredNumber: document.insuredNumber,
            primaryDiagnosis: document.primaryDiagnosis,
            icp: document.icp,
            specialtyCode: document.specialtyCode,
            variableSymbol: document.variableSymbol,
            requesterIcp: document.requesterIcp,
            requesterSpecialty: document.requesterSpecialty,
            requestDate: showDate(document.requestDate),
            secondaryDiagnoses: document.secondaryDiagnoses.join(' '),
        },
        procedures: document.procedures.map((line) => ({
            id: line.id, date: showDate(line.date), code: line.code, count: String(line.count), specialty: line.specialty,
            points: String(line.points), diagnosis: line.diagnosis, insuredNumber: line.insuredNumber,
            quadrant: line.quadrant, tooth: line.tooth, unitPoints: line.count > 0 ? line.points / line.count : line.points,
        })),
        items: document.zulpItems.map((line) => ({
            id: line.id, date: showDate(line.date), groupCode: line.groupCode, itemCode: line.itemCode,
            quantity: line.quantity.replace('.', ','), reimbursementKc: line.reimbursementKc.replace('.', ','),
            increasedReimbursement: line.increasedReimbursement, diagnosis: line.diagnosis, quadrant: line.quadrant, tooth: line.tooth,
        })),
    };
}

/// A diagnosis as the file holds it: no dots, upper case.
export const diagnosisCode = (text: string) => text.trim().replace(/\./g, '').toUpperCase();
const insuredPlain = (text: string) => text.replace(/[\s/]/g, '');

/// The secondary diagnoses as typed, split into the ones stored and the ones that will be dropped with the reason.
export function secondaryDiagnoses(typed: string, primary: string): { kept: string[]; dropped: { code: string; why: string }[] } {
    const main = diagnosisCode(primary);
    const kept: string[] = [];
    const dropped: { code: string; why: string }[] = [];
    for (const raw of typed.split(/[\s,;]+/)) {
        const code = diagnosisCode(raw);
        if (!code) continue;
        if (code === main) dropped.push({ code, why: 'je hlavní diagnóza' });
        else if (kept.includes(code)) dropped.push({ code, why: 'opakuje se' });
        else if (kept.length >= 4) dropped.push({ code, why: 'pátá a další' });
        else kept.push(code);
    }
    return { kept, dropped };
}

/// A line's points after its count changed: unit points times the count, whole.
export const recomputedPoints = (unitPoints: number, count: number) => Math.round(unitPoints * count);

function decimal(text: string): string | null {
    const plain = text.replace(/[\s\u00a0\u202f]/g, '').replace(',', '.');
    return /^\d+(\.\d+)?$/.test(plain) ? plain : null;
}

function isoDate(text: string, errors: DocumentErrors, key: string, required: boolean): string {
    if (!text.trim()) {
        if (required) errors[key] = 'Vyplňte datum.';
        return '';
    }
    const parsed = parseDate(text);
    if (!parsed.ok) errors[key] = parsed.error;
    return parsed.ok ? parsed.value : '';
}

function width(errors: DocumentErrors, key: string, value: string, most: number, what = 'znaků') {
    if (value.length > most) errors[key] = `Nejvýše ${most} ${what}.`;
}

/// Checks the typed document and gives the whole record to send, or the errors by place.
export function readDocument(document: BatchDocument, text: DocumentText): { input: DocumentInput | null; errors: DocumentErrors } {
    const errors: DocumentErrors = {};
    const h = text.header;
    const insured = insuredPlain(h.insuredNumber);
    if (!insured) errors['header.insuredNumber'] = 'Vyplňte číslo pojištěnce.';
    else if (!/^\d+$/.test(insured)) errors['header.insuredNumber'] = 'Číslo pojištěnce má jen číslice.';
    else width(errors, 'header.insuredNumber', insured, 10, 'číslic');
    const primary = diagnosisCode(h.primaryDiagnosis);
    width(errors, 'header.primaryDiagnosis', primary, 5, 'znaků bez teček');
    width(errors, 'header.icp', h.icp.trim(), 8);
    width(errors, 'header.requesterIcp', h.requesterIcp.trim(), 8);
    width(errors, 'header.variableSymbol', h.variableSymbol.trim(), 6);
    width(errors, 'header.specialtyCode', h.specialtyCode.trim(), 3);
    width(errors, 'header.requesterSpecialty', h.requesterSpecialty.trim(), 3);
    const requestDate = isoDate(h.requestDate, errors, 'header.requestDate', false);

    const procedures = text.procedures.map((line, index) => {
        const at = (field: string) => `procedures.${index}.${field}`;
        const code = line.code.trim();
        if (!code) errors[at('code')] = 'Vyplňte kód výkonu.';
        width(errors, at('code'), code, 5);
        const count = Number(line.count.trim());
        if (!/^\d+$/.test(line.count.trim()) || count < 1) errors[at('count')] = 'Počet je celé číslo 1–9.';
        else if (count > 9) errors[at('count')] = 'Nejvýše 9; větší počet rozdělte do více řádků.';
        const points = Number(line.points.trim());
        if (!/^\d+$/.test(line.points.trim())) errors[at('points')] = 'Body jsou celé číslo.';
        else if (points > 99999) errors[at('points')] = 'Nejvýše 99 999 bodů.';
        const diagnosis = diagnosisCode(line.diagnosis);
        width(errors, at('diagnosis'), diagnosis, 5, 'znaků bez teček');
        const lineInsured = insuredPlain(line.insuredNumber);
        width(errors, at('insuredNumber'), lineInsured, 10, 'číslic');
        width(errors, at('specialty'), line.specialty.trim(), 3);
        width(errors, at('quadrant'), line.quadrant.trim(), 1);
        width(errors, at('tooth'), line.tooth.trim(), 1);
        return {
            id: line.id, date: isoDate(line.date, errors, at('date'), true), code, count, specialty: line.specialty.trim(), points,
            diagnosis, insuredNumber: lineInsured, quadrant: line.quadrant.trim(), tooth: line.tooth.trim(),
        };
    });

    const items = text.items.map((line, index) => {
        const at = (field: string) => `items.${index}.${field}`;
        const itemCode = line.itemCode.trim();
        if (!itemCode) errors[at('itemCode')] = 'Vyplňte kód položky.';
        width(errors, at('itemCode'), itemCode, 7);
        const quantity = decimal(line.quantity);
        if (quantity === null) errors[at('quantity')] = 'Zadejte množství, desetinná místa za čárkou.';
        else if (Number(quantity) < 0.001) errors[at('quantity')] = 'Množství je nejméně 0,001.';
        const amount = decimal(line.reimbursementKc);
        if (amount === null) errors[at('reimbursementKc')] = 'Zadejte nezápornou částku, desetinná místa za čárkou.';
        const increased = line.increasedReimbursement.trim().toUpperCase();
        if (!['', 'Z', 'D'].includes(increased)) errors[at('increasedReimbursement')] = 'Jen Z, D nebo nic.';
        const group = line.groupCode.trim();
        if (!/^[1-4]$/.test(group)) errors[at('groupCode')] = 'Skupina 1–4.';
        const diagnosis = diagnosisCode(line.diagnosis);
        width(errors, at('diagnosis'), diagnosis, 5, 'znaků bez teček');
        width(errors, at('quadrant'), line.quadrant.trim(), 1);
        width(errors, at('tooth'), line.tooth.trim(), 1);
        return {
            id: line.id, date: isoDate(line.date, errors, at('date'), true), groupCode: group, itemCode, quantity: quantity ?? '',
            reimbursementKc: amount ?? '', increasedReimbursement: increased, diagnosis, quadrant: line.quadrant.trim(), tooth: line.tooth.trim(),
        };
    });

    if (takesItems(document) && items.length === 0)
        errors.document = 'Dokladu položek nelze odebrat všechny řádky: při dalším otevření dávky by se obnovily. Odeberte raději celý doklad z dávky.';
    if (items.length && !takesItems(document)) errors.document = 'Řádky položek (L) patří jen k dokladům typu Z.';
    if (procedures.length && !takesProcedures(document)) errors.document = 'Řádky výkonů (V) patří jen k dokladům A, E a P.';

    if (Object.keys(errors).length) return { input: null, errors };
    return {
        errors,
        input: {
            documentId: document.id,
            insuredNumber: insured,
            primaryDiagnosis: primary,
            icp: h.icp.trim(),
            specialtyCode: h.specialtyCode.trim(),
            variableSymbol: h.variableSymbol.trim(),
            requesterIcp: h.requesterIcp.trim(),
            requesterSpecialty: h.requesterSpecialty.trim(),
            requestDate,
            secondaryDiagnoses: secondaryDiagnoses(h.secondaryDiagnoses, h.primaryDiagnosis).kept,
            procedures,
            zulpItems: items,
        },
    };
}
