import type { Args, Reply } from '../../common/bridge';
import { notBefore, type Field, type Values } from '../../common/form';
import { diagnosisCodeError } from '../visits/diagnosis_codes';

export type SickLeave = Reply<'save_patient_sick_leave'>;
export type SickLeaveInput = Args<'save_patient_sick_leave'>['input'];

export const pnTypes: [string, string][] = [
    ['standard', 'Pracovní neschopnost'], ['N', 'Ošetřování člena rodiny (N)'], ['D', 'Dlouhodobá péče (D)'],
    ['M', 'Potvrzení o datu porodu (M)'],
];
export const pnTypeName = (code: string) => pnTypes.find(([type]) => type === code)?.[1] ?? code;

/// A date typed later than another date of the form is refused, so that no certificate ends before it starts.
const diagnosis = (text: string) => diagnosisCodeError(text);
const zip = (text: string) => (/^\d{3}\s?\d{2}$/.test(text) ? null : 'PSČ má pět číslic.');
const email = (text: string) => (/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(text) ? null : 'Zadejte platný e-mail.');

/// The certificate's fields in the groups of the paper form. The service state (log, sent, ended) is not typed: it
/// comes from the latest reply.
export const sickLeaveGroups: { title: string; open: boolean; fields: Field[] }[] = [
    {
        title: 'Rozhodnutí', open: true, fields: [
            { key: 'pnType', label: 'Druh', kind: 'select', options: pnTypes },
            { key: 'decisionNumber', column: 'neschopenky.cislo_pn', label: 'Číslo rozhodnutí', hint: 'Navrhne tlačítko „Vytvořit číslo“.' },
            { key: 'issueDate', label: 'Datum vystavení', kind: 'date', required: true },
            { key: 'fromDate', label: 'Neschopen od', kind: 'date', hint: 'Prázdné: den vystavení. U typu M očekávaný den porodu.' },
            { key: 'toDate', label: 'Neschopen do', kind: 'date', check: notBefore('fromDate', 'začátek neschopnosti') },
            { key: 'identifierType', label: 'Identifikátor pojištěnce', kind: 'select',
                options: [['Rodné číslo', 'Rodné číslo'], ['Datum narození', 'Datum narození']] },
            { key: 'diseaseType', column: 'neschopenky.druh_nemoci', label: 'Druh (Nemoc, Úraz…)' },
            { key: 'careReason', column: 'neschopenky.duvod_osetrovani', label: 'Důvod ošetřování (typ N)' },
        ],
    },
    {
        title: 'Diagnózy a úřady', open: true, fields: [
            { key: 'diagnosisEntry', column: 'neschopenky.diagnoza_vstupni', label: 'Diagnóza vstupní', check: diagnosis },
            { key: 'diagnosisFinal', column: 'neschopenky.diagnoza_konecna', label: 'Diagnóza konečná', check: diagnosis },
            { key: 'diagnosisChange', column: 'neschopenky.zmena_dg', label: 'Změna diagnózy', check: diagnosis },
            { key: 'diagnosisChangeDate', label: 'Změna diagnózy od', kind: 'date' },
            { key: 'sszCode', column: 'neschopenky.kod_ssz', label: 'Kód OSSZ', hint: 'Prázdný: výchozí kód lékaře.' },
            { key: 'insuranceAdmin', column: 'neschopenky.spravce_pojisteni', label: 'Správce pojištění', maxLength: 10, hint: 'Prázdný: 101 (ČSSZ) u neschopenky.' },
            { key: 'workInjury', label: 'Pracovní úraz / nemoc z povolání', kind: 'check' },
            { key: 'otherPersonInjury', label: 'Úraz zaviněný jinou osobou', kind: 'check' },
            { key: 'alcohol', label: 'Alkohol / návykové látky', kind: 'check' },
            { key: 'supportPeriodCredit', label: 'Započtení podpůrčí doby', kind: 'check' },
        ],
    },
    {
        title: 'Adresa pobytu a vycházky', open: true, fields: [
            { key: 'addressStreet', column: 'neschopenky.adresa_ulice', label: 'Ulice' }, { key: 'addressCp', column: 'neschopenky.adresa_cp', label: 'Číslo popisné' },
            { key: 'addressCo', column: 'neschopenky.adresa_co', label: 'Číslo orientační' }, { key: 'addressCity', column: 'neschopenky.adresa_obec', label: 'Obec' },
            { key: 'addressZip', column: 'neschopenky.adresa_psc', label: 'PSČ', check: zip }, { key: 'addressCountry', column: 'neschopenky.adresa_kod_statu', label: 'Stát', maxLength: 3, hint: 'Prázdný: CZ.' },
            { key: 'addressSupplement', column: 'neschopenky.adresa_dodatek', label: 'Doplněk (patro, zvonek)' },
            { key: 'patientPhone', column: 'neschopenky.telefon_pacienta', label: 'Telefon' }, { key: 'patientEmail', column: 'neschopenky.email_pacienta', label: 'E-mail', check: email },
            { key: 'walksFrom', label: 'Vycházky od', kind: 'date', check: notBefore('fromDate', 'začátek neschopnosti') },
            { key: 'walksTo', label: 'Vycházky do', kind: 'date', check: notBefore('walksFrom', 'začátek vycházek') },
            { key: 'morningFrom', label: 'Dopoledne od', kind: 'time' }, { key: 'morningTo', label: 'Dopoledne do', kind: 'time' },
            { key: 'afternoonFrom', label: 'Odpoledne od', kind: 'time' }, { key: 'afternoonTo', label: 'Odpoledne do', kind: 'time' },
            { key: 'walksIndividual', label: 'Individuální vycházky', kind: 'check' },
            { key: 'walksChangeMode', label: 'Změna vycházek (HOL)', kind: 'select',
                options: [['', '—'], ['POVOLENI', 'Povolení'], ['ZMENA', 'Změna'], ['ZRUSENI', 'Zrušení']] },
        ],
    },
    {
        title: 'Zaměstnavatel', open: false, fields: [
            { key: 'employerName', column: 'neschopenky.zamestnani_nazev', label: 'Název', wide: true }, { key: 'employerVs', column: 'neschopenky.zamestnani_vs', label: 'Variabilní symbol' },
            { key: 'profession', column: 'neschopenky.zamestnani_profese', label: 'Druh práce' }, { key: 'employerStreet', column: 'neschopenky.zamestnani_ulice', label: 'Ulice' },
            { key: 'employerCp', column: 'neschopenky.zamestnani_cp', label: 'Číslo popisné' }, { key: 'employerCo', column: 'neschopenky.zamestnani_co', label: 'Číslo orientační' },
            { key: 'employerCity', column: 'neschopenky.zamestnani_obec', label: 'Obec' }, { key: 'employerZip', column: 'neschopenky.zamestnani_psc', label: 'PSČ', check: zip },
            { key: 'employerCountry', column: 'neschopenky.zamestnani_kod_statu', label: 'Stát', maxLength: 3, hint: 'Prázdný: CZ.' },
            { key: 'employerSupplement', column: 'neschopenky.zamestnani_dodatek', label: 'Doplněk adresy' },
        ],
    },
    {
        title: 'Trvání, kontrola a ukončení', open: false, fields: [
            { key: 'confirmedDate', label: 'Potvrzení trvání (II. díl) dne', kind: 'date' },
            { key: 'confirmedAsOfDate', label: 'Trvá ke dni', kind: 'date' },
            { key: 'checkupDate', label: 'Příští kontrola', kind: 'date' },
            { key: 'checkupNote', column: 'neschopenky.poznamka_ke_kontrole', label: 'Poznámka ke kontrole' },
            { key: 'terminatedDate', label: 'Ukončení (III. díl) dne', kind: 'date', hint: 'Vyplněné datum neschopenku ukončí.',
                check: notBefore('fromDate', 'začátek neschopnosti') },
        ],
    },
    {
        title: 'Hlášení změn (HOL)', open: false, fields: [
            { key: 'stayChange', label: 'Změna místa pobytu', kind: 'check' },
            { key: 'stayChangeFrom', label: 'Pobyt od', kind: 'date' },
            { key: 'stayChangeTo', label: 'Pobyt do', kind: 'date', check: notBefore('stayChangeFrom', 'začátek pobytu') },
            { key: 'regimeViolation', label: 'Porušení režimu', kind: 'check' },
            { key: 'regimeViolationNote', column: 'neschopenky.poruseni_rezimu_poznamka', label: 'Popis porušení', wide: true },
            { key: 'takenOverCare', label: 'Převzetí do péče', kind: 'check' },
            { key: 'takenOverDate', label: 'Převzat dne', kind: 'date' },
            { key: 'takenOverFromName', column: 'neschopenky.prevzeti_do_pece_predal', label: 'Předal (lékař, zařízení)' },
            { key: 'takenOverFromIcpe', column: 'neschopenky.prevzeti_do_pece_predal_icpe', label: 'IČPE předávajícího' },
            { key: 'handedOverCare', label: 'Předání do péče', kind: 'check' },
            { key: 'handedOverDate', label: 'Předán dne', kind: 'date' },
            { key: 'hospitalizationChange', label: 'Hospitalizace', kind: 'check' },
            { key: 'hospitalizationFrom', label: 'Hospitalizace od', kind: 'date' },
            { key: 'hospitalizationTo', label: 'Hospitalizace do', kind: 'date', check: notBefore('hospitalizationFrom', 'začátek hospitalizace') },
        ],
    },
    { title: 'Poznámky lékaře', open: false, fields: [{ key: 'notes', column: 'neschopenky.poznamky', label: 'Poznámky', kind: 'area' }] },
];

