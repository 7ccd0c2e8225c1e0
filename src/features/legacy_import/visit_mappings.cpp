/*
 * Describes how five export files become table rows: for each file, a mapping names the table,
 * pairs its columns with functions that compute a value from a row, and may add schema changes, a
 * row filter and a follow-up step. The mappings share state through `ImportContext`. The filter of
 * visits reads the id map "pacienti", which nothing here fills, so it has to be filled before
 * visits are imported. Visits in turn record their ids under "navstevy", the name by which the
 * procedure and ZULP mappings refer to them, so visits come first.
 */
#include "core/text.h"
#include "features/legacy_import/mapping.h"

namespace talvoran::legacy_import {
namespace {

/// The dental quadrant, which older exports named in full.
ColumnValue quadrant() {
    // Trimming serves only the test for blankness; the value itself goes on untrimmed. With "Kva"
    // holding "12" the result is built from "12"; with "Kva" missing, empty or just blanks,
    // "Kvadrant" is read instead. If that is missing too, `text_value` gets an empty view. The
    // limit of 5 applies to both sources.
    return [](const ExportRow& row, ImportContext&) {
        const std::string_view short_name = row.get("Kva");
        return Param(text_value(trim_view(short_name).empty() ? row.get("Kvadrant") : short_name, 5));
    };
}

// The returned function runs long after this call and captures `field` as a view, which copies no
// characters. Callers must therefore pass text that outlives the mapping, as a string literal
// does.
std::function<void(const ExportRow&, ImportContext&)> harvest(std::string_view field) {
    // The value is passed as `get` returns it: not trimmed, empty when the row lacks the field,
    // and a view into the row's own strings.
    return [field](const ExportRow& row, ImportContext& context) { context.diagnoses.add(row.get(field)); };
}

// Links the old program's "Id" to the number of the row being imported, so that later tables can
// find it. The visits' own `id` comes from `row_number()`, and the two numbers have to agree or
// references would lead to another visit. As in `harvest`, `map` is only a view and needs a
// literal or other lasting text.
std::function<void(const ExportRow&, ImportContext&)> remember_as(std::string_view map) {
    return [map](const ExportRow& row, ImportContext& context) {
        // The subscript creates the named map at the first row. If the file has no rows, the map
        // may not exist at all, so readers have to allow for its absence.
        context.id_maps[std::string(map)].set(row.get("Id"), context.row_number);
    };
}

}  // namespace

// The order of the vector carries meaning: visits must stay ahead of the mappings that refer to
// "navstevy". Export field names need not resemble the column they fill, least of all in
// "PrijemVydej.xml", where "Id hospitalizace" gives `kod_ockovaci_latky` and "Výdej" feeds both
// `poradi_davky` and `mnozstvi`. Go by the pairing when changing one.
std::vector<TableMapping> visit_mappings() {
    std::vector<TableMapping> mappings;
    // The only mapping here that sets `id` itself and that filters its rows. Designated
    // initialisers must keep the order in which `TableMapping` declares its members, so a new
    // entry cannot be put just anywhere. The requesting doctor's "Id OL" is stored as plain text,
    // not resolved through `reference`.
    mappings.push_back({
        .file = "Navstevy.xml",
        .table = "navstevy",
        .columns = {{"id", row_number()},
                    {"legacy_id", legacy_id("Id")},
                    {"pacient_id", reference("pacienti", "Id pacienta")},
                    {"seznam_gravidit_id", reference("seznam_gravidit", "Id seznam gravidit")},
                    {"typ_navstevy", text_else("Typ", "A", 10)},
                    {"datum", date("Datum")},
                    {"cas", time("Čas")},
                    {"pracoviste_id", integer("Pracoviště", "1")},
                    {"zaznam_dekurz", text("Záznam")},
                    {"nalez", text("Nález")},
                    {"pole_1", text("Pole 1", 100)},
                    {"pole_2", text("Pole 2", 100)},
                    {"pole_3", text("Pole 3", 100)},
                    {"pole_4", text("Pole 4", 100)},
                    {"pm", date("PM")},
                    {"vaha_kg", number("Váha", std::nullopt, "9999.9", 1)},
                    {"krevni_tlak", text("TK", 20)},
                    {"glykemie", number("GM", std::nullopt, "9999.99", 2)},
                    {"fr", number("FR", std::nullopt, "9999.99", 2)},
                    {"spiro", text("SPIRO")},
                    {"rtg", text("RTG")},
                    {"zadajici_lekar_legacy_id", text("Id OL", 64)},
                    {"zadajici_lekar_oznaceni", text("Označení OL", 50)},
                    {"zadajici_icz", text("Icz OL", 8)},
                    {"zadajici_odbornost", text("Odb OL", 3)},
                    {"datum_zadosti_ol", date("Datum žádosti OL")},
                    {"tyden", text("Týden", 30)},
                    {"moc_b", text("Moč B", 50)},
                    {"moc_c", text("Moč C", 50)}},
        // A visit of nobody would be care that no card shows and that could still be billed.
        .keep =
            [](const ExportRow& row, const ImportContext& context) {
                // The context is const here, so the map is looked up with `find` and not created.
                // If no patients were recorded, each visit is turned down. A row with "Id
                // pacienta" 17 is kept only when 17 was recorded as a patient's id.
                const auto patients = context.id_maps.find("pacienti");
                // The test against `end()` must come first: it keeps the second half from
                // dereferencing an iterator that points to no map.
                return patients != context.id_maps.end() && patients->second.find(row.get("Id pacienta"));
            },
        .skipped = because("návštěva bez pacienta nebo pacienta, kterého export nemá: nepřevzata"),
        .named_by = {"Id", "Id pacienta", "Datum"},
        .made = remember_as("navstevy"),
    });
    // The adjacent literals join into one statement, so the blank at the end of a piece matters.
    // `IF NOT EXISTS` lets it run again without an error, but a column that is already there keeps
    // its type. The lengths match the limits below, as with VARCHAR(64) and the 64 given for "Id
    // dokladu". Columns that the statement does not add, such as `davka_legacy_id`, must already
    // be in the table. "čas" is found whatever its letter case, because `ExportFields` looks names
    // up that way.
    mappings.push_back({
        .file = "Ambulantni_vykony.xml",
        .table = "ambulantni_vykony",
        .schema = {"ALTER TABLE `ambulantni_vykony` ADD COLUMN IF NOT EXISTS `cas` TIME NULL, ADD COLUMN IF NOT EXISTS "
                   "`body` INT NULL, ADD COLUMN IF NOT EXISTS `hodnota_bodu` DECIMAL(8,4) NULL, ADD COLUMN IF NOT "
                   "EXISTS `pma_kc` DECIMAL(12,2) NULL, ADD COLUMN IF NOT EXISTS `cena_celkem_kc` DECIMAL(12,2) NULL, "
                   "ADD COLUMN IF NOT EXISTS `ctn_min` INT NULL, ADD COLUMN IF NOT EXISTS `doklad_legacy_id` "
                   "VARCHAR(64) NULL, ADD COLUMN IF NOT EXISTS `polozka_legacy_id` VARCHAR(64) NULL, ADD COLUMN IF NOT "
                   "EXISTS `davka_pobocka` VARCHAR(10) NULL"},
        .columns = {{"legacy_id", legacy_id("Id")},
                    {"navsteva_id", reference("navstevy", "Id návštěvy")},
                    {"pacient_id", reference("pacienti", "Id pacienta")},
                    {"pracoviste_id", integer("Pracoviště", "1")},
                    {"pojistovna_kod", text_else("Pojišťovna", "111", 4)},
                    {"datum", date("Datum")},
                    {"kod_vykonu", text_else("Kód výkonu", "00000", 5)},
                    {"pocet", integer("Počet", "1")},
                    {"vedlejsi_odbornost", text("Vedlejší odbornost", 3)},
                    {"vedlejsi_diagnoza", text("Vedlejší diagnóza", 10)},
                    {"nahrada_kod", text("Náhrada", 5)},
                    {"kvadrant", quadrant()},
                    {"zub", text("Zub", 5)},
                    {"uctovat_pojistovne", flag("Účtovat pojišťovně", true)},
                    {"stav_vyuctovani", text("U", 5)},
                    {"davka_legacy_id", text("Id dávky", 64)},
                    {"davka_cislo", integer("Dávka")},
                    {"doklad_cislo", integer("Doklad")},
                    {"cas", time("čas")},
                    {"body", integer("Body")},
                    {"hodnota_bodu", number("Hodnota bodu")},
                    {"pma_kc", number("Pma")},
                    {"cena_celkem_kc", number("Cena celkem")},
                    {"ctn_min", integer("Ctn")},
                    {"doklad_legacy_id", text("Id dokladu", 64)},
                    {"polozka_legacy_id", text("Id položky", 64)},
                    {"davka_pobocka", text("Dávka pojišťovně", 10)}},
    });
    // Its total comes from "C_Cena celkem", where the procedures read "Cena celkem"; the two names
    // are not interchangeable. "Diagnóza" is used twice: as the column `diagnoza_mkn10`, and
    // through `harvest` for the diagnoses gathered in the context.
    mappings.push_back({
        .file = "Ambulantni_ZULP.xml",
        .table = "ambulantni_zulp_zum",
        .schema =
            {"ALTER TABLE `ambulantni_zulp_zum` ADD COLUMN IF NOT EXISTS `cas` TIME NULL, ADD COLUMN IF NOT "
             "EXISTS `cena_celkem_kc` DECIMAL(12,2) NULL, ADD COLUMN IF NOT EXISTS `doklad_legacy_id` VARCHAR(64) "
             "NULL, ADD COLUMN IF NOT EXISTS `polozka_legacy_id` VARCHAR(64) NULL, ADD COLUMN IF NOT EXISTS "
             "`davka_pobocka` VARCHAR(10) NULL"},
        .columns = {{"legacy_id", legacy_id("Id")},
                    {"navsteva_id", reference("navstevy", "Id návštěvy")},
                    {"pacient_id", reference("pacienti", "Id pacienta")},
                    {"pracoviste_id", integer("Pracoviště", "1")},
                    {"pojistovna_kod", text_else("Pojišťovna", "111", 4)},
                    {"datum", date("Datum")},
                    {"skupina", text_else("Skupina", "3", 1)},
                    {"kod_polozky", text_else("Kód Pzt", "", 10)},
                    {"mnozstvi", number("Množství", "1.000")},
                    {"cena_uhrada", number("Cena", "0.00")},
                    {"zvysena_uhrada_kod", text("XXXT01", 1)},
                    {"diagnoza_mkn10", text("Diagnóza", 10)},
                    {"kvadrant", quadrant()},
                    {"zub", text("Zub", 5)},
                    {"uctovat_pojistovne", flag("Účtovat pojišťovně", true)},
                    {"stav_vyuctovani", text("U", 5)},
                    {"davka_legacy_id", text("Id dávky", 64)},
                    {"davka_cislo", integer("Dávka")},
                    {"doklad_cislo", integer("Doklad")},
                    {"cas", time("čas")},
                    {"cena_celkem_kc", number("C_Cena celkem")},
                    {"doklad_legacy_id", text("Id dokladu", 64)},
                    {"polozka_legacy_id", text("Id položky", 64)},
                    {"davka_pobocka", text("Dávka pojišťovně", 10)}},
        .made = harvest("Diagnóza"),
    });
    // "Id výkonu" is stored as the old text id. The mapping of procedures has no `made` step that
    // remembers its rows, so there is no id map filled here through which a reference could be
    // resolved. Fields starting with O fill the `odkud_` columns and those starting with K the
    // `kam_` columns; both sides have to be changed alike.
    mappings.push_back({
        .file = "Cesty.xml",
        .table = "cesty",
        .schema = {"ALTER TABLE `cesty` ADD COLUMN IF NOT EXISTS `davka_legacy_id` VARCHAR(64) NULL, ADD COLUMN IF NOT "
                   "EXISTS `doklad_legacy_id` VARCHAR(64) NULL, ADD COLUMN IF NOT EXISTS `polozka_legacy_id` "
                   "VARCHAR(64) NULL, ADD COLUMN IF NOT EXISTS `davka_pobocka` VARCHAR(10) NULL"},
        .columns = {{"legacy_id", legacy_id("Id")},
                    {"pacient_id", reference("pacienti", "Id pacienta")},
                    {"vykon_legacy_id", text("Id výkonu", 64)},
                    {"pracoviste_id", integer("Pracoviště", "1")},
                    {"pojistovna_kod", text_else("Pojišťovna", "111", 4)},
                    {"datum", date("Datum")},
                    {"cas", time("Čas")},
                    {"km", integer("Km", "0")},
                    {"pracovnik", text("Pracovník", 50)},
                    {"odkud_obec", text("OObec", 100)},
                    {"odkud_adresa", text("OAdresa", 150)},
                    {"odkud_psc", text("OPSČ", 10)},
                    {"odkud_id_adresy_uir", text("OIdAdresy", 20)},
                    {"odkud_typ_adresy", text_else("OTypAdresy", "1", 1)},
                    {"kam_obec", text("KObec", 100)},
                    {"kam_adresa", text("KAdresa", 150)},
                    {"kam_psc", text("KPSČ", 10)},
                    {"kam_id_adresy_uir", text("KIdAdresy", 20)},
                    {"kam_typ_adresy", text_else("KTypAdresy", "1", 1)},
                    {"poznamka", text("Poznamka")},
                    {"uctovat_pojistovne", flag("Účtovat pojišťovně", true)},
                    {"stav_vyuctovani", text("U", 5)},
                    {"davka_cislo", integer("Dávka")},
                    {"doklad_cislo", integer("Doklad")},
                    {"davka_legacy_id", text("Id dávky", 64)},
                    {"doklad_legacy_id", text("Id dokladu", 64)},
                    {"polozka_legacy_id", text("Id položky", 64)},
                    {"davka_pobocka", text("Dávka pojišťovně", 10)}},
    });
    // The older program kept vaccinations in its stock movements, under their generic field names.
    mappings.push_back({
        .file = "PrijemVydej.xml",
        .table = "ockovani_isin",
        .columns = {{"legacy_id", legacy_id("Id")},
                    {"pacient_id", reference("pacienti", "Id pacienta")},
                    {"pracoviste_id", integer("XXXN2", "1")},
                    {"pojistovna_kod", text("Příjem", 4)},
                    {"datum_aplikace", date("Datum")},
                    {"cas_aplikace", time("Čas")},
                    {"kod_ockovaci_latky", text("Id hospitalizace", 20)},
                    {"sukl_kod_vakciny", text("XXXT1", 20)},
                    {"nazev_vakciny", text_else("Id záznamu", "Vakcína", 255)},
                    {"sarze", text("XXXT2", 60)},
                    {"expirace", date("XXXD3")},
                    {"poradi_davky", integer("Výdej", "1")},
                    {"mnozstvi", number("Výdej", "1.00")},
                    {"cesta_podani_kod", text("XXXT3", 100)},
                    {"misto_aplikace_kod", text("XXXT4")},
                    {"typ_vakcinace_kod", text("XXXT5", 30)},
                    {"samoplatce", flag("XXXN3")},
                    {"datum_pristi_od", date("XXXD1")},
                    {"datum_pristi_do", date("XXXD2")},
                    {"odeslano_sukl_isin", flag("XXXN1")},
                    {"sukl_isin_id_dokladu", text("XXXN6", 64)},
                    {"komunikacni_log", text("XXXN5")},
                    {"poznamka", text("XXXT6")}},
    });
    // The closures made in this file capture at most views of string literals, which last as long
    // as the program, so the caller may keep the mappings after this function has ended.
    return mappings;
}

}  // namespace talvoran::legacy_import
