import { invoke, type Reply } from '../../common/bridge';
import type { Field } from '../../common/form';
import { cleanHtml } from '../../common/sanitize';
import type { Catalogue } from './catalogue_table';

export type BloodGroup = Reply<'get_blood_groups'>[number];
export type ReferringDoctor = Reply<'get_referring_doctors'>[number];
export type DentalMark = Reply<'get_stom_znacky'>[number];
export type PreparedText = Reply<'get_prepared_texts'>[number];

const same = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

export const bloodGroups: Catalogue<BloodGroup> = {
    id: 'blood-groups',
    title: 'Krevní skupiny',
    noun: 'krevní skupinu',
    load: () => invoke('get_blood_groups'),
    columns: [
        { key: 'code', label: 'Kód', width: '120px', value: (row) => row.code },
        { key: 'name', label: 'Název', width: '3fr', value: (row) => row.name },
        { key: 'sortOrder', label: 'Pořadí', width: '80px', align: 'right', value: (row) => row.sortOrder },
    ],
    rowKey: (row) => row.code,
    empty: 'Žádné krevní skupiny.',
    fields: (stored) => [
        { key: 'code', column: 'cis_krevni_skupiny.kod', label: 'Kód', required: true, readOnly: Boolean(stored),
            hint: stored ? 'Kód je klíčem skupiny; jiný kód založte jako novou skupinu.' : undefined },
        { key: 'name', column: 'cis_krevni_skupiny.nazev', label: 'Název', required: true },
        { key: 'sortOrder', column: 'cis_krevni_skupiny.poradi', label: 'Pořadí', kind: 'whole', required: true, min: 0 },
    ],
    blank: { code: '', name: '', sortOrder: 0 },
    warnBefore: (row, stored, rows) =>
        !stored && rows.some((each) => same(each.code, row.code)) ? `Krevní skupina ${row.code} už existuje a bude přepsána.` : null,
    save: (row, _stored, _rows, read) => invoke('save_blood_group', {
        item: { code: row.code, name: row.name, sortOrder: row.sortOrder },
        read: read ? { code: read.code, name: read.name, sortOrder: read.sortOrder } : undefined,
    }),
    remove: (row) => invoke('delete_blood_group', { code: row.code, read: { code: row.code, name: row.name, sortOrder: row.sortOrder } }),
    describe: (row) => `krevní skupinu ${row.code}`,
};

const doctorFields: Field[] = [
    { key: 'label', column: 'osetrujici_lekari.oznaceni', label: 'Značka' },
    { key: 'name', column: 'osetrujici_lekari.jmeno', label: 'Jméno lékaře / zařízení', required: true },
    { key: 'icz', column: 'osetrujici_lekari.icz', label: 'IČZ', check: (text) => (/^\d+$/.test(text) ? null : 'IČZ tvoří jen číslice.') },
    { key: 'specialty', column: 'osetrujici_lekari.odbornost', label: 'Odbornost' },
    { key: 'street', column: 'osetrujici_lekari.ulice', label: 'Ulice', wide: true },
    { key: 'zip', column: 'osetrujici_lekari.psc', label: 'PSČ' },
    { key: 'city', column: 'osetrujici_lekari.obec', label: 'Obec' },
    { key: 'phone', column: 'osetrujici_lekari.telefon', label: 'Telefon' },
    { key: 'mobile', column: 'osetrujici_lekari.mobil', label: 'Mobil' },
    { key: 'email', column: 'osetrujici_lekari.email', label: 'E-mail' },
    { key: 'notes', column: 'osetrujici_lekari.poznamky', label: 'Poznámka', kind: 'area' },
];

export const referringDoctors: Catalogue<ReferringDoctor> = {
    id: 'referring-doctors',
    title: 'Odesílající lékaři',
    noun: 'lékaře',
    load: () => invoke('get_referring_doctors'),
    columns: [
        { key: 'label', label: 'Značka', width: '90px', value: (row) => row.label },
        { key: 'name', label: 'Jméno', width: 'minmax(120px, 2.5fr)', value: (row) => row.name },
        { key: 'icz', label: 'IČZ', width: '90px', value: (row) => row.icz },
        { key: 'specialty', label: 'Odb.', width: '60px', givesWay: 1, value: (row) => row.specialty },
        { key: 'city', label: 'Obec', width: '1.2fr', givesWay: 2, value: (row) => row.city },
        { key: 'phone', label: 'Telefon', width: '1fr', givesWay: 3, value: (row) => row.phone },
    ],
    rowKey: (row) => row.id,
    empty: 'Žádní odesílající lékaři.',
    fields: () => doctorFields,
    blank: { id: 0, label: '', name: '', icz: '', specialty: '', street: '', zip: '', city: '', phone: '', mobile: '', email: '', notes: '' },
    save: (row, _stored, _rows, read) => invoke('save_referring_doctor', { item: row, read: read ?? undefined }),
    remove: (row) => invoke('delete_referring_doctor', { id: row.id, read: row }),
    describe: (row) => `lékaře ${row.name}`,
};

/// The mark as its save takes it.
const dentalMarkItem = (row: DentalMark) => ({ key: row.key, mark: row.mark, name: row.name, icon: row.icon, sortOrder: row.sortOrder });

