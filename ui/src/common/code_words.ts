// Stored codes as a person reads them. What is stored, sent and compared stays the code.

/// "J069" as "J06.9", as the codebook and the visit show a diagnosis; a code with its dot, or of another form, stays.
export function showDiagnosis(code: string | null | undefined): string {
    const text = (code ?? '').trim();
    const bare = /^([A-Z]\d\d)(\d{1,2})$/i.exec(text);
    return bare ? `${bare[1]}.${bare[2]}`.toUpperCase() : text;
}

/// Every bare code of a list of diagnoses ("J069, I10") with its dot.
export const showDiagnoses = (list: string | null | undefined) => (list ?? '').replace(/\b([A-Z]\d\d)(\d{1,2})\b/gi, (_, head: string, tail: string) => `${head}.${tail}`.toUpperCase());

// The marks that the codebook searches give their hits.
const badges: Record<string, string> = {
    VOLNE: 'bez omezení pracoviště',
    POVOLENO: 'povolen na pracovišti',
    MIMO_PRAC: 'mimo pracoviště',
    ISIN: 'očkovací látka',
    EXP: 'prošlá šarže',
    'ŠARŽE': 'platná šarže',
    R: 'na recept',
    V: 'volně prodejný',
};

export const badgeWord = (badge: string) => badges[badge.trim()] ?? badge;

/// The name of a right as the editor shows it: the stored label's leading dashes only sort it in the older program.
export const rightName = (label: string) => label.replace(/^-+\s*/, '');
