// What the program would refuse, or store wrongly without a word, checked in the form first.
import { kindOf, type PrescriptionRow } from '../../common/prescription_kind';
import { numberRefusal, textRefusal } from '../../common/limits';
import { parseDecimal } from '../../common/numbers';
import { counted, nouns } from '../../common/plural';

export type Epoukaz = NonNullable<PrescriptionRow['epoukaz']>;

/// The item as the form edits it; `iplp` holds the ingredients of a compounded medicine.
export interface ItemDraft {
    id: number | null;
    groupCode: string;
    codeSukl: string;
    name: string;
    supplement: string;
    dosageDs: string;
    quantity: string;
    priceUnit: string;
    reimbursementMode: string;
    diagnosis: string;
    dontSubstituteNote: string;
    iplp: Ingredient[];
    /// A stored composition that cannot be read as ingredients: shown, and entered again before a save.
    unreadIplp?: string;
}

export interface Ingredient {
    code: string;
    codeType: string;
    name: string;
    modifier: string;
    quantity: string;
    unit: string;
}

export const ingredientUnits = ['g', 'mg', 'ks', 'bal'];
/// The printed form and the agency take at most this much of a dosage.
export const dosageLimit = 80;


const kept = (items: ItemDraft[]) => items.filter((item) => item.codeSukl.trim() || item.name.trim());

/// How many items a document may carry, in the program's own words.
export function itemCountError(docType: string, blueStripe: boolean, items: ItemDraft[]): string | null {
    const count = kept(items).length;
    if (count === 0)
        return 'Recept musí obsahovat alespoň 1 předepsanou položku (lék, Magistraliter IVLP nebo zdravotnický prostředek).';
    const kind = kindOf(docType);
    if ((blueStripe || kind !== 'recept') && count > 1)
        return 'Na recept s modrým pruhem, recept na léčebné konopí nebo ePoukaz lze předepsat pouze 1 položku.';
    if (count > 2) return 'Na jeden standardní recept lze předepsat maximálně 2 léčivé přípravky.';
    return null;
}

/// The program reads "abc" as 1 and 0 as 0.001: only a positive decimal is let through.
export function quantityError(text: string): string | null {
    return parseDecimal(text.trim(), { positive: true }).ok ? null : 'Množství musí být kladné číslo (desetinná čárka).';
}

export function dosageError(text: string): string | null {
    return text.trim().length > dosageLimit ? `Dávkování nejvýše ${counted(dosageLimit, nouns.character)} (delší se při odeslání zkrátí).` : null;
}

/// Digits only, 1 to 3650; empty means the program's 14 days.
export function validityError(text: string): string | null {
    const plain = text.trim();
    if (!plain) return null;
    return /^\d+$/.test(plain) && Number(plain) >= 1 && Number(plain) <= 3650 ? null : 'Platnost zadejte ve dnech, 1 až 3650.';
}

/// A mobile number that the agency's notification accepts: 9 digits from 6 or 7, or +420 and such a number, or
/// another country's number beginning with +.
export function mobileError(phone: string): string | null {
    const digits = [...phone].filter((c) => /[0-9+]/.test(c)).join('').slice(0, 20);
    const ok =
        (digits.length === 9 && /^[67]/.test(digits)) ||
        (digits.length === 13 && /^\+420[67]/.test(digits)) ||
        (digits.length === 14 && /^00420[67]/.test(digits)) ||
        (digits.length !== 9 && digits.startsWith('+') && digits.length >= 11);
    return ok ? null : 'Pro notifikaci SMS zadejte mobilní číslo (9 číslic od 6 nebo 7, případně +420…).';
}

export function emailError(email: string): string | null {
    const text = email.trim();
    return text && text.includes('@') && text.includes('.') ? null : 'Pro notifikaci e-mailem zadejte platnou e-mailovou adresu.';
}

/// The contact fields as the send will check them.
export function contactError(notification: string, phone: string, email: string): { field: string; text: string } | null {
    if (notification === 'SMS') {
        const text = mobileError(phone);
        if (text) return { field: 'patientPhone', text };
    }
    if (notification === 'EMAIL') {
        const text = emailError(email);
        if (text) return { field: 'patientEmail', text };
    }
    return null;
}

