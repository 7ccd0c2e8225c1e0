import type { ClinicalCard } from '../../session/areas';

export type LabResult = ClinicalCard['labResults'][number];

/// One measured value of a result, as the import stores it.
export interface LabValue {
    code: string;
    name: string;
    value: string;
    unit: string;
    /// The laboratory file's picture of the value against its range: "[-*-]" within, "*[---]" below, "[---]*" above.
    scaleBar: string;
    refMin: string;
    refMax: string;
    /// −2 … 2: far below, below, in range, above, far above.
    flag: number;
    note: string;
}

const text = (value: unknown) => (value === null || value === undefined ? '' : String(value));

/// The values of a result; a text that is no list of values gives none, as a manual result has none.
export function labValues(result: LabResult): LabValue[] {
    let parsed: unknown;
    try {
        parsed = JSON.parse(result.valuesJson || '[]');
    } catch {
        return [];
    }
    if (!Array.isArray(parsed)) return [];
    return parsed.filter((item): item is Record<string, unknown> => typeof item === 'object' && item !== null).map((item) => ({
        code: text(item.code), name: text(item.name), value: text(item.value), unit: text(item.unit), scaleBar: text(item.scaleBar),
        refMin: text(item.refMin), refMax: text(item.refMax), flag: Number(item.flag) || 0, note: text(item.note),
    }));
}

export const flagText = (flag: number) =>
    flag <= -2 ? 'výrazně nízká' : flag === -1 ? 'nízká' : flag === 1 ? 'vysoká' : flag >= 2 ? 'výrazně vysoká' : '';

// The import writes each value's scale picture into the result's text too; a person reads words and arrows.
const scaleWords: [string, string][] = [['[---]*', '▲ nad rozmezím'], ['*[---]', '▼ pod rozmezím'], ['[-*-]', 'v rozmezí']];

/// A result's text with the scale pictures put into words.
export function readableText(text: string): string {
    let readable = text;
    for (const [mark, words] of scaleWords) readable = readable.split(mark).join(words);
    return readable;
}

/// What of a result lies out of its range, each with its arrow: the values that the laboratory flagged, or, for a
/// result without values, the lines of its text that carry a mark above or below.
export function outOfRange(result: LabResult): string[] {
    const values = labValues(result);
    if (values.length)
        return values.filter((value) => value.flag !== 0).map((value) => `${value.flag > 0 ? '▲' : '▼'} ${value.name || value.code}`);
    return result.resultText.split('\n').flatMap((line) => {
        const arrow = line.includes('[---]*') ? '▲' : line.includes('*[---]') ? '▼' : '';
        return arrow ? [`${arrow} ${line.split(':')[0]!.trim()}`] : [];
    });
}

/// "dd.mm.yyyy" and "hh:mm" of the reply as one sortable text.
export function sortableMoment(result: LabResult): string {
    const day = /^(\d{1,2})\.(\d{1,2})\.(\d{4})/.exec(result.date.trim());
    const iso = day ? `${day[3]}-${day[2]!.padStart(2, '0')}-${day[1]!.padStart(2, '0')}` : result.date;
    return `${iso} ${result.time}`;
}

/// Results entered by hand; only these may be edited, as an edit of an imported one would keep its values.
export const isManual = (result: LabResult) => result.dastaVersion.trim().toUpperCase() === 'RUCNI';

export const categories: [string, string][] = [
    ['OBECNE', 'Obecné'], ['BIOCHEMIE', 'Biochemie'], ['MOC_ENZYMY', 'Moč, enzymy'], ['IMUNO', 'Imunologie'],
    ['KO', 'Krevní obraz'], ['RTG_UZ', 'RTG, UZ'],
];
export const categoryName = (code: string) => categories.find(([key]) => key === code)?.[1] ?? code;