export const sickLeaveFields: Field[] = sickLeaveGroups.flatMap((group) => group.fields);

const flags = ['workInjury', 'otherPersonInjury', 'alcohol', 'supportPeriodCredit', 'walksIndividual', 'stayChange',
    'regimeViolation', 'takenOverCare', 'handedOverCare', 'hospitalizationChange', 'isTerminated', 'sentToCssz'] as const;
const texts = [...sickLeaveFields.filter((f) => f.kind !== 'check').map((f) => f.key), 'communicationLog'];

/// The whole input of a save: every text a string and every flag a boolean, as the program takes nothing else.
/// The stored service state (log, sent, ended) always comes from the latest reply, never from the form.
export function sickLeaveInput(latest: Partial<SickLeave>, typed: Values, ids: { patientId: number; workplaceId: number; actorUsername: string }): SickLeaveInput {
    const input: Record<string, unknown> = { id: latest.id ?? null, ...ids };
    for (const key of texts) input[key] = String((key in typed ? typed[key] : (latest as Values)[key]) ?? '');
    for (const key of flags) input[key] = Boolean((key in typed ? typed[key] : (latest as Values)[key]) ?? false);
    input.communicationLog = latest.communicationLog ?? '';
    input.sentToCssz = latest.sentToCssz ?? false;
    input.isTerminated = latest.isTerminated ?? false;
    return input as unknown as SickLeaveInput;
}

