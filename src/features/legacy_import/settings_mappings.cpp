/*
 * Turns a row of the parameters export, where the settings stand side by side as fields, into
 * key-value rows of the `parametry` table. A fixed list says for a setting which fields to read,
 * how to limit or default the value, and which type and description to store beside it. The row
 * maker walks that list, and the mapping handed to the load ties file, table and row maker
 * together. The load takes this mapping before the others and writes it in its transaction, so a
 * failed take-over leaves the old settings.
 */
#include <fmt/format.h>

#include "features/legacy_import/mapping.h"

namespace talvoran::legacy_import {
namespace {

/// One key of the settings and the field that it is taken from.
struct Setting {
    std::string key;
    // Tried in order; the first that is not empty gives the value, so the preferred spelling
    // stands first.
    std::vector<std::string> fields;
    std::string type;
    std::string description;
    std::size_t limit = 0;
    /// Yes or no; the fallback of a flag.
    std::optional<bool> flag;
    /// When the field is empty: the value, or no row at all.
    std::optional<std::string> fallback;
    // Looked at before `fallback`, and not for flags: an empty field then gives no row, even if a
    // fallback is set.
    bool only_when_given = false;
};

// The list has 43 entries: 23 written out, 8 and 8 from the two loops and 4 at the end. An export
// row gives 39 to 43 table rows, since just the four secondary names can be left out.
std::vector<Setting> settings() {
    // Sets neither `fallback` nor `only_when_given`, so an empty field still gives a row, its
    // value made from an empty optional.
    const auto text = [](std::string key, std::string field, std::size_t limit, std::string type,
                         std::string description) {
        return Setting{.key = std::move(key),
                       .fields = {std::move(field)},
                       .type = std::move(type),
                       .description = std::move(description),
                       .limit = limit};
    };
    const auto flag = [](std::string key, std::string field, bool fallback, std::string description) {
        return Setting{.key = std::move(key),
                       .fields = {std::move(field)},
                       .type = "BOOL",
                       .description = std::move(description),
                       .flag = fallback};
    };
    std::vector<Setting> all = {
        text("titulek_programu", "Titulek programu", 150, "VARCHAR", "Titulek programu / název ambulance"),
        text("adresa_nazev", "Adresa Název", 150, "VARCHAR", "Název zdravotnického zařízení v adrese"),
        text("adresa_ulice", "Adresa Ulice", 150, "VARCHAR", "Ulice a číslo popisné zdravotnického zařízení"),
        text("adresa_obec", "Adresa Obec", 100, "VARCHAR", "Obec zdravotnického zařízení"),
        text("adresa_psc", "Adresa PSČ", 10, "VARCHAR", "PSČ zdravotnického zařízení"),
        text("v_meste", "V městě", 100, "VARCHAR", "Skloňovaný název obce pro tisk dokladů (V ...)"),
        text("adresna_hlavicka", "Adresná hlavička", 0, "TEXT", "Víceřádková adresná hlavička dokladů"),
        text("ico", "IČO", 15, "VARCHAR", "IČO zdravotnického zařízení"),
        text("penezni_ustav", "Peněžní ústav", 100, "VARCHAR", "Název peněžního ústavu (banky)"),
        text("cislo_uctu", "Číslo účtu", 50, "VARCHAR", "Číslo bankovního účtu pro fakturaci"),
        text("kod_banky", "Kód peněžního ústavu", 10, "VARCHAR", "Kód peněžního ústavu (banky)"),
        text("telefon", "Telefon", 50, "VARCHAR", "Kontaktní telefon zdravotnického zařízení"),
        text("email", "Email", 150, "VARCHAR", "Kontaktní e-mail zdravotnického zařízení"),
        text("id_datove_schranky", "Id datové schránky", 20, "VARCHAR", "ID datové schránky zdravotnického zařízení"),
        text("cislo_pobocky_fakturace", "Číslo pobočky", 10, "VARCHAR",
             "Výchozí číslo pobočky pojišťovny pro fakturaci"),
        text("specificky_symbol", "Specifický symbol", 20, "VARCHAR", "Specifický symbol pro fakturaci"),
        text("druh_pece", "Druh péče", 20, "VARCHAR", "Druh péče pro vyúčtování zdravotním pojišťovnám"),
        text("vykony_navstevni_sluzby", "Výkony NS", 255, "VARCHAR",
             "Kódy výkonů návštěvní služby spouštějící knihu jízd"),
        text("seznam_vyloucenych_vykonu", "XXXT09", 0, "TEXT", "Seznam vyloučených výkonů (z pole XXXT09)"),
        flag("cekarna_podle_pracoviste", "XXXT10", false, "Filtrovat čekárnu podle pracoviště (0 = Ne, 1 = Ano)"),
        text("cesta_import_lab_xml", "Cesta pro import DS", 255, "VARCHAR",
             "Cesta k adresáři pro import laboratorních XML zpráv"),
        flag("archivovat_xml_po_importu", "Archivovat XML po importu DS", true,
             "Archivovat laboratorní XML soubory po importu (0 = Ne, 1 = Ano)"),
        text("uloziste_dokumentu", "Úložiště dokumentů", 255, "VARCHAR", "Typ nebo cesta úložiště dokumentů"),
    };
    for (int n = 1; n <= 8; ++n) {
        // The field name is tried with and without a blank before the number. For n = 3 the key
        // `nazev_pole_3` is read from `Název pole 3`, then `Název pole3`; with both empty the
        // value is `Pole 3`.
        all.push_back({.key = fmt::format("nazev_pole_{}", n),
                       .fields = {fmt::format("Název pole {}", n), fmt::format("Název pole{}", n)},
                       .type = "VARCHAR",
                       .description = fmt::format("Název pole {0} v kartě pacienta (Pole {0})", n),
                       .limit = 100,
                       .fallback = fmt::format("Pole {}", n)});
    }
    for (int n = 1; n <= 4; ++n) {
        all.push_back(
            {.key = fmt::format("nazev_pole_{}_navstevy", n),
             .fields = {fmt::format("Název pole {} pobyty", n), fmt::format("Název pole{} pobyty", n)},
             .type = "VARCHAR",
             .description = fmt::format("Název volitelného pole {0} v návštěvě (FM: Název pole {0} pobyty)", n),
             .limit = 100,
             .fallback = fmt::format("Pole {}", n)});
        // No default here: for n = 2 an empty `Název pole 2 sekundární` leaves
        // `nazev_pole_2_sekundarni` without a row, while `nazev_pole_2_navstevy` falls back to
        // `Pole 2`.
        all.push_back({.key = fmt::format("nazev_pole_{}_sekundarni", n),
                       .fields = {fmt::format("Název pole {} sekundární", n)},
                       .type = "VARCHAR",
                       .description = fmt::format("Název sekundárního pole {0} (FM: Název pole {0} sekundární)", n),
                       .limit = 100,
                       .only_when_given = true});
    }
    all.push_back(flag("editovat_minule_dny", "Editovat minulé dny", true, "Povolit editaci záznamů z minulých dnů"));
    all.push_back(flag("zalohovat", "Zálohovat", true, "Automatické zálohování při ukončení"));
    all.push_back(
        text("oddelovac_pokoje_a_luzka", "Oddělovač pokoje a lůžka", 10, "VARCHAR", "Oddělovač čísla pokoje a lůžka"));
    all.push_back(text("vychozi_uzivatel_prihlaseni", "XXXT08", 80, "VARCHAR",
                       "Naposledy přihlášený / výchozí uživatel z FileMakeru (XXXT08)"));
    return all;
}

std::vector<Params> setting_rows(const ExportRow& row, ImportContext&) {
    static const std::vector<Setting> all = settings();
    std::vector<Params> rows;
    for (const auto& setting : all) {
        std::string_view given;
        for (const auto& field : setting.fields) {
            if (given.empty()) given = row.get(field);
        }
        Param value;
        // Asks whether the setting is a flag at all, not which way its default goes: an optional
        // that holds false still passes. So an empty `XXXT10` gives "0" and an empty `Zálohovat`
        // gives "1".
        if (setting.flag) {
            value = flag_value(given, *setting.flag) ? "1" : "0";
        } else {
            const Value text = text_value(given, setting.limit);
            if (!text && setting.only_when_given) continue;
            value = text ? Param(*text) : Param(setting.fallback);
        }
        // Positional: the order must stay that of the mapping's columns, `klic`, `hodnota`,
        // `datovy_typ`, `popis`.
        rows.push_back({Param(setting.key), std::move(value), Param(setting.type), Param(setting.description)});
    }
    return rows;
}

}  // namespace

std::vector<TableMapping> settings_mappings() {
    std::vector<TableMapping> mappings;
    // The columns name no reader of their own because `rows_of` makes whole rows. REPLACE INTO
    // deletes a row that collides on a unique key before it inserts, so a key already present
    // takes the export's value instead of failing the load. The progress list has no entry for
    // `parametry`, so the window hears nothing of this table.
    mappings.push_back({
        .file = "Parametry.xml",
        .table = "parametry",
        .emptied = false,
        .verb = "REPLACE INTO",
        .columns = {{"klic", {}}, {"hodnota", {}}, {"datovy_typ", {}}, {"popis", {}}},
        .rows_of = setting_rows,
    });
    return mappings;
}

}  // namespace talvoran::legacy_import
