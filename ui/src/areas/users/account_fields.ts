import { rights } from '../../session/rights';
import { rightLevel, type Level } from '../../session/session';
import type { Errors, Field, Values } from '../../common/form';
import type { AccountRow } from './account_input';
import { counted, nouns } from '../../common/plural';

export const cardTypes = ['Diabetolog', 'Gynekolog', 'Oční', 'Internista', 'Ortoped', 'Praktik', 'Stomatolog', 'Domácí péče', 'Psychiatr'];
export const serviceModes = ['Vypnuto', 'Test', 'Provoz'];
export const roles = ['Lékař', 'Sestra', 'Správce'];

const choices = (values: string[], current = ''): [string, string][] => {
    const all = current && !values.includes(current) ? [...values, current] : values;
    return all.map((value) => [value, value]);
};

/// The tabs of the patient card that an account may open on; the stored one stays offered even when unknown here.
export function tabChoices(cardTabs: string[], current: string): [string, string][] {
    return [['', '(výchozí)'], ...choices([...new Set(['Karta', 'Návštěvy', ...cardTabs])], current)];
}

export const minPassword = 6;

/// A new password typed twice: empty keeps the stored one, unless the account is new.
export function passwordErrors(values: Values, required: boolean): Errors {
    const password = String(values.newPassword ?? '');
    const again = String(values.again ?? '');
    if (!password.trim() && !again) return required ? { newPassword: 'Zadejte výchozí heslo pro nového uživatele.' } : {};
    if (password.trim().length < minPassword) return { newPassword: `Heslo musí mít alespoň ${counted(minPassword, nouns.character)}.` };
    if (password !== again) return { again: 'Zadaná hesla se neshodují.' };
    return {};
}

const workplaceCode = (text: string) => (/^\d{11}$/.test(text) ? null : 'Kód pracoviště má 11 číslic.');

export function identityFields(options: { isNew: boolean; personal: boolean; roleChoices: string }): Field[] {
    const { isNew, personal } = options;
    return [
        { key: 'username', column: 'uzivatele.username', label: 'Přihlašovací jméno (login)', required: isNew, readOnly: personal },
        { key: 'fullName', column: 'uzivatele.cele_jmeno', label: 'Celé jméno', required: personal, hint: personal ? undefined : 'Prázdné = login' },
        { key: 'role', label: 'Role', kind: 'select', readOnly: personal, options: choices(roles, options.roleChoices) },
        { key: 'phone', column: 'uzivatele.telefon', label: 'Telefon' },
        { key: 'email', column: 'uzivatele.email', label: 'E-mail' },
        {
            key: 'newPassword', column: null, label: isNew ? 'Výchozí heslo' : 'Nové heslo', kind: 'password', required: isNew,
            hint: isNew ? `Alespoň ${counted(minPassword, nouns.character)}.` : 'Prázdné = heslo se nemění.',
        },
        { key: 'again', column: null, label: 'Heslo znovu', kind: 'password', required: isNew },
    ];
}

// The card type that a workplace's specialty keeps: general practice, children's practice, dentistry, internal
// medicine, diabetology, psychiatry, gynaecology, orthopaedics, ophthalmology, home care.
const cardTypeBySpecialty: Record<string, string> = {
    '001': 'Praktik', '002': 'Praktik', '014': 'Stomatolog', '101': 'Internista', '103': 'Diabetolog', '305': 'Psychiatr',
    '603': 'Gynekolog', '607': 'Ortoped', '705': 'Oční', '925': 'Domácí péče',
};

/// A new account's card type: the kind of its workplace, or none for the person to choose.
export const cardTypeOfSpecialty = (specialtyCode: string | undefined) => cardTypeBySpecialty[(specialtyCode ?? '').trim()] ?? '';

