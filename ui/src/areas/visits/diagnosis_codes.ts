import { invoke } from '../../common/bridge';
import { parseDate, showDate, today } from '../../common/dates';

/// A diagnosis code as the codebook writes it: a letter, two digits and up to two more, with or without the dot.
export function diagnosisCodeError(text: string): string | null {
    return /^[A-Z]\d{2}(\.?\d{1,2})?$/i.test(text.trim()) ? null : `„${text.trim()}“ není kód diagnózy MKN-10 (např. J06.9).`;
}

export const searchDiagnoses = (query: string) => invoke('search_external_codebook', { codebookKey: 'cis_mkn10', query, limit: 20 });

/// The main diagnosis of the patient's visit today (the latest one, when there are several), which a new
/// prescription line or sick leave starts from; empty without a visit today.
export function todaysDiagnosis(visits: { date: string; time: string; primaryDiagnosis: string }[], day: string = today()): string {
    const onDay = (date: string) => {
        const parsed = parseDate(showDate(date));
        return parsed.ok && parsed.value === day;
    };
    const todays = visits.filter((visit) => onDay(visit.date) && visit.primaryDiagnosis.trim());
    todays.sort((a, b) => b.time.localeCompare(a.time));
    return todays[0]?.primaryDiagnosis.trim() ?? '';
}