/// What the send would leave out or refuse: an ingredient without a name goes to the agency not at all.
export function iplpError(ingredients: Ingredient[]): string | null {
    for (const [index, row] of ingredients.entries()) {
        const at = `Složka ${index + 1}: `;
        if (!row.name.trim()) return `${at}zadejte název, bez něj se složka do SÚKL neodešle.`;
        if (!parseDecimal(row.quantity.trim(), { positive: true }).ok) return `${at}množství musí být kladné číslo.`;
        if (!ingredientUnits.includes(row.unit)) return `${at}jednotka musí být g, mg, ks nebo bal.`;
    }
    return null;
}

export function iplpJson(ingredients: Ingredient[]): string {
    if (!ingredients.length) return '';
    return JSON.stringify(ingredients.map((row) => {
        const quantity = parseDecimal(row.quantity.trim());
        return {
            code: row.code.trim(), codeType: row.codeType.trim(), name: row.name.trim(), modifier: row.modifier.trim(),
            quantity: quantity.ok ? quantity.value : row.quantity.trim(), unit: row.unit,
        };
    }));
}

/// The stored ingredients; an unreadable text gives none, so that the form can still be opened.
export function parseIplp(text: string): Ingredient[] {
    return readIplp(text) ?? [];
}

/// The stored ingredients, or null for a text that is no list of them.
export function readIplp(text: string): Ingredient[] | null {
    if (!text.trim()) return [];
    try {
        const rows: unknown = JSON.parse(text);
        if (!Array.isArray(rows)) return null;
        const keys = ['code', 'codeType', 'name', 'modifier', 'quantity', 'unit'] as const;
        return rows.map((row) => {
            const get = (key: (typeof keys)[number], at: number) =>
                String((Array.isArray(row) ? row[at] : (row as Record<string, unknown>)?.[key]) ?? '');
            return Object.fromEntries(keys.map((key, at) => [key, get(key, at)])) as unknown as Ingredient;
        });
    } catch {
        return null;
    }
}

/// The voucher rules of the save, in its words, with the field that they point at.
export function voucherError(epoukaz: Partial<Epoukaz>, first: ItemDraft | undefined): { field: string; text: string } | null {
    const text = (key: keyof Epoukaz) => String(epoukaz[key] ?? '').trim();
    if (text('parovyOrgan').toUpperCase() === 'O') {
        const read = parseDecimal((first?.quantity ?? '').trim());
        const quantity = read.ok ? Number(read.value) : 1;
        const whole = Math.round(quantity);
        if (whole % 2 !== 0 || whole < 2 || Math.abs(quantity - whole) > 0.001)
            return { field: 'parovyOrgan', text: "Při volbě párového orgánu 'O' (obě strany – např. obě kolena, obě končetiny, obě uši) vyžaduje SÚKL CÚeP sudé celé množství (např. 2, 4, 6). Pro předepsání 1 ks zvolte stranu 'P' (pravá) nebo 'L' (levá)." };
    }
    if (text('stavSchvalovani').toUpperCase() === 'KE_SCHVALENI') {
        if (!text('zduvodneni'))
            return { field: 'zduvodneni', text: "U poukazu odesílaného ke schválení reviznímu lékaři ZP (KE_SCHVALENI) je povinné vyplnit 'Zdůvodnění žádosti pro revizního lékaře'." };
        if ((first?.codeSukl ?? '').trim() === '0082747') {
            const wound = ['ranaLokalizace', 'ranaPopis', 'ranaDelka', 'ranaSirka', 'ranaHloubka'] as const;
            const missing = wound.find((key) => !text(key));
            if (missing)
                return { field: missing, text: 'Při žádosti o signální kód vlhkého hojení ran (0082747) vyžaduje SÚKL CÚeP vyplnit anatomickou lokalizaci rány, popis rány a okrajů a rozměry rány (délka × šířka × hloubka v cm).' };
        } else if (!text('specifikacePozadavku'))
            return { field: 'specifikacePozadavku', text: "U poukazu odesílaného ke schválení reviznímu lékaři ZP (KE_SCHVALENI) je povinné vyplnit 'Specifikaci požadavku pro revizního lékaře'." };
    }
    if (epoukaz.blokovatProVydejnu) {
        if (!epoukaz.souhlasPacientaUrcenaVydejna)
            return { field: 'souhlasPacientaUrcenaVydejna', text: 'Při blokaci ePoukazu pro smluvní výdejnu (poskytnutí akutního ZP v ordinaci lékaře) je povinné potvrdit souhlas pacienta.' };
        if (text('vydejnaKodBlokace').replace(/\D/g, '').length !== 11)
            return { field: 'vydejnaKodBlokace', text: 'Při blokaci ePoukazu pro smluvní výdejnu je nutné zadat 11místný SÚKL kód pracoviště výdejny.' };
    }
    return null;
}

