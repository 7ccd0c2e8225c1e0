import { invoke, type Reply } from '../../common/bridge';
import { parseDecimal, showMoney } from '../../common/numbers';
import { CodePicker } from '../../common/picker';
import type { Catalogue } from './catalogue_table';

export type ClinicDiagnosis = Reply<'get_clinic_diagnoses'>[number];
export type DayCarePrice = Reply<'get_day_care_procedures'>[number];
type Insurer = Reply<'get_insurance_companies'>[number];

const searchCodebook = (codebookKey: string) => (query: string) => invoke('search_external_codebook', { codebookKey, query, limit: 20 });

/// The favourite diagnoses of one workplace; the list holds every workplace's, the page shows the chosen one's.
export function clinicDiagnoses(workplaceId: number): Catalogue<ClinicDiagnosis> {
    return {
        id: 'clinic-diagnoses',
        title: 'Diagnózy pracoviště',
        noun: 'diagnózu',
        load: () => invoke('get_clinic_diagnoses'),
        columns: [
            { key: 'code', label: 'Kód', width: '90px', value: (row) => row.code },
            { key: 'customName', label: 'Název pracoviště', width: '2fr', value: (row) => row.customName },
            { key: 'officialName', label: 'Název v číselníku', width: '2fr', value: (row) => row.officialName },
            { key: 'note', label: 'Poznámka', width: '1.5fr', value: (row) => row.note },
        ],
        rowKey: (row) => `${row.facilityId}|${row.code}`,
        empty: 'Pracoviště nemá žádné oblíbené diagnózy.',
        fields: (stored) => [
            { key: 'code', column: 'pracoviste_diagnozy.kod_dg', label: 'Kód MKN-10', required: true, readOnly: Boolean(stored) },
            { key: 'customName', column: 'pracoviste_diagnozy.vlastni_nazev', label: 'Vlastní název', hint: 'Prázdný: název z číselníku.' },
            { key: 'note', column: 'pracoviste_diagnozy.poznamka', label: 'Poznámka', kind: 'area' },
        ],
        blank: { facilityId: workplaceId, code: '', customName: '', officialName: '', note: '' },
        warnBefore: (row, stored, rows) =>
            !stored && rows.some((each) => each.facilityId === row.facilityId && each.code.toUpperCase() === row.code.trim().toUpperCase())
                ? `Diagnóza ${row.code.toUpperCase()} už na pracovišti je; její název a poznámka budou přepsány.` : null,
        save: (row, _stored, _rows, read) => invoke('save_clinic_diagnosis', {
            input: { facilityId: row.facilityId, code: row.code.trim().toUpperCase(), customName: row.customName, note: row.note },
            read: read ? { facilityId: read.facilityId, code: read.code, customName: read.customName, note: read.note } : undefined,
        }),
        remove: (row) => invoke('delete_clinic_diagnosis', { facilityId: row.facilityId, code: row.code,
            read: { facilityId: row.facilityId, code: row.code, customName: row.customName, note: row.note } }),
        describe: (row) => `diagnózu ${row.code} ${row.customName || row.officialName}`,
        filter: (rows) => rows.filter((row) => row.facilityId === workplaceId || (workplaceId === 1 && row.facilityId < 1)),
        extra: ({ setMany, readOnly, values }) => !readOnly && !values.officialName && (
            <CodePicker id="clinic-diagnosis-search" label="Hledat v číselníku MKN-10" codebook="diagnóz MKN-10" search={searchCodebook('cis_mkn10')}
                onPick={(hit) => setMany({ code: hit.code, customName: hit.name })} />
        ),
    };
}

/// A price as typed: a comma or a point; blank and below zero the program stores as 0.
export function priceWarning(text: string): string | null {
    const plain = text.trim();
    if (!plain) return 'Cena není vyplněná a uloží se jako 0 Kč.';
    const parsed = parseDecimal(plain);
    if (parsed.ok && Number(parsed.value) < 0) return 'Záporná cena se uloží jako 0 Kč.';
    return null;
}

