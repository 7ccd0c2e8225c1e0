/*
 * Keeps the contracted price list of day-care procedures in jednodenni_pece, one price for an
 * insurer and a procedure. Listing and saving first see to the starting prices. A save then tidies
 * the typed input, updates by id or inserts by the pair of codes, and reads the row back through
 * list_select, the query that also serves the list, so both return the same shape. The comparison
 * fields repeat that query's expressions and must change with it.
 */
#include "features/catalogues/day_care.h"

#include <cmath>

#include "core/numbers.h"
#include "core/text.h"
#include "db/compared_save.h"

namespace talvoran::catalogues {
namespace {

// Ends without a WHERE or ORDER BY, since each caller appends its own, and with a space, so that
// the next keyword does not run into the join. The LEFT JOINs keep a price whose insurer or
// procedure is not in its codebook; the name then reads as an empty string. The price leaves as
// text with two decimals, such as 150.00.
constexpr std::string_view list_select =
    "SELECT CAST(jp.id AS SIGNED) AS id, COALESCE(jp.pojistovna_kod, '') AS insurance_code, "
    "COALESCE(p.nazev, '') AS insurance_name, COALESCE(jp.kod_vykonu, '') AS procedure_code, "
    "COALESCE(v.nazev, '') AS procedure_name, COALESCE(jp.odbornost_kod, '') AS specialty_code, "
    "CAST(ROUND(COALESCE(jp.cena_kc, 0), 2) AS CHAR) AS price_kc, COALESCE(jp.poznamka, '') AS note "
    "FROM `jednodenni_pece` jp LEFT JOIN `pojistovny` p ON p.kod = jp.pojistovna_kod "
    "LEFT JOIN `cis_vykony` v ON v.kod = jp.kod_vykonu ";

/// The price as the list reads it, under the form's names, for a save to compare.
const std::vector<ComparedField> compared_price_fields = {
    {"insuranceCode", "Pojišťovna", "COALESCE(pojistovna_kod, '')"},
    {"procedureCode", "Výkon", "COALESCE(kod_vykonu, '')"},
    {"specialtyCode", "Odbornost", "COALESCE(odbornost_kod, '')"},
    {"priceKc", "Cena (Kč)", "CAST(ROUND(COALESCE(cena_kc, 0), 2) AS CHAR)"},
    {"note", "Poznámka", "COALESCE(poznamka, '')"},
};

}  // namespace

void ensure_day_care_table(const Db& db) {
    // The prices have a run_once key of their own, so the list and the save can see to them
    // without this block. Here they come after it, as they need the table.
    db.run_once("day_care", [&] {
        db.try_execute(
            "CREATE TABLE IF NOT EXISTS `jednodenni_pece` ("
            "`id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT, "
            "`legacy_id` VARCHAR(64) NULL COMMENT 'Původní Id z FileMakeru (Jednodenni_pece.xml)', "
            "`pojistovna_kod` VARCHAR(4) NOT NULL COMMENT 'Kód zdravotní pojišťovny (např. 111, 201)', "
            "`kod_vykonu` VARCHAR(10) NOT NULL COMMENT 'Kód výkonu nebo balíčku jednodenní péče (5 znaků)', "
            "`odbornost_kod` VARCHAR(3) NULL COMMENT 'Smluvní odbornost vyžadovaná pojišťovnou (např. 6J6, 6Z6)', "
            "`cena_kc` DECIMAL(12, 2) NOT NULL DEFAULT 0.00 COMMENT 'Smluvní cena výkonu / balíčku v Kč', "
            "`poznamka` VARCHAR(255) NULL COMMENT 'Volitelná poznámka ke smluvnímu ujednání', "
            "PRIMARY KEY (`id`), UNIQUE KEY `uq_jednodenni_pece_legacy_id` (`legacy_id`), "
            "UNIQUE KEY `uq_jednodenni_pece_poj_vyk` (`pojistovna_kod`, `kod_vykonu`), "
            "INDEX `idx_jednodenni_pece_pojistovna` (`pojistovna_kod`), "
            "INDEX `idx_jednodenni_pece_vykon` (`kod_vykonu`)"
            ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci");
        db.try_execute(
            "ALTER TABLE `ambulantni_vykony` ADD COLUMN IF NOT EXISTS `cena_jednodenni_kc` DECIMAL(12, 2) NULL "
            "DEFAULT NULL COMMENT 'Smluvní jednotková cena výkonu v Kč (Jednodenní péče)'");
    });
    ensure_day_care_prices(db);
}

void ensure_day_care_prices(const Db& db) {
    db.run_once("day_care prices", [&] {
        std::int64_t count = 0;
        // A failed count leaves 0 and the insert is still tried. Stored rows stay as they are,
        // because IGNORE skips a row that clashes on legacy_id or on the pair of insurer and
        // procedure.
        failure_of([&] { count = db.one<std::int64_t>("SELECT COUNT(*) FROM `jednodenni_pece`"); });
        if (count != 0) return;
        db.try_execute(
            "INSERT IGNORE INTO `jednodenni_pece` (`legacy_id`, `pojistovna_kod`, `kod_vykonu`, `odbornost_kod`, "
            "`cena_kc`) VALUES "
            "('20190603-211935-10286255501828756032', '111', '06318', '6Z6', 150.00), "
            "('20190603-215352-85548991251971284733', '201', '06318', '6J6', 284.00), "
            "('20190603-224041-51096481603072896327', '111', '00959', '6J6', 2000.00)");
    });
}

// For "1 500,50" the whitespace goes first, giving 1500,50, then the comma becomes a dot and
// 1500.5 is parsed. Nothing is rounded here: the DECIMAL(12, 2) column does that.
double parse_day_care_price(std::string_view text) {
    const std::string trimmed = trim(text);
    if (trimmed.empty()) return 0;
    // A price that does not read must not be billed as 0.
    const auto price = parse_double(replace_all(remove_whitespace(trimmed), ",", "."));
    // The finite test also keeps out words such as nan or inf, should the parser take them as
    // numbers.
    if (!price || !std::isfinite(*price)) fail("Neplatná cena '{}'.", trimmed);
    return *price < 0 ? 0 : *price;
}

std::vector<DayCareProcedure> get_day_care_procedures(Call& call) {
    const Db db = call.db();
    ensure_day_care_prices(db);
    return db.on_failure("Chyba při načítání číselníku Jednodenní péče: ")
        .all<DayCareProcedure>(std::string(list_select) +
                               "ORDER BY jp.pojistovna_kod ASC, jp.kod_vykonu ASC, jp.id ASC");
}

DayCareProcedure save_day_care_procedure(Call& call, const SaveDayCareProcedureInput& input,
                                         const std::optional<SaveDayCareProcedureInput>& read) {
    const Db db = call.db();
    // Comes before the insert below, because with one row already stored the starting prices would
    // no longer be added.
    ensure_day_care_prices(db);
    const std::string insurer = trim(input.insurance_code);
    // Just the first word counts, so a code typed with its name after it, "06318 name", gives
    // 06318. The limits of 10, 3 and 255 characters here and below match the column widths.
    const auto words = split_whitespace(input.procedure_code);
    const std::string procedure = words.empty() ? std::string() : truncate_chars(words.front(), 10);
    if (insurer.empty() || procedure.empty()) fail("Kód zdravotní pojišťovny i kód výkonu musí být vyplněny.");
    // A blank specialty or note becomes NULL, not an empty string; 6j6 is stored as 6J6.
    const auto specialty = trim_non_empty(input.specialty_code);
    const std::optional<std::string> specialty_code =
        specialty ? std::optional(truncate_chars(to_upper(*specialty), 3)) : std::nullopt;
    const double price = parse_day_care_price(input.price_kc);
    const auto note = trim_non_empty(input.note);
    const std::optional<std::string> cut_note = note ? std::optional(truncate_chars(*note, 255)) : std::nullopt;

    std::int64_t id = 0;
    if (input.id && *input.id > 0) {
        StoredComparison(input, read, compared_price_fields)
            .update(db.on_failure("Chyba při úpravě položky Jednodenní péče: "),
                    "UPDATE `jednodenni_pece` SET `pojistovna_kod` = ?, `kod_vykonu` = ?, `odbornost_kod` = ?, "
                    "`cena_kc` = ?, `poznamka` = ? WHERE `id` = ?",
                    {insurer, procedure, specialty_code, price, cut_note, *input.id},
                    "FROM `jednodenni_pece` WHERE `id` = ?", {*input.id});
        id = *input.id;
    } else {
        // The pair of insurer and procedure is unique. Saving 111 and 06318 at 160 without an id,
        // where 150.00 is stored, changes that row to 160.00 and replaces its specialty and note.
        db.on_failure("Chyba při ukládání položky Jednodenní péče: ")
            .execute(
                "INSERT INTO `jednodenni_pece` (`pojistovna_kod`, `kod_vykonu`, `odbornost_kod`, `cena_kc`, "
                "`poznamka`) VALUES (?, ?, ?, ?, ?) ON DUPLICATE KEY UPDATE `odbornost_kod` = VALUES(`odbornost_kod`), "
                "`cena_kc` = VALUES(`cena_kc`), `poznamka` = VALUES(`poznamka`)",
                insurer, procedure, specialty_code, price, cut_note);
        // Looked up by the pair, which finds the row whether the statement above inserted it or
        // changed an existing one.
        id = db.on_failure("Chyba při načtení uložené položky Jednodenní péče: ")
                 .one<std::int64_t>(
                     "SELECT CAST(id AS SIGNED) FROM jednodenni_pece WHERE pojistovna_kod = ? AND kod_vykonu = ? "
                     "LIMIT 1",
                     insurer, procedure);
    }
    const auto saved = db.on_failure("Chyba při načítání číselníku Jednodenní péče: ")
                           .first<DayCareProcedure>(std::string(list_select) + "WHERE jp.id = ?", id);
    // The row can be gone by now if another station deleted it after the write.
    if (!saved) fail("Položka Jednodenní péče nebyla po uložení nalezena.");
    return *saved;
}

void delete_day_care_procedure(Call& call, std::int64_t id, const std::optional<SaveDayCareProcedureInput>& read) {
    StoredComparison::for_delete(read, compared_price_fields)
        .remove(call.db().on_failure("Chyba při mazání položky Jednodenní péče: "),
                "DELETE FROM jednodenni_pece WHERE id = ?", {id}, "FROM jednodenni_pece WHERE id = ?", {id});
}

const std::vector<ComparedField>& day_care_compared_fields() {
    return compared_price_fields;
}

}  // namespace talvoran::catalogues
