/*
 * Describes how the exported catalogues, such as insurers, doctors, templates, devices and sets of
 * procedures, become table rows. Each mapping names its source file and table, gives the columns,
 * and tells which rows to keep and what to report for the rest. Most stand alone, but the items of
 * the procedure sets depend on the sets before them, whose new numbers pass through an id map.
 * Where a schema is given, it creates or extends the tables that the rows need.
 */
#include "core/text.h"
#include "features/legacy_import/mapping.h"

namespace talvoran::legacy_import {
namespace {

// A field of blanks alone counts as missing, so the `keep` conditions below do not let it through
// as a code or name.
bool has(const ExportRow& row, std::string_view field) {
    return !trim_view(row.get(field)).empty();
}

// Changes only a to z. The bytes of accented letters in UTF-8 lie outside that range and pass
// unchanged, and the result does not depend on the locale.
std::string upper_ascii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// Both " z" and "Z" count; anything else, an empty field included, is taken as a plain procedure.
bool is_group_item(const ExportRow& row) {
    return upper_ascii(trim(row.get("Typ"))) == "Z";
}

}  // namespace

// The order matters for the procedure sets, which must come before their items.
std::vector<TableMapping> catalogue_mappings() {
    std::vector<TableMapping> mappings;
    // The table is kept and REPLACE INTO exchanges only rows that collide on a unique key, so
    // insurers the export lacks remain. A replaced row is deleted and inserted anew, which means
    // that columns not listed here fall back to their defaults. An insurer without a name is
    // stored under its code, and one without a code is passed over.
    mappings.push_back({
        .file = "Pojistovny.xml",
        .table = "pojistovny",
        .emptied = false,
        .verb = "REPLACE INTO",
        .columns = {{"kod", text_else("Kód", "", 4)},
                    {"legacy_id", legacy_id("Id")},
                    {"nazev", text_else_field("Název", "Kód", 100)},
                    {"adresa_nazev", text("Adresa Název", 150)},
                    {"adresa_ulice", text("Adresa Ulice", 150)},
                    {"adresa_psc", text("Adresa PSČ", 10)},
                    {"adresa_mesto", text("Adresa Město", 100)},
                    {"icz_smluvni", text("IČZ", 8)},
                    {"hodnota_bodu", number("Hodnota bodu", "1.0000")},
                    {"hodnota_bodu_ns", number("Hodnota bodu NS")},
                    {"kapitacni_poplatek", number("Kapitační poplatek")},
                    {"kod_dopravy", text("Kód dopravy", 10)},
                    {"body_od", integer("BodyOD", "0")},
                    {"kc_dopravy", number("Kč dopravy")},
                    {"jine_pojistovny_cesty", flag("Jiné pojišťovny")},
                    {"zahlavi_fa", text("Záhlaví FA")},
                    {"paticka_fa", text("Patička FA")},
                    {"web", text("Web", 255)}},
        .keep = [](const ExportRow& row, const ImportContext&) { return has(row, "Kód"); },
        .skipped = because("pojišťovna bez kódu: nepřevzata"),
        .named_by = {"Název"},
    });
    // Doctors already in the table but not in the export remain here too, and a colliding row is
    // replaced as a whole. The schema step adds `jine`, which the last column fills, to a table
    // that lacks it.
    mappings.push_back({
        .file = "Osetrujici_lekari.xml",
        .table = "osetrujici_lekari",
        .schema = {"ALTER TABLE `osetrujici_lekari` ADD COLUMN IF NOT EXISTS `jine` TEXT NULL"},
        .emptied = false,
        .verb = "REPLACE INTO",
        .columns = {{"legacy_id", legacy_id("Id")},
                    {"oznaceni", text("Označení", 50)},
                    {"jmeno", text_else("Jméno", "", 150)},
                    {"icz", text("IČZ", 8)},
                    {"odbornost", text("Odbornost", 3)},
                    {"ulice", text("Ulice", 150)},
                    {"psc", text("PSČ", 10)},
                    {"obec", text("Obec", 100)},
                    {"telefon", text("Telefon", 50)},
                    {"mobil", text("Mobil", 50)},
                    {"email", text("Email", 150)},
                    {"poznamky", text("Poznámky")},
                    {"jine", text("Jiné")}},
        .keep = [](const ExportRow& row, const ImportContext&) { return has(row, "Jméno"); },
        .skipped = because("lékař bez jména: nepřevzat"),
    });
    // Only the name is required. A template without a quantity gets 1.00, and one without a kind
    // of payment gets "Základní".
    mappings.push_back({
        .file = "Magistraliter.xml",
        .table = "magistraliter_sablony",
        .columns = {{"nazev", text_else("Název", "", 150)},
                    {"rozpis", text_else("Rozpis", "")},
                    {"davkovani_ds", text("DS", 120)},
                    {"mnozstvi", number("Množství", "1.00")},
                    {"typ_uhrady", text_else("Typ úhrady", "Základní", 30)},
                    {"poznamky", text("Poznámky")}},
        .keep = [](const ExportRow& row, const ImportContext&) { return has(row, "Název"); },
        .skipped = because("šablona bez názvu: nepřevzata"),
    });
    // Both the name and the program's path are required, and a skipped row is named in the report
    // by the same two fields. CREATE TABLE IF NOT EXISTS leaves a table that is already there as
    // it is, so a column added to this text would not reach it without an ALTER TABLE beside it.
    mappings.push_back({
        .file = "Pristroje.xml",
        .table = "pristroje",
        .schema = {"CREATE TABLE IF NOT EXISTS `pristroje` (`id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                   "`nazev` VARCHAR(150) NOT NULL, `cesta` VARCHAR(500) NOT NULL DEFAULT '', `spustit_v` VARCHAR(500) "
                   "NULL, `parametry` VARCHAR(500) NULL, `kodovani` VARCHAR(20) NOT NULL DEFAULT 'UTF-8', `poznamky` "
                   "TEXT NULL) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci"},
        .columns = {{"nazev", text_else("Název", "", 150)},
                    {"cesta", text_else("Cesta", "", 500)},
                    {"spustit_v", text("Kde začít", 500)},
                    {"parametry", text("Parametry", 500)},
                    {"kodovani",
                     [](const ExportRow& row, ImportContext&) {
                         // Only two code pages are taken over, whatever their letter case: "cp852"
                         // becomes "CP852". Everything else, such as "windows-1250" or an empty
                         // field, becomes "UTF-8".
                         const std::string encoding = upper_ascii(trim(row.get("Kódování")));
                         return Param(encoding == "CP1250" || encoding == "CP852" ? encoding : "UTF-8");
                     }},
                    {"poznamky", text("Poznámky")}},
        .keep = [](const ExportRow& row, const ImportContext&) { return has(row, "Název") && has(row, "Cesta"); },
        .skipped = because("přístroj bez názvu nebo bez cesty k programu: nepřevzat"),
        .named_by = {"Název", "Cesta"},
    });
    // Creates both the table of sets and that of their items, in this order, because the foreign
    // key of the second needs the first to exist. With ON DELETE CASCADE, deleting a set also
    // deletes its items. The `id` is written explicitly rather than left to AUTO_INCREMENT, so
    // that the number is known when the items refer to it.
    mappings.push_back({
        .file = "Soubory_vykonu.xml",
        .table = "soubory_vykonu",
        .schema = {"CREATE TABLE IF NOT EXISTS `soubory_vykonu` (`id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY "
                   "KEY, `legacy_id` VARCHAR(64) NULL, `nazev` VARCHAR(150) NOT NULL, `diagnoza_vychozi` VARCHAR(10) "
                   "NULL, `poradi` INT NOT NULL DEFAULT 1, UNIQUE KEY `uq_soubory_vykonu_legacy_id` (`legacy_id`), "
                   "INDEX `idx_soubory_vykonu_nazev` (`nazev`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 "
                   "COLLATE=utf8mb4_czech_ci",
                   "CREATE TABLE IF NOT EXISTS `soubory_vykonu_polozky` (`id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT "
                   "PRIMARY KEY, `soubor_id` BIGINT UNSIGNED NOT NULL, `typ` CHAR(1) NOT NULL DEFAULT 'V', `skupina` "
                   "VARCHAR(2) NULL, `kod` VARCHAR(20) NOT NULL, `nazev` VARCHAR(255) NULL, `mnozstvi` DECIMAL(12, 3) "
                   "NOT NULL DEFAULT 1.000, `cena_mj` DECIMAL(12, 2) NULL, `diagnoza` VARCHAR(10) NULL, `poradi` INT "
                   "NOT NULL DEFAULT 1, INDEX `idx_svp_soubor_typ` (`soubor_id`, `typ`, `poradi`), CONSTRAINT "
                   "`fk_svp_soubor` FOREIGN KEY (`soubor_id`) REFERENCES `soubory_vykonu` (`id`) ON DELETE CASCADE) "
                   "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci"},
        .columns = {{"id", row_number()},
                    {"legacy_id", legacy_id("Id")},
                    {"nazev", text_else("Název", "", 150)},
                    {"diagnoza_vychozi", text("XXXT1", 10)},
                    {"poradi", row_number()}},
        .keep = [](const ExportRow& row, const ImportContext&) { return has(row, "Název"); },
        .skipped = because("soubor výkonů bez názvu: nepřevzat"),
        .made =
            [](const ExportRow& row, ImportContext& context) {
                // Must record the same number that the `id` column wrote, or the items would be
                // attached to another set.
                context.id_maps["soubory_vykonu"].set(row.get("Id"), context.row_number);
            },
    });
    // Has to follow the sets, since both `soubor_id` and the `keep` condition read the map they
    // fill. An item without a quantity counts as 1.000, and one without an order number gets 1.
    mappings.push_back({
        .file = "Soubory_vykonu_polozky.xml",
        .table = "soubory_vykonu_polozky",
        .columns = {{"soubor_id", reference("soubory_vykonu", "Id souboru")},
                    {"typ", [](const ExportRow& row, ImportContext&) { return Param(is_group_item(row) ? "Z" : "V"); }},
                    {"skupina",
                     [](const ExportRow& row, ImportContext&) {
                         // The group is stored for items of type "Z" only; a plain procedure gets
                         // nothing here, even when the export fills the field.
                         return is_group_item(row) ? Param(text_value(row.get("Skupina"), 2)) : Param();
                     }},
                    {"kod", text_else("Kód", "", 20)},
                    {"nazev", fixed(std::nullopt)},
                    {"mnozstvi", number("Množství", "1.000")},
                    {"cena_mj", number("Cena")},
                    {"diagnoza", text("Diagnóza", 10)},
                    {"poradi", integer("Pč", "1")}},
        .keep =
            [](const ExportRow& row, const ImportContext& context) {
                // The context is constant here, so the map is looked up rather than created. If no
                // set was taken over there may be no map at all, and then every item is skipped.
                // Checking the set first keeps `soubor_id`, which must not be NULL, from being
                // written without a value.
                const auto sets = context.id_maps.find("soubory_vykonu");
                return has(row, "Kód") && sets != context.id_maps.end() && sets->second.find(row.get("Id souboru"));
            },
        .skipped = because("položka bez kódu nebo ze souboru výkonů, který export nemá: nepřevzata"),
        .named_by = {"Kód", "Id souboru"},
    });
    // A price is unique for an insurer and a procedure. With INSERT IGNORE, the first row of such
    // a pair stays and a later one is dropped without an error: of two prices for one procedure at
    // insurer 111, the one read first counts. Rows missing either half of the pair are left out
    // beforehand.
    mappings.push_back({
        .file = "Jednodenni_pece.xml",
        .table = "jednodenni_pece",
        .schema = {"CREATE TABLE IF NOT EXISTS `jednodenni_pece` (`id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT "
                   "PRIMARY KEY, `legacy_id` VARCHAR(64) NULL, `pojistovna_kod` VARCHAR(4) NOT NULL, `kod_vykonu` "
                   "VARCHAR(10) NOT NULL, `odbornost_kod` VARCHAR(3) NULL, `cena_kc` DECIMAL(12, 2) NOT NULL DEFAULT "
                   "0.00, `poznamka` VARCHAR(255) NULL, UNIQUE KEY `uq_jednodenni_pece_legacy_id` (`legacy_id`), "
                   "UNIQUE KEY `uq_jednodenni_pece_poj_vyk` (`pojistovna_kod`, `kod_vykonu`), INDEX "
                   "`idx_jednodenni_pece_pojistovna` (`pojistovna_kod`), INDEX `idx_jednodenni_pece_vykon` "
                   "(`kod_vykonu`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci"},
        .verb = "INSERT IGNORE INTO",
        .columns = {{"legacy_id", legacy_id("Id")},
                    {"pojistovna_kod", text_else("Pojišťovna", "111", 4)},
                    {"kod_vykonu", text_else("Výkon", "", 10)},
                    {"odbornost_kod", text("Odb", 3)},
                    {"cena_kc", number("Cena", "0.00")}},
        .keep = [](const ExportRow& row, const ImportContext&) { return has(row, "Pojišťovna") && has(row, "Výkon"); },
        .skipped = because("cena bez pojišťovny nebo bez výkonu: nepřevzata"),
        .named_by = {"Výkon", "Pojišťovna"},
    });
    // Either field is enough to keep a row, and the other then becomes empty text, because neither
    // column accepts NULL. `poradi` follows the row numbers and so keeps the order of the export.
    mappings.push_back({
        .file = "Adresy_posouzeni_zs.xml",
        .table = "adresy_posouzeni_zs",
        .schema = {"CREATE TABLE IF NOT EXISTS `adresy_posouzeni_zs` (`id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT "
                   "PRIMARY KEY, `popis` VARCHAR(150) NOT NULL, `adresa` TEXT NOT NULL, `poradi` INT NOT NULL DEFAULT "
                   "1, INDEX `idx_adresy_posouzeni_zs_popis` (`popis`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 "
                   "COLLATE=utf8mb4_czech_ci"},
        .columns = {{"popis", text_else("Popis", "", 150)},
                    {"adresa", text_else("Adresa", "")},
                    {"poradi", row_number()}},
        .keep = [](const ExportRow& row, const ImportContext&) { return has(row, "Popis") || has(row, "Adresa"); },
        .skipped = because("záznam bez popisu i adresy: nepřevzat"),
    });
    // CREATE TABLE IF NOT EXISTS does nothing to an existing table, so the two ALTER statements
    // bring an older one to the same columns. The primary key is the workplace with the procedure,
    // and INSERT IGNORE drops a repeated pair instead of failing. `poznamka` is not filled from
    // the export.
    mappings.push_back({
        .file = "Vykony_pracoviste.xml",
        .table = "pracoviste_vykony",
        .schema = {"CREATE TABLE IF NOT EXISTS `pracoviste_vykony` (`pracoviste_id` INT UNSIGNED NOT NULL, "
                   "`kod_vykonu` VARCHAR(10) NOT NULL, `poznamka` VARCHAR(255) NULL, PRIMARY KEY (`pracoviste_id`, "
                   "`kod_vykonu`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci",
                   "ALTER TABLE `pracoviste_vykony` ADD COLUMN IF NOT EXISTS `poznamka` VARCHAR(255) NULL",
                   "ALTER TABLE `pracoviste_vykony` MODIFY COLUMN `kod_vykonu` VARCHAR(10) NOT NULL"},
        .emptied = false,
        .emptied_for_rows = true,
        .verb = "INSERT IGNORE INTO",
        .columns = {{"pracoviste_id", integer("Pracoviště")}, {"kod_vykonu", text_else("Kód výkonu", "", 10)}},
        .keep =
            [](const ExportRow& row, const ImportContext&) {
                // The workplace must be a number, not merely present, because it goes into an
                // integer column that belongs to the primary key. A row with "A1" there is skipped
                // and reported by its code and workplace.
                return has(row, "Kód výkonu") && integer_value(row.get("Pracoviště")).has_value();
            },
        .skipped = because("výkon bez kódu nebo bez čísla pracoviště: nepřevzat"),
        .named_by = {"Kód výkonu", "Pracoviště"},
    });
    return mappings;
}

}  // namespace talvoran::legacy_import
