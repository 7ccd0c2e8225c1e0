// The e-voucher fields that each kind of voucher carries.
import type { Field } from '../../common/form';
import type { Kind } from '../../common/prescription_kind';
import type { Epoukaz } from './prescription_rules';

const decimalText = (text: string) => (/^\d+([.,]\d+)?$/.test(text.trim()) ? null : 'Zadejte číslo (desetinná čárka).');

const approval: [string, string][] = [['NEVYZADUJE_SCHVALENI', 'Nevyžaduje schválení'], ['KE_SCHVALENI', 'Ke schválení revizním lékařem ZP']];

/// The approval states that the status check may have written are kept as options, so that a save sends them back.
function approvalOptions(stored: string): [string, string][] {
    return stored && !approval.some(([code]) => code === stored) ? [...approval, [stored, `${stored} (stav ze SÚKL)`]] : approval;
}

export function voucherFields(kind: Kind, stored: Partial<Epoukaz>): Field[] {
    const common: Field[] = [
        { key: 'stavSchvalovani', label: 'Schvalování', kind: 'select', options: approvalOptions(String(stored.stavSchvalovani ?? '')) },
        { key: 'parovyOrgan', label: 'Párový orgán', kind: 'select', options: [['', '—'], ['P', 'P – pravá'], ['L', 'L – levá'], ['O', 'O – obě strany']] },
        { key: 'skupinaZp', column: null, label: 'Skupina ZP', maxLength: 2, hint: 'Prázdné: zvolí se podle položky.' },
        { key: 'mernaJednotka', column: null, label: 'Měrná jednotka', maxLength: 20 },
        { key: 'zduvodneni', column: null, label: 'Zdůvodnění žádosti pro revizního lékaře', kind: 'area', maxLength: 2000 },
        { key: 'specifikacePozadavku', column: null, label: 'Specifikace požadavku pro revizního lékaře', kind: 'area', maxLength: 2000 },
        { key: 'poznamkaProZp', column: null, label: 'Poznámka pro zdravotní pojišťovnu', kind: 'area', maxLength: 2000 },
        { key: 'zadankaPzs', column: null, label: 'Žádanka PZS', maxLength: 40 },
        { key: 'datumSignalniKod', column: null, label: 'Datum signálního kódu', maxLength: 20 },
        { key: 'ranaLokalizace', column: null, label: 'Rána – anatomická lokalizace', wide: true, maxLength: 200 },
        { key: 'ranaPopis', column: null, label: 'Rána – popis rány a okrajů', kind: 'area', maxLength: 2000 },
        { key: 'ranaDelka', column: null, label: 'Délka rány (cm)', check: decimalText },
        { key: 'ranaSirka', column: null, label: 'Šířka rány (cm)', check: decimalText },
        { key: 'ranaHloubka', column: null, label: 'Hloubka rány (cm)', check: decimalText },
    ];
    const therapeutic: Field[] = [
        { key: 'stupenInkontinence', label: 'Stupeň inkontinence', kind: 'select', options: [['', '—'], ['1', '1'], ['2', '2'], ['3', '3']] },
        { key: 'pomuckaDocasna', label: 'Pomůcka zapůjčená dočasně', kind: 'check' },
        { key: 'docasnaPocetMesicu', column: null, label: 'Počet měsíců zápůjčky', kind: 'whole', min: 1, max: 120 },
        { key: 'vlastnikZp', label: 'Vlastníkem je pojišťovna', kind: 'select', options: [['', 'Ne'], ['ANO', 'Ano']] },
        { key: 'icpDelegujicihoOl', column: null, label: 'IČP delegujícího ošetřujícího lékaře',
            check: (text) => (/^\d{8}$/.test(text.trim()) ? null : 'IČP má 8 číslic.') },
        { key: 'sirkaSedu', column: null, label: 'Šířka sedu (cm)', kind: 'decimal', positive: true },
        { key: 'hloubkaSedu', column: null, label: 'Hloubka sedu (cm)', kind: 'decimal', positive: true },
    ];
    const optics: Field[] = [
        { key: 'optikaTypPomucky', column: null, label: 'Typ optické pomůcky', maxLength: 40, hint: 'Prázdné: brýle.' },
        { key: 'optikaVzdalenost', column: null, label: 'Vzdálenost', maxLength: 40 },
    ];
    const phoniatrics: Field[] = [{ key: 'foniatrieIndikacniSkupina', column: null, label: 'Indikační skupina', maxLength: 4, hint: 'Prázdné: 1.' }];
    const dispensary: Field[] = [
        { key: 'blokovatProVydejnu', label: 'Blokovat pro smluvní výdejnu', kind: 'check' },
        { key: 'souhlasPacientaUrcenaVydejna', label: 'Pacient souhlasí s určenou výdejnou', kind: 'check' },
        { key: 'vydejnaKodBlokace', column: null, label: 'SÚKL kód pracoviště výdejny (11 číslic)', maxLength: 20 },
        { key: 'notifikovatVydejnu', label: 'Upozornit výdejnu', kind: 'check' },
        { key: 'vydejnaEmail', column: null, label: 'E-mail výdejny', maxLength: 150 },
    ];
    const own = kind === 'poukaz-o' ? optics : kind === 'poukaz-f' ? phoniatrics : therapeutic;
    return [...common, ...own, ...dispensary];
}

/// What the insurer and the status check wrote: shown, never edited, sent back with every save.
export const insurerAnswer: [keyof Epoukaz, string][] = [
    ['stavPoukazu', 'Stav poukazu'], ['stavSchvalovani', 'Stav schválení'], ['zadankaZp', 'Číslo schválení ZP'],
    ['evidencniCisloZp', 'Evidenční číslo ZP'], ['stanoviskoZp', 'Stanovisko revizního lékaře'], ['poznamkaZp', 'Poznámka ZP'],
    ['datumVyjadreniZp', 'Datum vyjádření ZP'], ['pozadovanaUhrada', 'Požadovaná úhrada'],
];
