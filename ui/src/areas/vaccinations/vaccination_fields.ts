import type { Args, Reply } from '../../common/bridge';
import { parseDate, showDate } from '../../common/dates';
import { notBefore, type Field, type Values } from '../../common/form';

export type Vaccination = Reply<'save_patient_vaccination'>;
export type VaccinationInput = Args<'save_patient_vaccination'>['input'];

// Route, site and type have no codebook search: these are the register's own codes.
export const routes: [string, string][] = [
    ['', '—'], ['IM', 'IM – intramuskulárně'], ['SQ', 'SQ – subkutánně'], ['IDINJ', 'IDINJ – intradermálně'],
    ['PO', 'PO – perorálně'], ['NASINHLC', 'NASINHLC – intranasálně'],
];
export const sites: [string, string][] = [
    ['', '—'], ['LUA', 'LUA – Levá horní paže'], ['RUA', 'RUA – Pravá horní paže'], ['LT', 'LT – Levé stehno'], ['RT', 'RT – Pravé stehno'],
];
export const vaccinationTypes: [string, string][] = [['PRIMO', 'Primovakcinace'], ['PREOCKO', 'Přeočkování'], ['NEURCENO', 'Neurčeno']];

export const vaccinationFields: Field[] = [
    { key: 'date', label: 'Datum aplikace', kind: 'date', required: true },
    { key: 'vaccineName', column: 'ockovani_isin.nazev_vakciny', label: 'Název vakcíny', wide: true },
    { key: 'vaccineCode', column: 'ockovani_isin.kod_ockovaci_latky', label: 'Kód ÚZIS' },
    { key: 'suklCode', column: 'ockovani_isin.sukl_kod_vakciny', label: 'Kód SÚKL' },
    { key: 'batch', column: 'ockovani_isin.sarze', label: 'Šarže' },
    { key: 'expiration', label: 'Exspirace šarže', kind: 'date' },
    { key: 'doseOrder', column: 'ockovani_isin.poradi_davky', label: 'Pořadí dávky', kind: 'whole', positive: true, max: 99, required: true },
    { key: 'vaccinationType', label: 'Typ vakcinace', kind: 'select', options: vaccinationTypes },
    { key: 'route', label: 'Cesta podání', kind: 'select', options: routes },
    { key: 'siteAndDisease', label: 'Místo aplikace', kind: 'select', options: sites },
    { key: 'nextDateFrom', label: 'Další dávka od', kind: 'date', check: notBefore('date', 'datum aplikace') },
    { key: 'nextDateTo', label: 'Další dávka do', kind: 'date', check: notBefore('nextDateFrom', 'začátek okna') },
    { key: 'insuranceCode', column: 'ockovani_isin.pojistovna_kod', label: 'Pojišťovna', hint: 'Prázdná: pojišťovna pacienta.' },
    { key: 'selfPayer', label: 'Samoplátce', kind: 'check' },
    { key: 'note', column: 'ockovani_isin.poznamka', label: 'Poznámka', kind: 'area', maxLength: 2000 },
];

/// What is wrong with the batch on the day of application: expired before it, or marked expired in the batch list.
export function batchWarning(expirationText: string, dateText: string, listedState = ''): string | null {
    const expiry = parseDate(expirationText);
    const applied = parseDate(dateText);
    if (expiry.ok && applied.ok && expiry.value < applied.value)
        return `Šarže expirovala ${showDate(expiry.value)}, před datem aplikace ${showDate(applied.value)}.`;
    if (listedState === 'Expirovaná') return 'Šarže je v seznamu SÚKL vedena jako expirovaná.';
    return null;
}

/// The whole input of a save: texts as strings, the dose order a whole number, the self-payer a flag.
export function vaccinationInput(stored: Partial<Vaccination>, typed: Values, ids: { patientId: number; workplaceId: number }): VaccinationInput {
    const text = (key: string) => String(typed[key] ?? (stored as Values)[key] ?? '');
    return {
        id: stored.id ?? null, patientId: ids.patientId, workplaceId: stored.workplaceId || ids.workplaceId,
        insuranceCode: text('insuranceCode'), date: text('date'), vaccineCode: text('vaccineCode'), suklCode: text('suklCode'),
        vaccineName: text('vaccineName'), batch: text('batch'), expiration: text('expiration'),
        doseOrder: Number(typed.doseOrder ?? stored.doseOrder ?? 1), route: text('route'), siteAndDisease: text('siteAndDisease'),
        vaccinationType: text('vaccinationType') || 'PRIMO', selfPayer: Boolean(typed.selfPayer ?? stored.selfPayer ?? false),
        nextDateFrom: text('nextDateFrom'), nextDateTo: text('nextDateTo'), note: text('note'),
    };
}

/// The register's actions on the patient, by the names the program takes.
export const registerActions: { action: string; label: string; needs?: 'doc' | 'rid' }[] = [
    { action: 'VyhledatDleJmenoPrijmeniDatumNarozeni', label: 'Vyhledat dle jména, příjmení a data narození' },
    { action: 'VyhledatDleJmenoPrijmeniRc', label: 'Vyhledat dle jména, příjmení a RČ' },
    { action: 'VyhledatDleCislaObcanskehoPrukazu', label: 'Vyhledat dle čísla OP', needs: 'doc' },
    { action: 'VyhledatDleCislaPasu', label: 'Vyhledat dle čísla pasu', needs: 'doc' },
    { action: 'VyhledatCizinceDleCislaPojistence', label: 'Vyhledat cizince dle čísla pojištěnce', needs: 'doc' },
    { action: 'VyhledatPacientaDleId', label: 'Vyhledat dle RID', needs: 'rid' },
    { action: 'VytvorPacientaCizince', label: 'Založit cizince' },
    { action: 'VytvorNovorozence', label: 'Založit novorozence' },
    { action: 'Probe', label: 'Konfigurace a spojení (Probe)' },
];

/// The latest exchange's first line names the mode used ("(režim …) -> HTTP …").
export const lastExchange = (log: string) => log.split('\n').find((line) => line.trim()) ?? '';
