import type { Args, Reply } from '../../common/bridge';
import { notBefore, type Field, type Values } from '../../common/form';

export type NpezDocument = Reply<'save_patient_npez_document'>;
export type NpezInput = Args<'save_patient_npez_document'>['input'];

export const categories: [string, string][] = [['ELP', 'Lékařský posudek (ELP)'], ['EZADANKA', 'eŽádanka'], ['EZPRAVA', 'eZpráva']];
export const subtypes: [string, string][] = [
    ['ELP_RP', 'Řidičské oprávnění'], ['ELP_ZBRANE', 'Zbrojní průkaz'], ['ELP_PRACOVNI', 'Pracovnělékařský'],
    ['EZ_K', 'Žádanka K'], ['EZ_Z', 'Žádanka Z'], ['EZ_FT', 'Žádanka FT'], ['EZ_L', 'Žádanka L'],
];
export const results: [string, string][] = [
    ['ZPUSOBILY', 'Způsobilý'], ['ZPUSOBILY_S_PODMINKOU', 'Způsobilý s podmínkou'], ['NEZPUSOBILY', 'Nezpůsobilý'],
];
export const statuses: Record<string, string> = {
    LOKALNI: 'jen v kartě', ODESLANO_NPEZ: 'zaevidováno (místně)', ZNEPLATNENO: 'zneplatněno', CHYBA: 'chyba',
};
const name = (list: [string, string][], code: string) => list.find(([each]) => each === code)?.[1] ?? code;
export const subtypeName = (code: string) => name(subtypes, code);
export const resultName = (code: string) => name(results, code);

/// A comma list of short codes: driving-licence groups (B, C1…) or harmonised codes (01.01, 78…).
const commaList = (pattern: RegExp, example: string) => (text: string) => {
    const bad = text.split(',').map((item) => item.trim()).filter(Boolean).find((item) => !pattern.test(item));
    return bad ? `„${bad}“ nepatří do seznamu; pište položky oddělené čárkou, např. ${example}.` : null;
};
export const npezFields: Field[] = [
    { key: 'category', label: 'Kategorie', kind: 'select', options: categories },
    { key: 'docSubtype', label: 'Druh', kind: 'select', options: subtypes },
    { key: 'docNumber', column: 'npez_posudky_zadanky.cislo_dokladu', label: 'Číslo dokladu' },
    { key: 'issueDate', label: 'Datum vystavení', kind: 'date', required: true },
    { key: 'issueTime', label: 'Čas vystavení', kind: 'time' },
    { key: 'validUntil', label: 'Platnost do', kind: 'date', check: notBefore('issueDate', 'datum vystavení') },
    { key: 'examType', label: 'Druh prohlídky', kind: 'select',
        options: [['PRAVIDELNA', 'Pravidelná'], ['VSTUPNI', 'Vstupní'], ['MIMORADNA', 'Mimořádná'], ['VYSTUPNI', 'Výstupní']] },
    { key: 'driverGroupMode', label: 'Skupina řidičů', kind: 'select', options: [['SKUPINA_1', 'Skupina 1'], ['SKUPINA_2', 'Skupina 2']] },
    { key: 'licenseCategories', column: 'npez_posudky_zadanky.skupiny_rp', label: 'Skupiny řidičského oprávnění', maxLength: 128, hint: 'Oddělené čárkou, např. B, C1.',
        check: commaList(/^[A-Z]{1,2}\d?E?$/i, 'B, C1') },
    { key: 'identityDocType', label: 'Doklad totožnosti', kind: 'select', options: [['OP', 'Občanský průkaz'], ['PAS', 'Cestovní pas'], ['RP', 'Řidičský průkaz']] },
    { key: 'identityDocNumber', column: 'npez_posudky_zadanky.doklad_cislo', label: 'Číslo dokladu totožnosti' },
    { key: 'assessmentResult', label: 'Posudkový závěr', kind: 'select', options: results },
    { key: 'harmonizedCodes', column: 'npez_posudky_zadanky.harmonizovane_kody', label: 'Harmonizované kódy EU', maxLength: 255, hint: 'Oddělené čárkou, např. 01.01, 78.',
        check: commaList(/^\d{2}(\.\d{2})?(\.\w+)?$/, '01.01, 78') },
    { key: 'specialistExamPerformed', label: 'Odborné vyšetření provedeno', kind: 'check' },
    { key: 'specialistExamDetail', column: 'npez_posudky_zadanky.odborne_vysetreni_specifikace', label: 'Které odborné vyšetření' },
    { key: 'trafficPsychExamPerformed', label: 'Dopravně psychologické vyšetření', kind: 'check' },
    { key: 'conditionText', column: 'npez_posudky_zadanky.podminka_text', label: 'Podmínka / omezení', kind: 'area', hint: 'Slovy, bez diagnózy: text jde úřadu.' },
    { key: 'internalNote', column: 'npez_posudky_zadanky.poznamka_interni', label: 'Interní poznámka lékaře', kind: 'area', hint: 'Nikdy se netiskne pro úřad.' },
];

