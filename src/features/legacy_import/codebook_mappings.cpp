/*
 * Builds the mappings for four codebook tables. Two of them carry only schema statements that add
 * columns, so no row is read or written through them; the other two turn one XML file each into
 * code and name pairs. None is emptied, so rows already in these tables stay unless an imported
 * row replaces them.
 */
#include "core/text.h"
#include "features/legacy_import/mapping.h"

namespace talvoran::legacy_import {
namespace {

// A field holding only blanks counts as missing.
bool has(const ExportRow& row, std::string_view field) {
    return !trim_view(row.get(field)).empty();
}

}  // namespace

std::vector<TableMapping> codebook_mappings() {
    std::vector<TableMapping> mappings;
    // The export has no file for these two; older schemas lack columns that the practice's settings fill later.
    mappings.push_back({
        .table = "cis_odbornosti",
        .schema = {"ALTER TABLE `cis_odbornosti` ADD COLUMN IF NOT EXISTS `ph3` VARCHAR(20) NULL, ADD COLUMN IF NOT "
                   "EXISTS `ph4` VARCHAR(20) NULL, ADD COLUMN IF NOT EXISTS `ph5` VARCHAR(20) NULL"},
        .emptied = false,
    });
    mappings.push_back({
        .table = "cis_pobocky_vzp",
        .schema = {"ALTER TABLE `cis_pobocky_vzp` ADD COLUMN IF NOT EXISTS `banka_adresa_1` VARCHAR(150) NULL, ADD "
                   "COLUMN IF NOT EXISTS `banka_adresa_2` VARCHAR(150) NULL, ADD COLUMN IF NOT EXISTS `banka_psc` "
                   "VARCHAR(15) NULL"},
        .emptied = false,
    });
    // A row without its code is skipped and reported under its name, since the code cannot
    // identify it. The code also stands in for a blank description, so code 101 without one gets
    // 101 as its text.
    mappings.push_back({
        .file = "Suklodb.xml",
        .table = "cis_sukl_odbornosti",
        .emptied = false,
        .verb = "REPLACE INTO",
        .columns = {{"kod", text_else("kod", "", 10)}, {"popis", text_else_field("popis", "kod", 255)}},
        .keep = [](const ExportRow& row, const ImportContext&) { return has(row, "kod"); },
        .skipped = because("záznam číselníku bez kódu: nepřevzat"),
        .named_by = {"nazev", "Název"},
    });
    // Here the export's own field names carry diacritics, while the column names do not.
    mappings.push_back({
        .file = "Suklkraje.xml",
        .table = "cis_sukl_kraje",
        .emptied = false,
        .verb = "REPLACE INTO",
        .columns = {{"kod", text_else("Kód", "", 10)}, {"nazev", text_else_field("Název", "Kód", 100)}},
        .keep = [](const ExportRow& row, const ImportContext&) { return has(row, "Kód"); },
        .skipped = because("záznam číselníku bez kódu: nepřevzat"),
        .named_by = {"Název"},
    });
    return mappings;
}

}  // namespace talvoran::legacy_import
