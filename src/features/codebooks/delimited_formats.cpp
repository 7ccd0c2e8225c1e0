/*
 * Turns lines of delimited codebook files into bound values for REPLACE statements, driven by one
 * table of formats. A caller looks a format up by its code, feeds it the lines one by one with
 * read_codebook_record, and gets the matching SQL from replace_statement. Both walk the format's
 * columns in the same order, and that order alone ties a value to its column. A new codebook of
 * the same kind therefore needs a new table entry rather than new code.
 */
#include "features/codebooks/delimited_formats.h"

#include <algorithm>
#include <array>

#include "core/failure.h"
#include "core/text.h"
#include "features/codebooks/codebook_lines.h"

namespace talvoran::codebooks {
namespace {

using R = ColumnRule;

// The helpers from here to long_at keep the table below short. What they leave unset keeps the
// defaults of ColumnSource: no long-layout field, no second field and NULL for a missing value.
ColumnSource text(std::string_view column, std::size_t field, std::size_t limit) {
    return {column, R::text, field, limit};
}
ColumnSource name(std::string_view column, std::size_t field, std::size_t limit) {
    return {column, R::name, field, limit};
}
ColumnSource decimal(std::string_view column, std::size_t field) {
    return {column, R::decimal, field};
}
ColumnSource integer(std::string_view column, std::size_t field) {
    return {column, R::integer, field};
}
// Takes a source by value and returns the changed copy, so it can wrap another helper:
// with_default(integer("body", 12), 0) stores 0 instead of NULL when field 12 holds no number.
ColumnSource with_default(ColumnSource source, double value) {
    source.has_default = true;
    source.default_value = value;
    return source;
}
// Names no field, because the key's position, shape and length belong to the format and are
// settled once per line before the columns are read.
ColumnSource key(std::string_view column) {
    return {column, R::key};
}
// long_at(text("odb", 1, 5), 3) reads field 1 in the short layout and field 3 in the long one. A
// long_field of 0 means "same as the short layout", so a column cannot be moved to field 0 this
// way.
ColumnSource long_at(ColumnSource source, std::size_t long_field) {
    source.long_field = long_field;
    return source;
}

// Field numbers count from 0. The values before the columns are, in order: code, table, batch
// size, key shape, key field, key limit, header word, least number of fields, start of the long
// layout and its key field. Entries written out in braces use what the helpers do not cover: in
// "leky", atc reads field 42 and then 41, and in "omeodb", odbornosti_seznam joins fields 3 to 12.
const std::vector<DelimitedFormat>& formats() {
    // Built on the first call and kept until the program ends, so pointers to its entries stay
    // valid.
    static const std::vector<DelimitedFormat> all = {
        {"pzt",
         "cis_vzp_pzt",
         400,
         KeyShape::plain,
         0,
         7,
         "",
         0,
         0,
         0,
         {key("kod"), text("puvodni_kod", 1, 15), name("nazev", 2, 255), text("doplnek", 3, 255),
          text("kategorie", 4, 10), text("uhradova_skupina", 5, 20), text("merna_jednotka", 7, 20),
          text("pocet_mj_v_baleni", 8, 20), text("vyrobce", 9, 50), text("zeme_vyrobce", 10, 10),
          decimal("max_uhrada_vzp", 12), text("zpusob_uhrady", 13, 10), text("preskripcni_omezeni", 14, 100),
          decimal("konecna_cena_mfc", 21), text("datum_zmeny", 28, 20)}},
        {"leky",
         "cis_vzp_leky",
         400,
         KeyShape::zero_padded,
         0,
         7,
         "KOD",
         0,
         0,
         0,
         {key("kod"),
          name("nazev", 1, 255),
          text("doplnek", 2, 255),
          text("cesta_podani", 3, 30),
          text("forma", 4, 60),
          text("baleni", 5, 40),
          text("sila", 6, 60),
          text("obal", 7, 30),
          text("vyrobce", 8, 50),
          text("zeme_vyrobce", 9, 10),
          text("drzitel_registrace", 10, 50),
          text("zeme_drzitele", 11, 10),
          {"atc", R::text, 42, 15, 0, 41},
          text("zpusob_vydani", 37, 10),
          text("zvl_polozka", 40, 5),
          decimal("max_cena_konecna", 35),
          decimal("orientacni_cena", 36),
          decimal("uhrada_1", 12),
          text("limit_1", 14, 5),
          text("omezeni_1", 15, 60),
          text("indikace_1", 16, 5),
          text("zpusob_uhrady_1", 13, 5),
          decimal("uhrada_2", 21),
          decimal("uhrada_3", 28),
          text("datum_zmeny", 44, 20)}},
        {"ivlp",
         "cis_vzp_ivlp",
         400,
         KeyShape::plain,
         0,
         7,
         "",
         0,
         0,
         0,
         {key("kod"), name("nazev", 1, 255), text("doplnek", 2, 255), text("typ_podskupiny", 8, 10),
          text("merna_jednotka", 9, 20), text("mnozstvi", 10, 30), decimal("uhrada_1", 11), decimal("uhrada_proc", 12),
          text("limit_1", 19, 5)}},
        {"jdg4",
         "cis_mkn10",
         500,
         KeyShape::upper_case,
         0,
         10,
         "",
         0,
         0,
         0,
         {key("kod"), text("znak_hvezdicka", 1, 5), text("pohlavi_omezeni", 2, 5), text("vek_od", 3, 10),
          text("vek_do", 4, 10), name("nazev", 5, 255)}},
        {"plp",
         "cis_platna_icp",
         500,
         KeyShape::plain,
         0,
         10,
         "ICP",
         10,
         15,
         2,
         {key("icp"), long_at(text("odb", 1, 5), 3), long_at(text("platnost_od", 2, 15), 4),
          long_at(text("platnost_do", 3, 15), 5), long_at(text("nazev_zarizeni", 4, 255), 6),
          long_at(text("nazev_pracoviste", 5, 255), 7), long_at(text("ulice", 6, 150), 8),
          long_at(text("obec", 7, 100), 9), long_at(text("psc", 8, 10), 14), long_at(text("priznak", 9, 5), 15)}},
        {"vykony",
         "cis_vykony",
         400,
         KeyShape::plain,
         0,
         5,
         "",
         0,
         0,
         0,
         {key("kod"), text("odbornost_autorska", 1, 3), text("omezeni_mistem", 2, 10),
          text("omezeni_odbornosti", 3, 100), name("nazev", 4, 255), text("vysvetlivky", 5, 4000),
          text("zum_zulp_indikace", 6, 5), integer("trvani_vykonu_min", 7), integer("cas_nositele_min", 8),
          integer("pmz_body", 9), decimal("pma_kc", 10), text("priznak_kapitace", 11, 5),
          with_default(integer("body", 12), 0), text("kategorie_uhrady", 13, 5),
          decimal("castecna_uhrada_mat_proc", 14), decimal("castecna_uhrada_bod_proc", 15)}},
        {"vykfrom",
         "cis_vykony_omezeni",
         400,
         KeyShape::plain,
         0,
         5,
         "",
         0,
         0,
         0,
         {{"id_fo", R::key_and_line, 0, 15},
          key("kod_vykonu"),
          with_default(integer("max_pocet", 1), 1),
          text("obdobi", 2, 30),
          integer("podminka_pocet", 3)}},
        {"ambuleky",
         "cis_vzp_ambuleky",
         400,
         KeyShape::zero_padded,
         0,
         7,
         "KOD",
         0,
         0,
         0,
         {key("kod"),
          name("nazev", 1, 255),
          text("doplnek", 2, 255),
          text("sila", 3, 40),
          text("jednotka", 4, 20),
          text("drzitel", 5, 30),
          text("zeme_drzitele", 6, 10),
          decimal("orientacni_cena", 7),
          text("limit_1", 8, 5),
          text("omezeni_1", 9, 60),
          text("indikace_1", 10, 5),
          text("dnc", 11, 5),
          text("atc", 12, 15),
          decimal("zapocitatelny_doplatek_1", 13),
          decimal("uhrada_2", 14),
          decimal("zapocitatelny_doplatek_2", 15),
          text("limit_2", 16, 5),
          text("omezeni_2", 17, 60),
          text("indikace_2", 18, 5),
          decimal("ekv_uhrada_2", 19),
          text("lekova_forma", 20, 20),
          decimal("uhrada_vzp", 21),
          decimal("ekvivalent_t", 22),
          text("pozitivni_list", 23, 5),
          text("kategorie", 24, 5),
          integer("kategorie_pocet", 25)}},
        {"stomag",
         "cis_vzp_stomag",
         400,
         KeyShape::plain,
         0,
         7,
         "",
         0,
         0,
         0,
         {key("kod"), name("nazev", 1, 255), text("merna_jednotka", 4, 20), decimal("max_uhrada_vzp", 7),
          decimal("orientacni_cena", 8), text("zpusob_uhrady", 11, 10), decimal("uhrada_proc", 12),
          text("zivotnost", 17, 20), text("sledovani_zivotnosti", 18, 1), text("povinny_kvadrant", 19, 1),
          text("povinny_zub", 20, 1), text("lokalizace", 21, 20), text("datum_zmeny", 23, 20)}},
        {"sukllp",
         "cis_sukl_lp",
         400,
         KeyShape::zero_padded,
         0,
         7,
         "KOD_SUKL",
         0,
         0,
         0,
         {key("kod_sukl"),
          text("hlasi_se", 1, 1),
          name("nazev", 2, 255),
          text("sila", 3, 80),
          text("forma", 4, 80),
          text("baleni", 5, 60),
          text("cesta", 6, 40),
          text("doplnek", 7, 255),
          text("obal", 8, 40),
          text("drzitel", 9, 50),
          text("zeme_drzitele", 10, 10),
          text("stav_registrace", 11, 10),
          text("indikacni_skupina", 13, 20),
          text("atc_who", 14, 15),
          text("registracni_cislo", 15, 50),
          text("ddd_mnozstvi", 16, 30),
          text("ddd_jednotka", 17, 20),
          decimal("ddd_pocet_v_baleni", 18),
          text("typ_vydeje", 22, 10),
          text("zavislost_skupina", 23, 10),
          text("nazev_registrovany", 27, 255),
          text("expirace", 29, 20),
          text("expirace_typ", 30, 1),
          text("ean", 32, 255),
          text("dodavky_aktivni", 34, 5)}},
        {"odborn",
         "cis_odbornosti",
         400,
         KeyShape::plain,
         0,
         3,
         "",
         0,
         0,
         0,
         {key("kod"), name("nazev", 1, 150), decimal("pausal_hosp_1", 2), decimal("pausal_hosp_2", 3),
          decimal("pausal_amb_1", 4), decimal("pausal_amb_2", 5), text("obecnejsi_odbornost", 6, 3)}},
        {"omeodb",
         "cis_omezeni_odbornosti",
         400,
         KeyShape::plain,
         0,
         10,
         "",
         0,
         0,
         0,
         {key("oznaceni"),
          text("nazev", 1, 255),
          text("kontrolovat", 2, 1),
          {"odbornosti_seznam", R::joined, 3, 10, 0, 0, 12}}},
        {"uhrady",
         "cis_uhrady",
         400,
         KeyShape::plain,
         0,
         5,
         "",
         0,
         0,
         0,
         {key("kod"), name("nazev", 1, 150), text("vysvetleni", 2, 2000), text("subjekt_uhrady", 3, 100),
          integer("priorita", 4)}},
        {"vekind",
         "cis_vekove_indexy",
         400,
         KeyShape::integer,
         0,
         0,
         "",
         0,
         0,
         0,
         {key("kod"), with_default(integer("vek_od", 1), 0), with_default(integer("vek_do", 2), 999),
          with_default(decimal("koeficient", 3), 1.0), text("platnost_od", 4, 20), text("platnost_do", 5, 20)}},
        {"ciselpob",
         "cis_pobocky_vzp",
         400,
         KeyShape::plain,
         0,
         10,
         "",
         0,
         0,
         0,
         {key("cpo"), name("nazev", 1, 150), text("adresa_1", 3, 150), text("adresa_2", 2, 150), text("psc", 4, 10),
          text("banka_nazev", 5, 100), text("cislo_uctu", 6, 50), text("smerovy_kod_banky", 7, 10)}},
        {"doprava",
         "cis_doprava",
         1,
         KeyShape::plain,
         0,
         10,
         "",
         0,
         0,
         0,
         {key("kod"),
          name("nazev", 1, 150),
          text("popis", 2, 2000),
          decimal("cas_lekare", 3),
          decimal("cas_ostatni", 4),
          decimal("pmn", 5),
          decimal("pzn", 6),
          decimal("rezie", 7),
          decimal("cena_kc", 8),
          with_default(decimal("body", 9), 0),
          integer("cislo_dokladu", 10),
          text("pvkm", 11, 5),
          text("pvkc", 12, 5),
          text("vakm", 13, 5),
          text("vakc", 14, 5),
          text("smsaz", 15, 5),
          text("smbod", 16, 5),
          text("smpau", 17, 5),
          text("smpmn", 18, 5),
          text("minuh", 19, 5),
          text("drun", 20, 5),
          text("druk", 21, 5),
          text("rez1", 22, 50),
          text("rez2", 23, 50),
          text("rez3", 24, 50),
          text("rez4", 25, 50),
          text("rez5", 26, 50),
          text("platnost_od", 27, 20),
          text("platnost_do", 28, 20),
          integer("max_km", 29)}},
    };
    return all;
}

// Brings the key field into the form that is stored. An empty result means that the line has no
// usable key, and read_codebook_record then skips it; a field beyond the end of the line gives the
// same.
std::string key_of(const DelimitedFormat& format, const std::vector<std::string>& fields, std::size_t key_field) {
    const std::string_view field = key_field < fields.size() ? std::string_view(fields[key_field]) : "";
    switch (format.key_shape) {
        case KeyShape::zero_padded: {
            std::string padded(trim_view(field));
            // Without this a blank field would be padded to "0000000" and pass for a real key.
            if (padded.empty()) return padded;
            const std::size_t length = char_count(padded);
            // With a limit of 7, "12345" becomes "0012345". The length is counted in characters,
            // as the limit is, so a letter of several bytes does not shorten the padding.
            if (length < format.key_limit) padded.insert(0, format.key_limit - length, '0');
            return trim_to_chars(padded, format.key_limit);
        }
        case KeyShape::upper_case:
            // Keys that differ only in letter case become one: "j45" is stored as "J45".
            return to_upper(trim_to_chars(field, format.key_limit));
        case KeyShape::integer: {
            // The number is printed back in its plain form, which read_codebook_record later
            // parses again. The key limit plays no part here, which is why "vekind" can leave it
            // at 0.
            const auto number = codebook_field_int(fields, key_field);
            return number ? std::to_string(*number) : "";
        }
        case KeyShape::plain:
            break;
    }
    return trim_to_chars(field, format.key_limit);
}

}  // namespace

// The code must match exactly, letter case included. An unknown code gives null, which the caller
// has to check; a found format belongs to the table and must not be freed.
const DelimitedFormat* delimited_format(std::string_view code) {
    const auto& all = formats();
    const auto found = std::find_if(all.begin(), all.end(), [&](const auto& format) { return format.code == code; });
    return found == all.end() ? nullptr : &*found;
}

// Every test that can skip a line comes before the first value is added, so a false result leaves
// `values` as it was. A true result has appended exactly one value per column, which lets a caller
// gather several records in the same Params for one statement.
bool read_codebook_record(const DelimitedFormat& format, std::string_view line, std::size_t line_number,
                          char32_t separator, Params& values) {
    // One such line refuses the whole file: the codebook keeps its rows and version.
    if (has_control_characters(line))
        fail("řádek {} obsahuje řídicí znaky: soubor není text v kódování číselníku", line_number);
    if (is_blank(line)) return false;
    const std::vector<std::string> fields = split_codebook_line(line, separator);
    // A short line is skipped and the rest of the file can still be read. Formats that set no
    // minimum pass here with any number of fields.
    if (fields.size() < format.min_fields) return false;
    // In "plp" a line of 9 fields is already skipped, 10 to 14 fields are read in the short layout
    // with the key in field 0, and 15 or more in the long layout with the key in field 2.
    const bool long_layout = format.long_layout_from != 0 && fields.size() >= format.long_layout_from;
    const std::size_t key_field = long_layout ? format.long_key_field : format.key_field;
    const std::string key = key_of(format, fields, key_field);
    if (key.empty()) return false;
    // Compares the field as it was read, not the finished key: padding turns the header "KOD" into
    // "0000KOD" and the cut turns "KOD_SUKL" into "KOD_SUK", so neither would match the header
    // word any more.
    if (!format.header_word.empty() && key_field < fields.size() &&
        equals_ignore_case(fields[key_field], format.header_word))
        return false;

    // Each case must add one value and no more. A column left out would shift all later values, of
    // this record and of those after it, into the wrong columns.
    for (const ColumnSource& source : format.columns) {
        const std::size_t field = long_layout && source.long_field != 0 ? source.long_field : source.field;
        switch (source.rule) {
            case R::key:
                // Bound as a number, not as text. The parse reads back what key_of printed from an
                // integer.
                if (format.key_shape == KeyShape::integer)
                    values.emplace_back(std::stoll(key));
                else
                    values.emplace_back(key);
                break;
            case R::text:
            case R::name: {
                auto value = codebook_field_text(fields, field, source.limit);
                if (!value && source.second_field != 0)
                    value = codebook_field_text(fields, source.second_field, source.limit);
                // A required name is thus not left NULL: a record with the key "J45" and no name
                // is stored under the name "J45".
                if (!value && source.rule == R::name) value = key;
                values.emplace_back(std::move(value));
                break;
            }
            case R::decimal: {
                const auto value = codebook_field_decimal(fields, field);
                // An empty value without a default is bound as NULL, which keeps "not given" apart
                // from a price of 0.
                if (value || !source.has_default)
                    values.emplace_back(value);
                else
                    values.emplace_back(source.default_value);
                break;
            }
            case R::integer: {
                const auto value = codebook_field_int(fields, field);
                // Defaults are held as double for both number rules. The integer columns use only
                // whole ones, such as 0, 1 and 999, so the cast loses nothing.
                if (value || !source.has_default)
                    values.emplace_back(value);
                else
                    values.emplace_back(static_cast<std::int64_t>(source.default_value));
                break;
            }
            case R::key_and_line:
                values.emplace_back(trim_to_chars(key + "-" + std::to_string(line_number), source.limit));
                break;
            case R::joined: {
                std::vector<std::string> parts;
                // last_field is included, and a line that ends earlier just gives fewer parts.
                // Fields "001", "" and "002" become "001,002", with no gap for the empty one; the
                // limit cuts each part, not the joined text.
                for (std::size_t i = field; i <= source.last_field && i < fields.size(); ++i) {
                    std::string part = trim_to_chars(fields[i], source.limit);
                    if (!part.empty()) parts.push_back(std::move(part));
                }
                // No parts at all store NULL rather than an empty text.
                if (parts.empty())
                    values.emplace_back(std::nullopt);
                else
                    values.emplace_back(join(parts, ","));
                break;
            }
        }
    }
    return true;
}

// The caller must bind columns times rows values, record after record: "uhrady" has 5 columns, so
// 2 rows take 10 values. `rows` must be at least 1, since 0 would end the statement at VALUES,
// which is not valid SQL.
std::string replace_statement(const DelimitedFormat& format, std::size_t rows) {
    // REPLACE deletes a row with the same unique key before it inserts, so a repeated import
    // renews rows instead of failing on duplicates. Table columns that the format does not list
    // fall back to their defaults.
    std::string sql = "REPLACE INTO ";
    sql.append(format.table).append(" (");
    for (std::size_t i = 0; i < format.columns.size(); ++i) {
        if (i > 0) sql.append(", ");
        sql.append(format.columns[i].column);
    }
    sql.append(") VALUES ");
    // All records have the same shape, so the group of placeholders is built once and repeated.
    const std::string group = '(' + placeholders(format.columns.size()) + ')';
    for (std::size_t i = 0; i < rows; ++i) {
        if (i > 0) sql.append(", ");
        sql.append(group);
    }
    return sql;
}

}  // namespace talvoran::codebooks
