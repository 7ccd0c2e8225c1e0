/*
 * Describes how two export files, one of prescriptions and one of their items, become rows of
 * `recepty` and `recept_polozky`. Each mapping pairs target columns with converters that read a
 * named export field, some with a fallback value. Two columns of `recepty` need more than one
 * field read and go through the helpers for document type and validity. The mappings are tied
 * together by the "recepty" id map: the first one's `made` hook fills it, and the second one
 * refers to it for `recept_id`.
 */
#include "core/text.h"
#include "features/legacy_import/mapping.h"

namespace talvoran::legacy_import {
namespace {

// Only an empty field or "recept" in any letter case counts as a prescription; every other text
// becomes "Poukaz-B". The default validity relies on the same answer, so the two columns agree.
std::string document_type(const ExportRow& row) {
    const std::string type = trim(row.get("XXXT01"));
    return type.empty() || fold_case(type) == "recept" ? "Recept" : "Poukaz-B";
}

/// Days of validity: the export gives them as free text, "30 dní" or "1 rok".
std::string validity_days(const ExportRow& row) {
    // The fallback for a missing or unusable value depends on the document: 14 days for "Recept",
    // 30 for "Poukaz-B".
    std::string days = document_type(row) == "Recept" ? "14" : "30";
    const std::string given = trim(row.get("Platnost"));
    if (given.empty()) return days;
    // Tested before the digits, or "1 rok" would give 1 day instead of 365.
    if (fold_case(given).find("rok") != std::string::npos) return "365";
    const auto first = given.find_first_of("0123456789");
    if (first == std::string::npos) return days;
    const auto last = given.find_first_not_of("0123456789", first);
    // Takes the first run of digits: in "30 dní" it spans positions 0 to 2 and gives "30". When
    // the text ends with the digits, `last` is npos and the rest is taken whole.
    const std::string digits = given.substr(first, last == std::string::npos ? std::string::npos : last - first);
    return digits == "0" ? days : digits;
}

}  // namespace

std::vector<TableMapping> prescription_mappings() {
    std::vector<TableMapping> mappings;
    // The schema statement here alters `recept_polozky`, adding two columns that the second
    // mapping fills.
    mappings.push_back({
        .file = "Rcp.xml",
        .table = "recepty",
        .schema = {"ALTER TABLE `recept_polozky` ADD COLUMN IF NOT EXISTS `exp_orig` VARCHAR(120) NULL, ADD COLUMN IF "
                   "NOT EXISTS `odbornost_omezeni` VARCHAR(20) NULL"},
        .columns = {{"id", row_number()},
                    {"legacy_id", legacy_id("Id")},
                    {"pacient_id", reference("pacienti", "Id pacienta")},
                    {"pracoviste_id", integer("Pracoviště", "1")},
                    {"uzivatel_legacy_id", text("Id uživatele", 64)},
                    {"pojistovna_kod", text_else("Pojišťovna", "111", 4)},
                    {"typ_dokladu", [](const ExportRow& row,
                                       ImportContext&) { return Param(text_or(document_type(row), "Recept", 20)); }},
                    {"datum_vystaveni", date("Datum")},
                    {"cas_vystaveni", time("Čas")},
                    {"id_sukl", text("Id SÚKL", 40)},
                    {"carovy_kod_sukl", text("XXXT2", 64)},
                    {"pocet_opakovani", integer("Počet opakování", "0")},
                    {"platnost_dnu",
                     [](const ExportRow& row, ImportContext&) { return Param(text_or(validity_days(row), "14", 20)); }},
                    {"modry_pruh", flag("XXXT05")},
                    {"stupen_inkontinence", text("XXXT03", 5)},
                    {"poznamka_rcp", text("Poznámka Rcp")},
                    {"poznamka_pro_pojistovnu", text("XXXT02")}},
        .made = [](const ExportRow& row,
                   ImportContext& context) { context.id_maps["recepty"].set(row.get("Id"), context.row_number); },
    });
    // Field names are per file: "XXXT01" is the incontinence grade here but the document type in
    // Rcp.xml. The hook gathers each item's diagnosis code in the shared context.
    mappings.push_back({
        .file = "Rcp_polozky.xml",
        .table = "recept_polozky",
        .columns = {{"legacy_id", legacy_id("Id")},
                    {"recept_id", reference("recepty", "Id Rcp")},
                    {"pacient_id", reference("pacienti", "Id pacienta")},
                    {"skupina", text_else("Skupina", "1", 1)},
                    {"kod_sukl", text_else("Kód", "", 10)},
                    {"nazev", text_else("Název", "Lék", 255)},
                    {"doplnek", text("Doplněk", 255)},
                    {"davkovani_ds", text("DS")},
                    {"mnozstvi", number("Množství", "1.000")},
                    {"uhrada_jednotka", number("Úhrada")},
                    {"zpusob_uhrady", text("Způsob úhrady", 30)},
                    {"diagnoza_mkn10", text("Diagnóza", 10)},
                    // The export's own spelling of the field.
                    {"nezamenovat_prekroceni", text("Nazaměňovat Překročení", 50)},
                    {"stupen_inkontinence", text("XXXT01", 5)},
                    {"prekroceni_duvod", text("XXXT02", 255)},
                    {"exp_orig", text("ExpOrig", 120)},
                    {"odbornost_omezeni", text("XXXT04", 20)}},
        .made = [](const ExportRow& row, ImportContext& context) { context.diagnoses.add(row.get("Diagnóza")); },
    });
    return mappings;
}

}  // namespace talvoran::legacy_import
