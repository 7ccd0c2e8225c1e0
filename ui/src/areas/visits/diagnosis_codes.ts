import { invoke } from '../../common/bridge';

/// A diagnosis code as the codebook writes it: a letter, two digits and up to two more, with or without the dot.
export function diagnosisCodeError(text: string): string | null {
    return /^[A-Z]\d{2}(\.?\d{1,2})?$/i.test(text.trim()) ? null : `„${text.trim()}“ není kód diagnózy MKN-10 (např. J06.9).`;
}

export const searchDiagnoses = (query: string) => invoke('search_external_codebook', { codebookKey: 'cis_mkn10', query, limit: 20 });