/// What is wrong with one item, and which of its inputs shows it.
/// `item` marks the item as a whole: one that another workstation deleted.
/// Where an item is marked: at one of its fields, at its composition, at the item (with no field of its own), or at its
/// name, which is typed nowhere in the form but takes the focus at the item.
export type ItemFault = { field: 'supplement' | 'quantity' | 'dosageDs' | 'diagnosis' | 'iplp' | 'reimbursementMode' | 'dontSubstituteNote' | 'item' | 'name'; text: string };

export function itemError(item: ItemDraft, diagnosisError: (code: string) => string | null): ItemFault | null {
    const label = item.name || item.codeSukl;
    const supplement = textRefusal(item.supplement.trim(), 'recept_polozky.doplnek');
    if (supplement) return { field: 'supplement', text: `${label}: ${supplement}` };
    const typed = parseDecimal(item.quantity.trim(), { positive: true });
    const quantity = quantityError(item.quantity) ?? (typed.ok ? numberRefusal(typed.value, 'recept_polozky.mnozstvi') : null);
    if (quantity) return { field: 'quantity', text: `${label}: ${quantity}` };
    const dosage = dosageError(item.dosageDs);
    if (dosage) return { field: 'dosageDs', text: `${label}: ${dosage}` };
    if (item.diagnosis.trim()) {
        const diagnosis = diagnosisError(item.diagnosis) ?? textRefusal(item.diagnosis.trim(), 'recept_polozky.diagnoza_mkn10');
        if (diagnosis) return { field: 'diagnosis', text: `${label}: ${diagnosis}` };
    }
    if (item.groupCode === '2') {
        // Saved without it, the medicine would go to the agency without the composition that the doctor wrote.
        if (item.unreadIplp && !item.iplp.length) return { field: 'iplp', text: `${label}: uložené složení nelze přečíst, zadejte jeho složky znovu.` };
        const iplp = iplpError(item.iplp);
        if (iplp) return { field: 'iplp', text: `${label}: ${iplp}` };
    }
    return null;
}

/// The reimbursement per unit from a codebook column such as "Úhr. 12,34 Kč": a plain number, or empty.
export function priceFrom(text: string): string {
    const match = /(\d[\d\s\u00a0]*(?:[,.]\d+)?)/.exec(text);
    if (!match) return '';
    const read = parseDecimal(match[1]!);
    return read.ok ? read.value : '';
}

/// A send writes the agency mode into the newest entry: anything but production is a test document.
export function sendInfo(log: string): { mode: string; test: boolean; communication: string } | null {
    const lines = log.split('\n');
    const at = lines.findIndex((line) => line.includes('ZALOŽENÍ DOKLADU'));
    if (at < 0) return null;
    const mode = /Režim: ([^,]*),/.exec(lines[at]!)?.[1] ?? '';
    const communication = lines.slice(at + 1, at + 8).find((line) => line.startsWith('Stav komunikace:')) ?? '';
    return { mode, test: mode.trim().toLowerCase() !== 'provoz', communication };
}
