/*
 * Lists the parameters kept in the table `parametry` and saves the value of one of them. Listing
 * first adds missing default rows and removes three keys. Saving finds the row, brings the value
 * to the form its stored type asks for, and updates it through a comparison with what the station
 * had read. A saved version of the insurer's interface is then also passed on to the codebook
 * manifests.
 */
#include "features/settings/system_parameters.h"

#include <cmath>

#include "core/numbers.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "features/codebooks/manifest.h"

namespace talvoran::settings {
namespace {

constexpr std::string_view vzp_version_key = "verze_dr_vzp";

// `INSERT IGNORE` passes over a row that would break a unique key, so with `klic` unique, a value
// the clinic has already set is not overwritten.
constexpr std::string_view default_rows = R"(
    INSERT IGNORE INTO parametry (klic, hodnota, datovy_typ, popis) VALUES
    ('nazev_pole_1', 'Kód', 'VARCHAR', 'Název pole 1 v kartě pacienta (Pole 1)'),
    ('nazev_pole_2', 'Pole 2', 'VARCHAR', 'Název pole 2 v kartě pacienta (Pole 2)'),
    ('nazev_pole_3', 'Pole 3', 'VARCHAR', 'Název pole 3 v kartě pacienta (Pole 3)'),
    ('nazev_pole_4', 'Pole 4', 'VARCHAR', 'Název pole 4 v kartě pacienta (Pole 4)'),
    ('nazev_pole_5', 'Pole 5', 'VARCHAR', 'Název pole 5 v kartě pacienta (Pole 5)'),
    ('nazev_pole_6', 'Pole 6', 'VARCHAR', 'Název pole 6 v kartě pacienta (Pole 6)'),
    ('nazev_pole_1_navstevy', 'po 1', 'VARCHAR', 'Název volitelného pole 1 v návštěvě (FM: Název pole 1 pobyty)'),
    ('nazev_pole_2_navstevy', 'po 2', 'VARCHAR', 'Název volitelného pole 2 v návštěvě (FM: Název pole 2 pobyty)'),
    ('nazev_pole_3_navstevy', 'Tk', 'VARCHAR', 'Název volitelného pole 3 v návštěvě (FM: Název pole 3 pobyty)'),
    ('nazev_pole_4_navstevy', 'po 4', 'VARCHAR', 'Název volitelného pole 4 v návštěvě (FM: Název pole 4 pobyty)'),
    ('verze_dr_vzp', '6.2.48', 'VARCHAR', 'Verze datového rozhraní VZP ČR (např. 6.2.48) pro větu D v dávkách KDAVKA'),
    ('kontrola_diagnozy_pri_opusteni_karty', '1', 'BOOL', 'Kontrolovat při opuštění karty pacienta, zda je zadána alespoň jedna použitelná diagnóza u poslední návštěvy nebo ve stálých diagnózách (1 = Ano, 0 = Ne)'),
    ('kontrola_vykonu_pri_opusteni_karty', '1', 'BOOL', 'Kontrolovat při opuštění karty pacienta, zda je u poslední návštěvy zadán alespoň jeden výkon (1 = Ano, 0 = Ne)'))";

/// The usual reading of a text as a double: the sign, digits around one point, an exponent, or inf and nan.
bool reads_as_double(std::string_view text) {
    // One sign at most is taken off; a second one fails below, where a digit or a point is
    // expected.
    if (text.starts_with('+') || text.starts_with('-')) text.remove_prefix(1);
    const std::string word = to_lower(text);
    if (word == "inf" || word == "infinity" || word == "nan") return true;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "." alone
    // does not.
    std::size_t digits = 0;
    std::size_t at = 0;
    while (at < text.size() && is_ascii_digit(text[at])) ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && is_ascii_digit(text[at])) ++at, ++digits;
    }
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        const std::size_t exponent_start = at;
        while (at < text.size() && is_ascii_digit(text[at])) ++at;
        // An exponent needs a digit of its own: "1e5" passes, "1e" and "1e+" do not.
        if (at == exponent_start) return false;
    }
    // Anything left over refuses the text, such as the second point in "1.2.3".
    return at == text.size();
}

