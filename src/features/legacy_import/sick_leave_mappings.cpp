/*
 * Describes how the sick-leave export becomes rows of the `neschopenky` table, as data that the
 * load carries out rather than as code that writes. The mapping first widens the table by the
 * columns that the export needs, then pairs each column with a reader that takes one field of the
 * export row and gives it the column's type, length and default. Beside the rows it passes the
 * diagnosis codes to the import's shared context, where other mappings of the same load can reach
 * them.
 */
#include "features/legacy_import/mapping.h"

namespace talvoran::legacy_import {

// The load asks for this after the patients and visits and before the batches. The place matters
// for `pacient_id`, which is a reference into `pacienti`: the patients must have been written by
// then. The server would not catch a wrong order, because the load's session switches its foreign
// key checks off. The result is a list of one, so that it can be appended to the other mappings in
// the same way as the longer lists.
std::vector<TableMapping> sick_leave_mappings() {
    std::vector<TableMapping> mappings;
    // The schema adds 25 columns, the same 25 that end the column list from `adresa_cislo_domu`
    // on, so a new one needs an entry in both places. Keep a reader's limit equal to the column's
    // width, as with `vystavil_icpe`, 40 in both: the session runs with an empty `sql_mode`, under
    // which the server cuts a longer text with a mere warning. IF NOT EXISTS lets a later import
    // run the statement again. The server commits an ALTER TABLE at once, so it runs before the
    // load's transaction, and the added columns stay even when the rows are rolled back.
    mappings.push_back({
        .file = "Neschopenky.xml",
        .table = "neschopenky",
        .schema = {"ALTER TABLE `neschopenky` ADD COLUMN IF NOT EXISTS `adresa_cislo_domu` VARCHAR(30) NULL, ADD "
                   "COLUMN IF NOT EXISTS `zamestnani_cislo_domu` VARCHAR(30) NULL, ADD COLUMN IF NOT EXISTS "
                   "`zamestnani_dodatek` VARCHAR(100) NULL, ADD COLUMN IF NOT EXISTS `vystavil_icpe` VARCHAR(40) NULL, "
                   "ADD COLUMN IF NOT EXISTS `vystavil_jmeno` VARCHAR(150) NULL, ADD COLUMN IF NOT EXISTS `uraz_popis` "
                   "TEXT NULL, ADD COLUMN IF NOT EXISTS `zmena_mp` VARCHAR(20) NULL, ADD COLUMN IF NOT EXISTS "
                   "`zmena_mp_od` DATE NULL, ADD COLUMN IF NOT EXISTS `zmena_mp_do` DATE NULL, ADD COLUMN IF NOT EXISTS "
                   "`poruseni_rezimu` VARCHAR(20) NULL, ADD COLUMN IF NOT EXISTS `poruseni_rezimu_poznamka` TEXT NULL, "
                   "ADD COLUMN IF NOT EXISTS `prevzeti_do_pece` VARCHAR(20) NULL, ADD COLUMN IF NOT EXISTS "
                   "`prevzeti_do_pece_dne` DATE NULL, ADD COLUMN IF NOT EXISTS `prevzeti_predal` VARCHAR(150) NULL, ADD "
                   "COLUMN IF NOT EXISTS `prevzeti_predal_icpe` VARCHAR(40) NULL, ADD COLUMN IF NOT EXISTS "
                   "`predani_do_pece` VARCHAR(20) NULL, ADD COLUMN IF NOT EXISTS `predani_do_pece_dne` DATE NULL, ADD "
                   "COLUMN IF NOT EXISTS `zmena_vychazek` VARCHAR(20) NULL, ADD COLUMN IF NOT EXISTS "
                   "`zmena_vychazek_povoleni` VARCHAR(100) NULL, ADD COLUMN IF NOT EXISTS `zmena_vychazek_zruseni` "
                   "VARCHAR(100) NULL, ADD COLUMN IF NOT EXISTS `zmena_hospitalizace` VARCHAR(20) NULL, ADD COLUMN IF "
                   "NOT EXISTS `zmena_hospitalizace_zacatek` DATE NULL, ADD COLUMN IF NOT EXISTS "
                   "`zmena_hospitalizace_konec` DATE NULL, ADD COLUMN IF NOT EXISTS `xxxt01` VARCHAR(100) NULL, ADD "
                   "COLUMN IF NOT EXISTS `xxxt03` VARCHAR(100) NULL"},
        .columns = {{"legacy_id", legacy_id("Id")},
                    {"pacient_id", reference("pacienti", "Id pacienta")},
                    {"pracoviste_id", integer("Pracoviště", "1")},
                    {"cislo_pn", text_else("Číslo PN", "", 30)},
                    {"typ_pn", text_else("Typ", "standard", 30)},
                    {"datum_vystaveni", date("Datum vystavení")},
                    {"neschopnost_od", date("Neschopnost Od")},
                    {"neschopnost_do", date("Neschopnost Do")},
                    {"datum_ukonceni_rozhodnuti", date("Datum ukončení")},
                    {"datum_potvrzeni_trvani", date("Datum potvrzení")},
                    {"datum_trvani_ke_dni", date("Datum trvání ke dni")},
                    {"datum_kontroly", date("XXXD01")},
                    {"poznamka_ke_kontrole", text("XXXT04")},
                    {"diagnoza_vstupni", text_else("Dg", "", 10)},
                    {"diagnoza_konecna", text("Dg konečná", 10)},
                    {"zmena_dg", text("Změna dg", 10)},
                    {"zmena_dg_od", date("Změna dg od")},
                    {"kod_ssz", text("KodSSZ", 10)},
                    {"spravce_pojisteni", text("SpravcePojisteni", 20)},
                    {"druh_nemoci", text_else("Druh nemoci", "Nemoc", 20)},
                    {"pracovni_uraz", flag("Pracovní úraz")},
                    {"uraz_jinou_osobou", flag("Úraz jinou osobou")},
                    {"alkohol", flag("Alkohol")},
                    {"zapocet_podpurci_doby", flag("Zápočet")},
                    {"adresa_ulice", text("Adresa Ulice", 150)},
                    {"adresa_cp", text("Adresa Číslo popisné", 20)},
                    {"adresa_co", text("Adresa Číslo orientační", 20)},
                    {"adresa_obec", text("Adresa Obec", 100)},
                    {"adresa_psc", text("Adresa PSČ", 10)},
                    {"adresa_kod_statu", text_else("Adresa Kód státu", "CZ", 10)},
                    {"adresa_dodatek", text("Adresa Dodatek", 100)},
                    {"telefon_pacienta", text("Telefon", 50)},
                    {"email_pacienta", text("XXXT02", 150)},
                    {"vychazky_od", date("Vycházky od")},
                    {"vychazky_do", date("Vycházky do")},
                    {"dopoledne_od", time("Dopoledne od")},
                    {"dopoledne_do", time("Dopoledne do")},
                    {"odpoledne_od", time("Odpoledne od")},
                    {"odpoledne_do", time("Odpoledne do")},
                    {"vychazky_individualni", flag("Změna vycházek individuální")},
                    {"zamestnani_id", integer("Zaměstnání ID")},
                    {"zamestnani_nazev", text("Zaměstnání Název", 150)},
                    {"zamestnani_vs", text("Zaměstnání Variabilní symbol", 30)},
                    {"zamestnani_profese", text("Zaměstnání Profese", 150)},
                    {"zamestnani_ulice", text("Zaměstnání Ulice", 150)},
                    {"zamestnani_cp", text("Zaměstnání Číslo popisné", 20)},
                    {"zamestnani_co", text("Zaměstnání Číslo orientační", 20)},
                    {"zamestnani_obec", text("Zaměstnání Obec", 100)},
                    {"zamestnani_psc", text("Zaměstnání PSČ", 10)},
                    {"zamestnani_kod_statu", text_else("Zaměstnání Kód státu", "CZ", 10)},
                    {"odeslana_cssz", flag("Odeslaná")},
                    {"ukoncena_stav", flag("Ukončená")},
                    {"komunikacni_log", text("Log")},
                    {"poznamky", text("Poznámky")},
                    {"adresa_cislo_domu", text("Adresa Číslo domu", 30)},
                    {"zamestnani_cislo_domu", text("Zaměstnání Číslo domu", 30)},
                    {"zamestnani_dodatek", text("Zaměstnání Dodatek", 100)},
                    {"vystavil_icpe", text("Vystavil IČPE", 40)},
                    {"vystavil_jmeno", text("Vystavil Jméno", 150)},
                    {"uraz_popis", text("Úraz")},
                    {"zmena_mp", text("Změna MP", 20)},
                    {"zmena_mp_od", date("Změna MP od")},
                    {"zmena_mp_do", date("Změna MP do")},
                    {"poruseni_rezimu", text("Porušení režimu", 20)},
                    {"poruseni_rezimu_poznamka", text("Porušení režimu poznámka")},
                    {"prevzeti_do_pece", text("Převzetí do péče", 20)},
                    {"prevzeti_do_pece_dne", date("Převzetí do péče dne")},
                    {"prevzeti_predal", text("Převzetí do péče předal", 150)},
                    {"prevzeti_predal_icpe", text("Převzetí do péče předal Ičpe", 40)},
                    {"predani_do_pece", text("Předání do péče", 20)},
                    {"predani_do_pece_dne", date("Předání do péče dne")},
                    {"zmena_vychazek", text("Změna vycházek", 20)},
                    {"zmena_vychazek_povoleni", text("Změna vycházek povolení", 100)},
                    {"zmena_vychazek_zruseni", text("Změna vycházek zrušení", 100)},
                    {"zmena_hospitalizace", text("Změna hospitalizace", 20)},
                    {"zmena_hospitalizace_zacatek", date("Změna hospitalizace začátek")},
                    {"zmena_hospitalizace_konec", date("Změna hospitalizace konec")},
                    {"xxxt01", text("XXXT01", 100)},
                    {"xxxt03", text("XXXT03", 100)}},
        .made =
            [](const ExportRow& row, ImportContext& context) {
                // Takes the code as the export has it, not the value limited to 10 that goes into
                // `diagnoza_vstupni`. An empty field is passed on too; there is no test for it
                // here. The context lives for one load, so codes gathered here join those that
                // other mappings of the same load add, and a new import starts without them.
                context.diagnoses.add(row.get("Dg"));
                // The closing diagnosis may differ from the one at the start, so it is added
                // separately. A sick leave with `J06` at the start and `J20` at the end hands over
                // both codes; one whose two fields agree hands over the same code twice.
                context.diagnoses.add(row.get("Dg konečná"));
            },
    });
    return mappings;
}

}  // namespace talvoran::legacy_import