/// A new certificate: issued today, the address of stay and contacts from the card.
/// A new certificate: issued today, at the patient's address, for the diagnosis of today's visit (changeable).
export function newSickLeave(patient: { street: string; city: string; zip: string; phone: string; email: string }, todayIso: string,
    diagnosisEntry = ''): Partial<SickLeave> {
    return {
        pnType: 'standard', issueDate: todayIso, diagnosisEntry, identifierType: 'Rodné číslo', diseaseType: 'Nemoc', addressCountry: 'CZ',
        employerCountry: 'CZ', addressStreet: patient.street, addressCity: patient.city, addressZip: patient.zip,
        patientPhone: patient.phone, patientEmail: patient.email, walksChangeMode: '', communicationLog: '',
        sentToCssz: false, isTerminated: false,
    };
}

/// The service actions on one stored certificate, by the names the program takes.
export const certificateActions: { action: string; label: string; title: string }[] = [
    { action: 'OdeslatVznik', label: 'Vznik (I. díl)', title: 'První podání; opakované podání je oprava' },
    { action: 'PotvrzeniTrvani', label: 'Trvání (II. díl)', title: 'Jen po prvním podání' },
    { action: 'HlaseniZmenyHol', label: 'Hlášení změny (HOL)', title: 'Hlášení ošetřujícího lékaře' },
    { action: 'Ukonceni', label: 'Ukončení (III. díl)', title: 'Ukončí neschopenku' },
    { action: 'VratAdresuPojistence', label: 'Dotaz: adresa', title: 'Dotaz na adresu pojištěnce' },
    { action: 'VratZamestnavatelePojistence', label: 'Dotaz: zaměstnavatel', title: 'Dotaz na zaměstnavatele pojištěnce' },
];

export const notSentNotice = 'Akce byla jen zaznamenána u neschopenky – do ČSSZ nebylo nic odesláno.';

/// The program's stand-in ICPE, which a number built from it begins with.
export const standInIcpe = '00000000';
export const isStandInNumber = (number: string) => number.length > standInIcpe.length && number.startsWith(standInIcpe);
