/*
 * Reads and saves the whole patient card through the one field list in PatientCardFields::each.
 * The SELECT, the UPDATE, its parameters, the record descriptions and the fields compared on
 * saving are all produced by walking that list, so they agree by position and a new field is added
 * there. Reading maps each column to the text or flag that the card shows, and saving maps it back
 * through stored_value. save_patient_card then checks the birth number and writes under one named
 * lock. The SQL texts are built once and kept for the life of the program.
 */
#include "features/patients/patient_card_fields.h"

#include <fmt/core.h>

#include <cmath>
#include <cstdint>
#include <map>

#include "core/birth_number.h"
#include "core/care_codes.h"
#include "core/dates.h"
#include "core/numbers.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/named_lock.h"

namespace talvoran::patients {
namespace {

// The order of the branches decides: a text such as "2 EHIC" gives '4', because the EU words are
// tested before the leading digit. NULL, blank and unknown texts fall through to '1'.
constexpr std::string_view insurer_type_sql =
    "CASE WHEN typ_pojisteni LIKE '%Samopl%' OR LEFT(TRIM(COALESCE(typ_pojisteni, '')), 1) = '9' THEN '9' "
    "WHEN typ_pojisteni LIKE '%EU%' OR typ_pojisteni LIKE '%EHIC%' THEN '4' "
    "WHEN LEFT(TRIM(COALESCE(typ_pojisteni, '')), 1) IN ('1', '2', '3', '4') THEN LEFT(TRIM(typ_pojisteni), 1) "
    "ELSE '1' END";

// Accepts the same words as erecept_channel, so a channel saved by the card reads back unchanged.
// Keep the two lists in step.
constexpr std::string_view erecept_sql =
    "CASE WHEN UPPER(TRIM(COALESCE(notifikace_erecept, ''))) = 'SMS' THEN 'SMS' "
    "WHEN UPPER(TRIM(COALESCE(notifikace_erecept, ''))) IN ('EMAIL', 'E-MAIL', 'MAIL') THEN 'EMAIL' "
    "ELSE '' END";

// Imported cards keep free text on family ties in this column, so any of these words counts as the flag.
constexpr std::string_view family_sql =
    "CASE WHEN LOWER(TRIM(COALESCE(rodina, ''))) IN ('1', 'a', 'ano', 'true', 'x', 'rodina', 'yes', 'y') "
    "THEN TRUE ELSE FALSE END";

// Gives the SQL that turns a stored column into what the card shows, with NULL replaced by a
// default so that the row's plain strings and flags can take it. compared_card_fields uses the
// same expressions, so a save compares values in the form in which the station read them; a change
// here affects both.
std::string read_expression(const CardField& field) {
    const std::string_view column = field.column;
    switch (field.form) {
        // A stored 1980-05-12 is shown as "12.05.1980"; stored_value turns it back to ISO.
        case CardForm::date:
            return fmt::format("COALESCE(DATE_FORMAT({}, '%d.%m.%Y'), '')", column);
        case CardForm::decimal:
        case CardForm::bmi:
        case CardForm::year:
            return fmt::format("COALESCE(CAST({} AS CHAR), '')", column);
        case CardForm::flag:
            return fmt::format("COALESCE({}, FALSE)", column);
        case CardForm::insurance_code:
            return fmt::format("COALESCE({}, '111')", column);
        case CardForm::card_state:
            return fmt::format("COALESCE({}, 'Aktivní')", column);
        case CardForm::insurer_type:
            // This form and the next two ignore the field's column, because their constants name
            // it themselves.
            return std::string(insurer_type_sql);
        case CardForm::erecept:
            return std::string(erecept_sql);
        case CardForm::family:
            return std::string(family_sql);
        case CardForm::text:
        case CardForm::name:
        case CardForm::birth_number:
            break;
    }
    return fmt::format("COALESCE({}, '')", column);
}

std::string build_select() {
    std::vector<std::string> columns{"CAST(id AS SIGNED) AS id", "COALESCE(legacy_id, '') AS legacy_id"};
    // Under the aliases that the row is read by: the card's fields follow `id` and `legacyId`.
    const auto& row_fields = Fields::of<PatientRow>().all();
    // Index 2 skips id and legacyId, which PatientRow::describe adds before the card's fields. The
    // aliases are matched by position, so a field put between them in describe would shift each
    // alias after it onto the wrong column.
    std::size_t next = 2;
    PatientCardFields prototype;
    PatientCardFields::each(prototype, [&](const CardField& field, const auto&) {
        columns.push_back(fmt::format("{} AS {}", read_expression(field), row_fields.at(next++).column_name));
    });
    columns.emplace_back("COALESCE(rich_text_map, '') AS rich_text_map");
    return "SELECT " + join(columns, ", ") + " FROM pacienti";
}

// The placeholders follow the order of the field list, then two for the formatted texts and one
// for the id. save_patient_card must push its parameters in exactly this order; the family flag
// takes two, the other fields one.
std::string build_update() {
    std::vector<std::string> assignments;
    PatientCardFields prototype;
    PatientCardFields::each(prototype, [&](const CardField& field, const auto&) {
        if (field.form == CardForm::family) {
            // The column may hold imported text on family ties: it stays while it still reads as the flag.
            assignments.push_back(fmt::format("rodina = CASE WHEN {} = ? THEN rodina ELSE ? END", family_sql));
        } else {
            assignments.push_back(fmt::format("{} = ?", field.column));
        }
    });
    // The first parameter tells whether a map was sent. A blank map that was sent clears the
    // column to NULL, while a map left out keeps the stored one.
    assignments.emplace_back("rich_text_map = CASE WHEN ? THEN ? ELSE rich_text_map END");
    return fmt::format("UPDATE pacienti SET {} WHERE id = ?", join(assignments, ", "));
}

/// The names that the card's form shows; a field without a form here is named by its column.
std::string_view label_of(const CardField& field) {
    static const std::map<std::string_view, std::string_view> labels = {
        {"titleBefore", "Titul před"},
        {"firstName", "Jméno"},
        {"lastName", "Příjmení"},
        {"titleAfter", "Titul za"},
        {"birthNumber", "Rodné číslo"},
        {"birthDate", "Datum narození"},
        {"sex", "Pohlaví"},
        {"insuranceCode", "Pojišťovna (kód)"},
        {"street", "Ulice"},
        {"city", "Obec"},
        {"zip", "PSČ"},
        {"phone", "Telefon"},
        {"email", "E-mail"},
        {"bloodGroup", "Krevní skupina"},
        {"allergies", "Alergie"},
        {"oaOsobni", "Osobní anamnéza"},
        {"raRodinna", "Rodinná anamnéza"},
        {"saSocialni", "Sociální anamnéza"},
        {"faFarmakologicka", "Farmakologická anamnéza"},
        {"noNynejsiOnemocneni", "Nynější onemocnění"},
        {"epikriza", "Epikríza"},
        {"poznamky", "Poznámky"},
        {"vCekarne", "V čekárně"},
    };
    const auto found = labels.find(field.key);
    // Fields outside the map, such as "rid", are named by their column.
    return found == labels.end() ? field.column : found->second;
}

std::optional<double> computed_bmi(const UpdatePatientCardInput& card) {
    // A BMI that parses is taken as given and not checked against height and weight.
    if (auto given = parse_decimal_lenient(card.bmi)) return given;
    const auto height = parse_decimal_lenient(card.height_cm);
    const auto weight = parse_decimal_lenient(card.weight_kg);
    // The limits also stop a height typed in metres: 1.75 is not above 30, so no BMI is stored
    // where a huge one would come out.
    if (!height || !weight || *height <= 30 || *weight <= 1) return std::nullopt;
    const double metres = *height / 100;
    // Rounded to one decimal: 70 kg at 175 cm is 70 / 3.0625 = 22.857, stored as 22.9.
    return std::round(*weight / (metres * metres) * 10) / 10;
}

std::optional<std::int32_t> onset_year(std::string_view text) {
    const auto year = parse_integer<std::int32_t>(trim_view(text));
    // A year outside the range, such as "85", becomes NULL and the save goes on without a message.
    if (!year || *year < 1900 || *year > 2100) return std::nullopt;
    return year;
}

std::optional<std::string> erecept_channel(std::string_view text) {
    const std::string channel = to_upper(trim_view(text));
    if (channel == "SMS") return channel;
    if (channel == "EMAIL" || channel == "E-MAIL" || channel == "MAIL") return "EMAIL";
    return std::nullopt;
}

/// What a text field of the saved card stores.
Param stored_value(const CardField& field, const std::string& value, const UpdatePatientCardInput& card) {
    switch (field.form) {
        case CardForm::name:
            return trim(value);
        case CardForm::birth_number:
            return format_birth_number(value);
        case CardForm::date:
            return normalize_date_iso(value);
        case CardForm::decimal:
            return parse_decimal_lenient(value);
        case CardForm::bmi:
            // The one form that needs the whole card: computed_bmi reads the typed BMI, the height
            // and the weight from it, so the value passed in is not used here.
            return computed_bmi(card);
        case CardForm::year:
            return onset_year(value);
        case CardForm::insurance_code:
            return trim_or(value, "111");
        case CardForm::insurer_type:
            return insurance_kind_code(value);
        case CardForm::erecept:
            return erecept_channel(value);
        case CardForm::card_state:
            return trim_or(value, "Aktivní");
        case CardForm::text:
        // Flags and the family field are bool members, which save_patient_card handles itself, so
        // in practice plain text is what reaches the return below.
        case CardForm::flag:
        case CardForm::family:
            break;
    }
    return trim_non_empty(value);
}

// The caller must hold birth_number_lock until its write is done, or another station could store
// the number between this probe and that write.
void check_birth_number_is_free(const Db& db, std::int64_t id, const std::string& formatted) {
    if (is_placeholder_birth_number(formatted)) return;
    // Without digits the stripped comparison is left out, as an empty string would match patients
    // whose stored number is blank.
    const std::string digits = keep_ascii_digits(formatted);
    using Found = std::tuple<std::int64_t, std::string, std::string, std::string>;
    // Leaves out the patient being saved, who may keep the own number. The OR appended below needs
    // its brackets: AND binds tighter, and without them the second comparison would escape the id
    // condition and find the patient's own row.
    constexpr std::string_view head =
        "SELECT CAST(id AS SIGNED), COALESCE(prijmeni, ''), COALESCE(jmeno, ''), COALESCE(rodne_cislo, '') "
        "FROM pacienti WHERE id <> ? AND ";
    const Db probe = db.on_failure("Chyba při kontrole duplicity rodného čísla: ");
    // A number typed with letters beside its digits is stored as typed, so it is also compared as typed.
    const auto found =
        digits.empty() ? probe.first<Found>(fmt::format("{}TRIM(rodne_cislo) = ? LIMIT 1", head), id, formatted)
                       : probe.first<Found>(fmt::format("{}(REPLACE(REPLACE(TRIM(rodne_cislo), '/', ''), ' ', '') = ? "
                                                        "OR TRIM(rodne_cislo) = ?) LIMIT 1",
                                                        head),
                                            id, digits, formatted);
    if (found) {
        const auto& [other_id, last_name, first_name, stored] = *found;
        fail("Pacient s rodným číslem {} již v kartotéce existuje: {} {} (RČ {}).", formatted, last_name, first_name,
             stored);
    }
}

}  // namespace

const std::vector<ComparedField>& compared_card_fields() {
    static const std::vector<ComparedField> fields = [] {
        std::vector<ComparedField> all;
        PatientCardFields prototype;
        PatientCardFields::each(prototype, [&](const CardField& field, const auto&) {
            // Key, label and read expression of each field; the label is the form's name for it
            // where label_of knows one.
            all.push_back({std::string(field.key), std::string(label_of(field)), read_expression(field)});
        });
        return all;
    }();
    return fields;
}

void PatientRow::describe(Fields& f) {
    f.record("PatientRow");
    f.field("id", id);
    f.field("legacyId", legacy_id);
    // The card's fields must come right after id and legacyId, in the order of the list, because
    // build_select picks their aliases by index.
    each(*this, [&](const CardField& field, auto& member) {
        auto& added = f.field(field.key, member);
        // Needed where digits make the column name differ from the plain conversion of the key, as
        // with "diaTyp1" and dia_typ_1.
        if (!field.alias.empty()) added.column(field.alias);
    });
    f.field("richTextMap", rich_text_map);
}

void UpdatePatientCardInput::describe(Fields& f) {
    f.record("UpdatePatientCardInput");
    f.required("id", id);
    each(*this, [&](const CardField& field, auto& member) {
        if (field.required) {
            f.required(field.key, member);
        } else {
            // A field left out arrives as "" or false and still has its place in the UPDATE's
            // assignments.
            f.defaulted(field.key, member);
        }
    });
    f.defaulted("richTextMap", rich_text_map);
}

const std::string& patient_row_select() {
    static const std::string select = build_select();
    return select;
}

PatientRow load_patient_row(const Db& db, std::int64_t patient_id) {
    // Appended to the shared SELECT once, on the first call.
    static const std::string sql = patient_row_select() + " WHERE id = ?";
    return db.one<PatientRow>(sql, patient_id);
}

void ensure_rich_text_columns(const Db& db) {
    // The SQL for reading and saving the card names rich_text_map and rodina, and neither
    // load_patient_row nor save_patient_card adds them, so on a database without these columns
    // this has to run first. IF NOT EXISTS lets it run again on a table that already has them.
    db.ensure_once("rich text columns",
                   {"ALTER TABLE pacienti ADD COLUMN IF NOT EXISTS rich_text_map LONGTEXT NULL "
                    "COMMENT 'JSON mapa sanitizovaného formátovaného HTML pro textová pole karty'",
                    "ALTER TABLE pacienti ADD COLUMN IF NOT EXISTS rodina VARCHAR(50) NULL "
                    "COMMENT 'Příznak rodinný příslušník pro eRecept/ePoukaz (SÚKL Rodina)'",
                    "ALTER TABLE navstevy ADD COLUMN IF NOT EXISTS zaznam_dekurz_html MEDIUMTEXT NULL "
                    "COMMENT 'Sanitizované formátované HTML záznamu (dekurzu)'",
                    "ALTER TABLE navstevy ADD COLUMN IF NOT EXISTS nalez_html MEDIUMTEXT NULL "
                    "COMMENT 'Sanitizované formátované HTML objektivního nálezu'"});
}

void save_patient_card(const Db& db, const UpdatePatientCardInput& card,
                       const std::optional<UpdatePatientCardInput>& read) {
    static const std::string sql = build_update();

    Params params;
    // Walks the same list as build_update, so the values line up with its placeholders.
    PatientCardFields::each(card, [&]<class Member>(const CardField& field, const Member& value) {
        if constexpr (std::is_same_v<Member, bool>) {
            params.emplace_back(value);
            // The second value for the family CASE, used when the flag differs from what the
            // column reads as. A stored "rodina" with the flag still set keeps its text; clearing
            // the flag writes NULL, and setting it on an empty column writes "1".
            if (field.form == CardForm::family) params.push_back(value ? Param("1") : Param());
        } else {
            params.push_back(stored_value(field, value, card));
        }
    });
    // These two fill the CASE for the formatted texts, and the id after them fills the WHERE.
    params.emplace_back(card.rich_text_map.has_value());
    params.push_back(card.rich_text_map ? trim_non_empty(*card.rich_text_map) : std::nullopt);
    params.emplace_back(card.id);
    const StoredComparison compared(card, read, compared_card_fields());

    // The probe and the write are one step for every workstation, or two saves could admit one number twice.
    const Db saving = db.on_failure("Chyba při ukládání kompletní karty pacienta: ");
    // Taken before the probe and held until the function returns, after the UPDATE. Registration
    // uses the same name, so it cannot slip in between.
    const NamedLock lock(saving, std::string(birth_number_lock));
    // Formatted as stored_value formats it, so the number that is checked is the number that is
    // written.
    check_birth_number_is_free(db, card.id, format_birth_number(card.birth_number));
    compared.update(saving, sql, std::move(params), "FROM pacienti WHERE id = ?", {card.id});
}

}  // namespace talvoran::patients