export function dayCarePrices(insurers: Insurer[]): Catalogue<DayCarePrice> {
    return {
        id: 'day-care',
        title: 'Jednodenní péče',
        noun: 'cenu',
        load: () => invoke('get_day_care_procedures'),
        columns: [
            { key: 'insurer', label: 'Pojišťovna', width: '1.3fr', value: (row) => `${row.insuranceCode} ${row.insuranceName}`.trim() },
            { key: 'procedure', label: 'Výkon', width: '2.5fr', value: (row) => `${row.procedureCode} ${row.procedureName}`.trim() },
            { key: 'specialty', label: 'Odb.', width: '60px', value: (row) => row.specialtyCode },
            { key: 'price', label: 'Cena Kč', width: '100px', align: 'right', value: (row) => Number(row.priceKc), render: (row) => showMoney(row.priceKc) },
            { key: 'note', label: 'Poznámka', width: '1.3fr', value: (row) => row.note },
        ],
        rowKey: (row) => row.id,
        empty: 'Žádné ceny jednodenní péče.',
        fields: () => [
            insurers.length
                ? { key: 'insuranceCode', label: 'Pojišťovna', kind: 'select', options: [['', '— vyberte —'], ...insurers.map((each): [string, string] => [each.code, `${each.code} ${each.name}`])] }
                : { key: 'insuranceCode', column: 'jednodenni_pece.pojistovna_kod', label: 'Kód pojišťovny', required: true },
            { key: 'procedureCode', column: 'jednodenni_pece.kod_vykonu', label: 'Kód výkonu / balíčku', required: true },
            { key: 'specialtyCode', column: 'jednodenni_pece.odbornost_kod', label: 'Smluvní odbornost' },
            { key: 'priceKc', column: 'jednodenni_pece.cena_kc', label: 'Cena Kč', kind: 'decimal', hint: 'Desetinná místa za čárkou, např. 150,50.' },
            { key: 'note', column: 'jednodenni_pece.poznamka', label: 'Poznámka', wide: true },
        ],
        blank: { id: 0, insuranceCode: '', insuranceName: '', procedureCode: '', procedureName: '', specialtyCode: '', priceKc: '', note: '' },
        check: (row) => (row.insuranceCode.trim() ? null : { insuranceCode: 'Vyberte pojišťovnu.' }),
        warnBefore: (row, stored, rows) => {
            const other = rows.find((each) => each.id !== stored?.id && each.insuranceCode === row.insuranceCode.trim()
                && each.procedureCode === row.procedureCode.trim());
            const notes = [
                other ? `Pojišťovna ${other.insuranceCode} už má cenu výkonu ${other.procedureCode} (${showMoney(other.priceKc)} Kč); bude přepsána.` : '',
                priceWarning(row.priceKc) ?? '',
            ].filter(Boolean);
            return notes.length ? `${notes.join(' ')} Uložit?` : null;
        },
        save: (row, stored, _rows, read) => invoke('save_day_care_procedure', {
            input: { id: stored ? stored.id : null, insuranceCode: row.insuranceCode.trim(), procedureCode: row.procedureCode.trim(),
                specialtyCode: row.specialtyCode, priceKc: row.priceKc.trim(), note: row.note },
            read: read ? { id: read.id, insuranceCode: read.insuranceCode, procedureCode: read.procedureCode, specialtyCode: read.specialtyCode,
                priceKc: read.priceKc, note: read.note } : undefined,
        }),
        remove: (row) => invoke('delete_day_care_procedure', { id: row.id, read: { id: row.id, insuranceCode: row.insuranceCode, procedureCode: row.procedureCode,
            specialtyCode: row.specialtyCode, priceKc: row.priceKc, note: row.note } }),
        describe: (row) => `cenu výkonu ${row.procedureCode} pro pojišťovnu ${row.insuranceCode}`,
        extra: ({ setMany, readOnly }) => !readOnly && (
            <CodePicker id="day-care-procedure-search" label="Hledat výkon v číselníku" codebook="výkonů" search={searchCodebook('cis_vykony')}
                onPick={(hit) => setMany({ procedureCode: hit.code })} />
        ),
    };
}