/// The value as its type stores it.
std::string normalised_value(const std::string& key, const std::string& type, const std::string& value) {
    const std::string kind = to_upper(trim_view(type));
    const std::string trimmed = trim(value);
    if (kind == "VARCHAR") {
        // Counted in characters, not bytes, and after trimming, so accented letters do not shorten
        // the limit.
        if (char_count(trimmed) > 255) {
            fail("Hodnota parametru '{}' přesahuje maximální délku 255 znaků (typ VARCHAR).", key);
        }
        return trimmed;
    }
    if (kind == "DECIMAL") {
        // A decimal comma is accepted: "1,5" is stored as "1.5". With a thousands separator,
        // "1,234.5" turns into "1.234.5" and is refused. An empty value is allowed.
        std::string decimal = replace_all(trimmed, ",", ".");
        if (!decimal.empty() && !reads_as_double(decimal)) {
            fail("Hodnota parametru '{}' musí být desetinné číslo (typ DECIMAL).", key);
        }
        return decimal;
    }
    if (kind == "INT") {
        // Parsing is only a check; the trimmed text itself is stored, and an empty one is allowed.
        if (!trimmed.empty() && !parse_integer(trimmed)) {
            fail("Hodnota parametru '{}' musí být celé číslo (typ INT).", key);
        }
        return trimmed;
    }
    if (kind == "BOOL") {
        const std::string word = to_lower(trimmed);
        // Blank means no and is stored as "0", unlike the number types, where it stays empty.
        if (word.empty() || word == "0" || word == "ne" || word == "no" || word == "false") return "0";
        if (word == "1" || word == "ano" || word == "yes" || word == "true") return "1";
        fail("Hodnota parametru '{}' musí být 0 nebo 1 (typ BOOL).", key);
    }
    // Values of other types are kept as they came, without trimming.
    return value;
}

}  // namespace

std::vector<SystemParameter> get_system_parameters(Call& call) {
    const Db db = call.db();
    // Both changes run before the reading below, so the list already reflects them.
    db.try_execute(default_rows);
    db.try_execute(
        "DELETE FROM parametry WHERE klic IN ('email_pro_ossz', 'osetrujici_lekar_ossz_jmeno', "
        "'osetrujici_lekar_ossz_telefon')");
    return db.on_failure("Chyba při načítání systémových parametrů: ").all<SystemParameter>(R"(
        SELECT klic AS `key`, COALESCE(hodnota, '') AS value,
               COALESCE(CAST(datovy_typ AS CHAR), 'VARCHAR') AS data_type, COALESCE(popis, '') AS description
        FROM parametry ORDER BY klic ASC)");
}

SystemParameter update_system_parameter(Call& call, const UpdateSystemParameterInput& input,
                                        const std::optional<UpdateSystemParameterInput>& read) {
    const Db db = call.db();
    const std::string key = trim(input.key);
    if (key.empty()) fail("Klíč parametru nesmí být prázdný.");
    // Refused before any query; the check on the stored key further down covers spellings that
    // only the database treats as equal.
    if (equals_ignore_case(key, "db_schema_verze")) {
        fail("Parametr 'db_schema_verze' udává požadovanou verzi schématu databáze a je pouze pro čtení.");
    }
    // The collation ignores accents and case, so the row found may carry another spelling of a read-only key.
    const auto found = db.on_failure(fmt::format("Chyba při ověřování parametru '{}': ", key))
                           .first<std::tuple<std::string, std::string, std::string>>(R"(
                               SELECT klic, COALESCE(CAST(datovy_typ AS CHAR), 'VARCHAR'), COALESCE(popis, '')
                               FROM parametry WHERE klic = ? LIMIT 1)",
                                                                                     key);
    if (!found) {
        // One that this station opened is gone, and a save does not bring it back.
        if (read) fail_as(RefusalKind::deleted_elsewhere, deleted_elsewhere);
        fail("Parametr '{}' v tabulce parametry neexistuje. Přidávání nových parametrů se provádí přímo v MariaDB.",
             key);
    }
    // These names refer into `found`, which therefore has to stay alive to the end of the
    // function.
    const auto& [stored_key, type, description] = *found;
    if (equals_ignore_case(stored_key, "db_schema_verze")) {
        fail("Parametr 'db_schema_verze' udává požadovanou verzi schématu databáze a je pouze pro čtení.");
    }
    // The type comes from the stored row, not from the input, so a caller cannot choose a looser
    // check.
    const std::string value = normalised_value(key, type, input.value);
    // Labelled with the row's own description, or its key when there is none, where
    // `parameter_compared_fields` has one fixed label.
    const std::vector<ComparedField> compared_value{
        {"value", description.empty() ? stored_key : description, "COALESCE(hodnota, '')"}};
    // The value and key fill the two marks of the update; the last key fills the mark of the
    // comparison's own selection.
    StoredComparison(input, read, compared_value)
        .update(db.on_failure(fmt::format("Chyba při ukládání parametru '{}': ", key)),
                "UPDATE parametry SET hodnota = ? WHERE klic = ?", {value, key}, "FROM parametry WHERE klic = ?",
                {key});

    // Comes after the save, so the manifests are not touched when a check above refuses the value.
    // Both spellings of the key are tested, because the row may have been found under another one.
    // A blank version is not passed on.
    if ((equals_ignore_case(key, vzp_version_key) || equals_ignore_case(stored_key, vzp_version_key)) &&
        !is_blank(value)) {
        codebooks::read_local_codebook_manifest(value);
    }
    // Returns the normalised value, so "Ano" for a BOOL comes back as "1"; the key is the trimmed
    // one from the input.
    return {key, value, type, description};
}

// One list is built on first use and shared, which keeps the returned reference valid.
const std::vector<ComparedField>& parameter_compared_fields() {
    static const std::vector<ComparedField> fields{{"value", "Hodnota", "COALESCE(hodnota, '')"}};
    return fields;
}

}  // namespace talvoran::settings
