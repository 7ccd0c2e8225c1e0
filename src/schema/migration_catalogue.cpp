/*
 * Holds the ordered list of schema migrations and finds the SQL text that belongs to each. A row
 * carries a number, a code and a Czech description; the code with ".sql" added is the key under
 * which the script is looked up among the files embedded in the program. The runner in schema.cpp
 * walks the list, runs the scripts it needs and journals each row after its script, while the
 * table listings there read the same scripts without a database. Everything here is constant data,
 * so no call has to come before another.
 */
#include "schema/migration_catalogue.h"

#include <fmt/core.h>

#include <stdexcept>

#include "core/embedded_file.h"

namespace talvoran {

// Stands outside the unnamed namespace to keep external linkage: inside, it would name another
// function, private to this file, and the call below would find no definition. An element's path
// is compared with a script's file name, and its content is handed out as the script.
std::span<const EmbeddedFile> migration_scripts();

namespace {

// Versions 23 and 24 were never released.
constexpr SchemaMigration catalogue[] = {
    {1, "001_talvoranais_schema", "Základní schéma ambulantního informačního systému TalvoranAIS"},
    {2, "002_schema_updates_v010", "Rozšíření diagnóz návštěv, stálých Dg, krevních skupin a sledování verze DB"},
    {3, "003_separate_ambuleky", "Samostatný číselník VZP Ambulantní léky (cis_vzp_ambuleky v CP1250)"},
    {4, "004_sukl_erecept_workflow", "Životní cyklus eReceptů/ePoukazů SÚKL CÚER (stavy, zrušení, výdej, certifikáty)"},
    {5, "005_patient_list_note_xxxt08", "Samostatná poznámka v seznamu pacientů (poznamka_seznam z FileMaker XXXT08)"},
    {6, "006_parametry_key_value",
     "Převedení tabulky parametry na strukturu Klíč–Hodnota (klic, hodnota, datovy_typ, popis)"},
    {7, "007_uzivatele_vychozi_typ_karty",
     "Výchozí typ ambulantní karty uživatele (vychozi_typ_karty z FileMaker Uzivatele.Karta)"},
    {8, "008_pacient_diagnozy_zjednoduseni",
     "Zjednodušení stálých diagnóz pacienta (bez datum_od/datum_do, označení hlavní stálé Dg hvězdičkou)"},
    {9, "009_cis_uzis_stav", "Externí číselník ÚZIS Rodinný stav (cis_uzis_stav z DASTA Stav.xml)"},
    {10, "010_prakticky_lekar_text", "Víceřádkové pole Jméno a adresa praktického lékaře (prakticky_lekar_jmeno TEXT)"},
    {11, "011_drop_pacienti_hlavni_diagnoza",
     "Odstranění reliktního sloupce pacienti.hlavni_diagnoza (stálé Dg jsou v pacient_diagnozy)"},
    {12, "012_pacienti_pole_1_6_a_parametry",
     "Uživatelská pole Pole 1..6 v tabulce pacienti a jejich názvy v tabulce parametry"},
    {13, "013_cis_obce_a_kraj_okres",
     "Číselník obcí ÚZIS (cis_obce z Obec.xml) a číselník krajů a okresů ÚZIS (cis_kraj_okres z KrajOkres.xml)"},
    {14, "014_naplneni_pacienti_pole_1_6",
     "Naplnění hodnot Pole 1..6 v tabulce pacienti z Pacienti.xml a názvů polí z Parametry.xml"},
    {15, "015_porody_potraty_text", "Víceřádková pole Porody a Potraty v tabulce pacienti (změna typu na TEXT)"},
    {16, "016_seznam_gravidit", "Tabulka seznam_gravidit (SeznamGravidit.xml) s cizím klíčem na pacienti"},
    {17, "017_navstevy_seznam_gravidit",
     "Vazba navstevy.seznam_gravidit_id na seznam_gravidit a sloupce pro těhotenské návštěvy (Typ = G)"},
    {18, "018_pacienti_dalsi_anamnezy",
     "Doplnění polí vz_ambulantni, vd_ambulantni, pzn_ambulantni, sex_ambulantni a hospitalizace_ambulantni do "
     "tabulky pacienti"},
    {19, "019_parametry_nazvy_poli_navstevy",
     "Doplnění parametrů nazev_pole_1_navstevy až nazev_pole_4_navstevy z Parametry.xml do tabulky parametry"},
    {20, "020_cis_platna_icp", "Číselník platných IČP VZP ČR (cis_platna_icp z Platna_icp.xml a PLP.<verze> v CP1250)"},
    {21, "021_pacienti_stomatolog_pole",
     "Doplnění polí hygiena_dutiny_ustni a orthoanomalie do tabulky pacienti (z Pacienti.xml)"},
    {22, "022_pacienti_dp_od_do",
     "Doplnění polí dp_od a dp_do (Domácí péče od / do) do tabulky pacienti (z Pacienti.xml)"},
    {25, "025_fix_uzivatele_ssl_certificates",
     "Oprava klientských SSL a podpisových PKCS#12 certifikátů v tabulce uzivatele pro eRecept a ÚZIS ISIN"},
    {26, "026_stom_znacky_a_zubni_kriz",
     "Vlastní číselník stomatologických značek (stom_znacky) a tabulka zubni_kriz s cizím klíčem na pacienti"},
    {27, "027_predpripravene_texty", "Vlastní číselník předpřipravených textů (texty) z Texty.xml / Text.xml"},
    {28, "028_kalendar_doplneni", "Vyčištění prázdných záznamů v kalendar_udalosti a dopárování pacient_id podle RČ"},
    {29, "029_cesty_a_pojistovny_doprava",
     "Rozšíření číselníku pojišťoven o body_od (Bodů za dopravu) a parametry dopravy pro dávku 36"},
    {30, "030_pristroje",
     "Vlastní číselník Přístroje (pristroje z Pristroje.xml) pro spouštění ovládacích programů z karty pacienta"},
    {31, "031_pacienti_diabet",
     "Doplňkové údaje diabetologické karty pacienta přímo v tabulce pacienti (z Diabet.xml)"},
    {32, "032_soubory_vykonu",
     "Vlastní číselník Soubory výkonů a ZULP (soubory_vykonu a soubory_vykonu_polozky ze Soubory_vykonu.xml a "
     "Soubory_vykonu_polozky.xml)"},
    {33, "033_jednodenni_pece",
     "Vlastní číselník Jednodenní péče (jednodenni_pece z Jednodenni_pece.xml) a smluvní cena výkonů v Kč"},
    {34, "034_cis_doprava_vzp_full",
     "Kompletní struktura externího číselníku VZP DOPRAVA (cis_doprava) a desetinný počet bodů za km pro dávku 36"},
    {35, "035_uzivatele_vyber_pro_davky",
     "Uložené volby uživatele pro hromadnou tvorbu dávek KDAVKA v tabulce uzivatele (z Uzivatele.xml)"},
    {36, "036_verze_dr_vzp",
     "Verze datového rozhraní VZP ČR (verze_dr_vzp v parametrech a verze_dr v tabulce davky pro větu D)"},
    {37, "037_pacienti_parodont_onkologie",
     "Doplnění polí parodontopatie a onkologie do tabulky pacienti pro stomatologickou kartu (z Pacienti.xml)"},
    {38, "038_adresy_posouzeni_zs",
     "Vlastní číselník Adresy pro posouzení zdravotního stavu (adresy_posouzeni_zs z Adresy_posouzeni_zs.xml)"},
    {39, "039_pacienti_cil_dp_os_plan",
     "Doplnění polí cil_dp a osetrovatelsky_plan do tabulky pacienti pro kartu Domácí péče (z Pacienti.xml)"},
    {40, "040_doplneni_vsech_poli_z_filemakeru",
     "Kompletní doplnění zbývajících tabulek (icz) a polí z FileMaker exportu (posouzení ZS, LPZ, neschopenky, "
     "pracoviště, uživatelé, výkony, ZULP, cesty, recepty, faktury, číselníky)"},
    {41, "041_pokladni_doklady",
     "Evidence příjmových pokladních dokladů (Paragonů) s více položkami, historií a připravenými poli pro EET "
     "(FIK, BKP, PKP)"},
    {42, "042_fix_imported_poukaz_o_to_b",
     "Převod ortopedických poukazů naimportovaných z Talvoran 3 (Poukaz-O v XXXT01) na Poukaz-B (běžný poukaz na "
     "léčebnou a ortopedickou pomůcku)"},
    {43, "043_npez_posudky_zadanky",
     "Evidence Elektronických lékařských posudků (ELP – Řidičské průkazy, Zbrojní oprávnění) a eŽádanek v NPEZ "
     "(eZdraví)"},
    {44, "044_sifrovana_hesla_sluzeb",
     "Širší sloupce zašifrovaných hesel služeb (eRecept, EET), aby se vešlo zašifrované heslo v plné délce"},
    {45, "045_tabulky_a_sloupce_prvniho_pouziti",
     "Tabulky a sloupce, které dosud přidávala údržba nebo příkaz při prvním použití (šifrovací klíč, stav dat, "
     "počty záznamů pacientů, razítka číselníků, HTML textů a karty, EET pracovišť, plátce dokladu, neschopenky, "
     "laboratoř)"},
    {46, "046_indexy_prvniho_pouziti",
     "Indexy, které dosud přidávala údržba při každém spuštění (data výkonů, receptů, dávek, faktur a pokladních "
     "dokladů)"},
    {47, "047_index_jmen_pacientu",
     "Index seznamu pacientů podle jména, který dosud přidávala údržba při každém spojení"},
};

}  // namespace

// A new migration goes at the end with a higher number, since create_schema stops at the first
// version above the one it was asked for and would miss a lower one placed after it.
// newest_schema_version has to rise with it: with rows up to 49 and the constant still 47,
// starting_version would clamp a journaled 49 to 48, and migration 49 would run again at every
// start. Codes must differ, because the journal's code column is unique and REPLACE would delete
// the earlier migration's row.
std::span<const SchemaMigration> schema_migrations() {
    // The array has static storage, so callers may keep the span and the texts in its rows for the
    // whole run. Rows 6 and 45 are also picked out by number in schema.cpp, so they can't be
    // renumbered here alone. The journal's columns take 80 characters of code and 255 of
    // description.
    return catalogue;
}

// An unknown code throws instead of giving an empty text, which could pass for a script with
// nothing to do and be journaled as applied. run_migration_script catches only DbError, so this
// logic_error goes through it before record_migration is reached, and the version stays out of the
// journal.
std::string_view migration_script(std::string_view code) {
    // The code comes without its extension: 009_cis_uzis_stav gives 009_cis_uzis_stav.sql, while a
    // code that already ended in .sql would get a second one and match nothing.
    const std::string name = fmt::format("{}.sql", code);
    for (const EmbeddedFile& file : migration_scripts()) {
        // The whole path must be equal, letter case included and with no folder in front; the
        // first match wins.
        if (file.path == name) return file.content;
    }
    throw std::logic_error(fmt::format("the migration script {} is not built into the program", name));
}

}  // namespace talvoran