export const dentalMarks: Catalogue<DentalMark> = {
    id: 'dental-marks',
    title: 'Značky zubního kříže',
    noun: 'značku',
    load: () => invoke('get_stom_znacky'),
    columns: [
        { key: 'key', label: 'Klíč', width: '110px', value: (row) => row.key },
        { key: 'mark', label: 'Značka', width: '90px', value: (row) => row.mark },
        { key: 'name', label: 'Název', width: 'minmax(120px, 3fr)', value: (row) => row.name },
        { key: 'icon', label: 'Ikona', width: '1fr', givesWay: 2, value: (row) => row.icon },
        { key: 'sortOrder', label: 'Pořadí', width: '80px', align: 'right', givesWay: 1, value: (row) => row.sortOrder },
    ],
    rowKey: (row) => row.key,
    empty: 'Žádné značky. Po smazání všech se vrátí výchozí značky.',
    fields: (stored) => [
        { key: 'key', column: 'stom_znacky.klic', label: 'Klíč', required: true, readOnly: Boolean(stored) },
        { key: 'mark', column: 'stom_znacky.znak', label: 'Značka' },
        { key: 'name', column: 'stom_znacky.nazev', label: 'Název', wide: true },
        { key: 'icon', column: 'stom_znacky.ikona', label: 'Ikona', hint: 'Prázdná ikona se uloží jako „custom“.' },
        { key: 'sortOrder', column: 'stom_znacky.poradi', label: 'Pořadí', kind: 'whole', required: true, min: 0 },
    ],
    blank: { key: '', mark: '', name: '', icon: '', sortOrder: 0 },
    warnBefore: (row, stored, rows) =>
        !stored && rows.some((each) => same(each.key, row.key)) ? `Značka s klíčem ${row.key} už existuje a bude přepsána.` : null,
    save: (row, _stored, _rows, read) => invoke('save_stom_znacka', { item: dentalMarkItem(row), read: read ? dentalMarkItem(read) : undefined }),
    remove: (row) => invoke('delete_stom_znacka', { key: row.key, read: dentalMarkItem(row) }),
    describe: (row) => `značku ${row.mark} (${row.name})`,
};

/// The places a text is offered, one a line.
/// The text as its save takes it, its formatting cleaned.
const preparedTextItem = (row: PreparedText) => ({
    id: row.id, name: row.name, content: row.content, contentHtml: cleanHtml(row.contentHtml ?? ''), scope: row.scope, sortOrder: row.sortOrder,
});

export const scopesOf = (text: PreparedText) => text.scope.split('\n').map((line) => line.trim()).filter(Boolean);

export function preparedTexts(scope: string): Catalogue<PreparedText> {
    return {
        id: 'prepared-texts',
        title: 'Připravené texty',
        noun: 'text',
        load: () => invoke('get_prepared_texts'),
        columns: [
            { key: 'name', label: 'Název', width: '1.3fr', value: (row) => row.name },
            { key: 'content', label: 'Text', width: '3fr', value: (row) => row.content },
            { key: 'scope', label: 'Kde', width: '1.5fr', value: (row) => scopesOf(row).join(', ') },
            { key: 'sortOrder', label: 'Pořadí', width: '70px', align: 'right', value: (row) => row.sortOrder },
        ],
        rowKey: (row) => row.id,
        empty: scope ? 'Pro toto místo nejsou připravené žádné texty.' : 'Žádné připravené texty.',
        fields: () => [
            { key: 'name', column: 'texty.nazev', label: 'Název (zkratka)', required: true },
            { key: 'sortOrder', column: 'texty.poradi', label: 'Pořadí', kind: 'whole', required: true },
            { key: 'content', column: 'texty.obsah', label: 'Text', kind: 'area', required: true },
            { key: 'contentHtml', column: 'texty.obsah_html', label: 'Formátovaný text (HTML)', kind: 'area', hint: 'Nepovinné; povolené značky formátování, nic jiného se neuloží.' },
            { key: 'scope', column: 'texty.kde', label: 'Kde se nabízí (jedno místo na řádek)', kind: 'area', hint: 'Např. Ambulantní karta, Tisk Lékařské zprávy.' },
        ],
        blank: { id: 0, name: '', content: '', contentHtml: '', scope: '', sortOrder: 1 },
        warnBefore: (row, stored, rows) => {
            const taken = rows.find((each) => same(each.name, row.name) && each.id !== row.id);
            return !stored && taken ? `Text s názvem ${taken.name} už existuje a bude přepsán tímto textem.` : null;
        },
        save: (row, _stored, _rows, read) => invoke('save_prepared_text', { item: preparedTextItem(row), read: read ? { ...preparedTextItem(read), contentHtml: read.contentHtml } : undefined }),
        remove: (row) => invoke('delete_prepared_text', { id: row.id, read: { ...preparedTextItem(row), contentHtml: row.contentHtml } }),
        describe: (row) => `text ${row.name}`,
        filter: scope ? (rows) => rows.filter((row) => scopesOf(row).includes(scope)) : undefined,
        extraAfter: true,
        extra: ({ values }) => {
            const html = cleanHtml(String(values.contentHtml ?? ''));
            return html ? (
                <div class="cell wide">
                    <span class="hint">Náhled formátovaného textu</span>
                    <div class="html-preview" id="prepared-text-preview" dangerouslySetInnerHTML={{ __html: html }} />
                </div>
            ) : null;
        },
    };
}