export function cardFields(row: Pick<AccountRow, 'defaultCardType' | 'horniZalozka' | 'dolniZalozka'>, cardTabs: string[]): Field[] {
    const types = choices(cardTypes, row.defaultCardType);
    return [
        { key: 'defaultCardType', label: 'Typ karty pacienta', kind: 'select', options: row.defaultCardType ? types : [['', '— vyberte —'], ...types] },
        { key: 'horniZalozka', label: 'Horní záložka karty', kind: 'select', options: tabChoices(cardTabs, row.horniZalozka) },
        { key: 'dolniZalozka', label: 'Dolní záložka karty', kind: 'select', options: tabChoices(cardTabs, row.dolniZalozka) },
    ];
}

/// The doctor's codes at the drug agency and the sick-leave service: only an administrator changes them.
export function serviceCodeFields(row: Pick<AccountRow, 'erpMode' | 'epnMode'>, readOnly: boolean): Field[] {
    return [
        { key: 'erpMode', label: 'eRecept: režim', kind: 'select', readOnly, options: choices(serviceModes, row.erpMode) },
        { key: 'erpWorkplaceCode', column: 'uzivatele.erp_kod_pracoviste', label: 'Kód pracoviště SÚKL', readOnly, check: workplaceCode, maxLength: 11, hint: '11 číslic' },
        { key: 'erpDoctorCode', column: 'uzivatele.erp_kod_lekare', label: 'UUID lékaře SÚKL', readOnly },
        { key: 'suklRegionCode', column: 'uzivatele.sukl_kraj_kod', label: 'Kód kraje', readOnly },
        { key: 'epnMode', label: 'eNeschopenka: režim', kind: 'select', readOnly, options: choices(serviceModes, row.epnMode) },
        { key: 'epnIcpe', column: 'uzivatele.epn_icpe', label: 'IČPE lékaře', readOnly },
        { key: 'epnSszCode', column: 'uzivatele.epn_kod_ssz', label: 'Kód OSSZ', readOnly },
    ];
}

const kept = (set: boolean) => (set ? 'uloženo; prázdné pole je ponechá' : 'nenahráno');

export function servicePasswordFields(row: AccountRow): Field[] {
    return [
        { key: 'erpAccountPassword', column: null, label: 'Heslo účtu SÚKL', kind: 'password', maxLength: 255, hint: kept(row.erpAccountPasswordSet) },
        { key: 'erpCaPassword', column: null, label: 'Heslo podpisového certifikátu', kind: 'password', maxLength: 255, hint: kept(row.erpCaPasswordSet) },
        { key: 'erpSslPassword', column: null, label: 'Heslo certifikátu pro spojení (TLS)', kind: 'password', maxLength: 255, hint: kept(row.erpSslPasswordSet) },
    ];
}

/// A chosen certificate file as the save takes it: standard Base64 of its bytes, with its file name.
export interface ChosenFile {
    name: string;
    base64: string;
}

export function toBase64(bytes: Uint8Array): string {
    let binary = '';
    for (let at = 0; at < bytes.length; at += 0x8000) binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
    return btoa(binary);
}

export async function readCertificate(file: File): Promise<ChosenFile> {
    return { name: file.name, base64: toBase64(new Uint8Array(await file.arrayBuffer())) };
}

/// The page's rights catalogue as the editor shows it: each right's level in the stored text.
export const catalogue = Object.values(rights) as string[];

export function levelsOf(prava: string): Record<string, Level> {
    return Object.fromEntries(catalogue.map((label) => [label, rightLevel(prava, label)]));
}

const labelOf = (line: string) => {
    const text = line.replace(/\r$/, '').trim();
    const colon = text.lastIndexOf(':');
    return (colon < 0 ? text : text.slice(0, colon)).trim().toLowerCase();
};

/// The rights text with the catalogue's levels: one line a right of the catalogue, in its order, and every other line
/// of the stored text (rights the page does not know) kept as it stood.
export function rightsText(stored: string, levels: Record<string, Level>): string {
    const known = new Set(catalogue.map((label) => label.trim().toLowerCase()));
    const others = stored.split('\n').filter((line) => line.trim() && !known.has(labelOf(line)));
    return [...catalogue.map((label) => `${label}:${levels[label] ?? '0'}`), ...others].join('\n');
}