/// The whole input of a save. The issuer comes from the login, never typed; a sent and valid document takes only
/// the internal note, which the program enforces as well.
export function npezInput(stored: Partial<NpezDocument>, typed: Values, extra: {
    patientId: number; workplaceId: number; doctor: string; icz: string; icp: string; actorUsername: string; sendNow: boolean;
}): NpezInput {
    const text = (key: string) => String(typed[key] ?? (stored as Values)[key] ?? '');
    return {
        id: stored.id ?? null, patientId: extra.patientId, workplaceId: stored.workplaceId || extra.workplaceId,
        category: text('category'), docSubtype: text('docSubtype'), docNumber: text('docNumber'), npezId: stored.npezId ?? '',
        issueDate: text('issueDate'), issueTime: text('issueTime'), validUntil: text('validUntil'), examType: text('examType'),
        driverGroupMode: text('driverGroupMode'), licenseCategories: text('licenseCategories'), identityDocType: text('identityDocType'),
        identityDocNumber: text('identityDocNumber'), specialistExamPerformed: Boolean(typed.specialistExamPerformed),
        specialistExamDetail: text('specialistExamDetail'), trafficPsychExamPerformed: Boolean(typed.trafficPsychExamPerformed),
        assessmentResult: text('assessmentResult'), harmonizedCodes: text('harmonizedCodes'), conditionText: text('conditionText'),
        internalNote: text('internalNote'), issuedByDoctor: stored.issuedByDoctor || extra.doctor, issuedByIcz: stored.issuedByIcz || extra.icz,
        issuedByIcp: stored.issuedByIcp || extra.icp, replacesId: stored.replacesId || null, metadataJson: stored.metadataJson ?? '',
        sendToNpezNow: extra.sendNow, actorUsername: extra.actorUsername,
    };
}

export const isSentAndValid = (row: Partial<NpezDocument>) => row.statusNpez === 'ODESLANO_NPEZ' && Boolean(row.sentToNpez);

/// A copy that replaces an invalidated document: new, unsent, pointing at the old one.
export function correctionOf(row: NpezDocument, todayIso: string): Partial<NpezDocument> {
    const { id: _, npezId: _n, statusNpez: _s, sentToNpez: _t, npezSentAt: _a, npezInvalidatedAt: _i, invalidationReason: _r,
        communicationLog: _l, ...kept } = row;
    return { ...kept, issueDate: todayIso, replacesId: row.id, statusNpez: 'LOKALNI', sentToNpez: false, npezId: '', communicationLog: '' };
}

export const localOnlyNotice = 'Vytvořeno a zaznamenáno jen místně v kartě – do NPEZ (eZdraví) nebylo nic odesláno.';
