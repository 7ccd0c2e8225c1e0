/*
 * Brings the sick-note and laboratory tables up to the columns the program uses, then repairs
 * empty reasons and fills two codebooks. The constant tables hold the column definitions and
 * office names from which the SQL is put together. Columns come first, because the repair writes
 * one of them. Each statement can be repeated without changing what an earlier run left.
 */
#include "schema/sick_leave_columns.h"

#include <fmt/core.h>

#include <string>
#include <utility>

#include "db/column_shape.h"

namespace talvoran {
namespace {

// Every NOT NULL column here has a default, which gives the rows already in the table a value when
// the column is added.
constexpr std::pair<std::string_view, std::string_view> sick_leave_columns[] = {
    {"identifikator_typ", "VARCHAR(30) NOT NULL DEFAULT 'Rodné číslo'"},
    {"duvod_osetrovani", "VARCHAR(40) NULL"},
    {"zamestnani_dodatek", "VARCHAR(100) NULL"},
    {"zmena_mp", "BOOLEAN NOT NULL DEFAULT FALSE"},
    {"zmena_mp_od", "DATE NULL"},
    {"zmena_mp_do", "DATE NULL"},
    {"poruseni_rezimu", "BOOLEAN NOT NULL DEFAULT FALSE"},
    {"poruseni_rezimu_poznamka", "VARCHAR(255) NULL"},
    {"prevzeti_do_pece", "BOOLEAN NOT NULL DEFAULT FALSE"},
    {"prevzeti_do_pece_dne", "DATE NULL"},
    {"prevzeti_do_pece_predal", "VARCHAR(150) NULL"},
    {"prevzeti_do_pece_predal_icpe", "VARCHAR(40) NULL"},
    {"predani_do_pece", "BOOLEAN NOT NULL DEFAULT FALSE"},
    {"predani_do_pece_dne", "DATE NULL"},
    {"zmena_vychazek", "VARCHAR(30) NULL"},
    {"zmena_hospitalizace", "BOOLEAN NOT NULL DEFAULT FALSE"},
    {"zmena_hospitalizace_zacatek", "DATE NULL"},
    {"zmena_hospitalizace_konec", "DATE NULL"},
    {"vystavil_icpe", "VARCHAR(40) NULL"},
    {"vystavil_jmeno", "VARCHAR(150) NULL"},
};

constexpr std::pair<std::string_view, std::string_view> laboratory_columns[] = {
    {"dasta_verze", "VARCHAR(20) NULL"},     {"soubor_nazev", "VARCHAR(255) NULL"}, {"rodne_cislo", "VARCHAR(20) NULL"},
    {"jmeno_pacienta", "VARCHAR(150) NULL"}, {"odesilatel", "VARCHAR(255) NULL"},   {"preneseno", "VARCHAR(100) NULL"},
};

// Cuts to 40 characters because duvod_osetrovani is VARCHAR(40). An illness text of 60 characters
// keeps its first 40; an empty or NULL one becomes 'Onemocnění'. Reasons already filled in are not
// touched, so a second run finds nothing to do.
constexpr std::string_view reasons_repair =
    "UPDATE `neschopenky` SET `duvod_osetrovani` = LEFT(COALESCE(NULLIF(`druh_nemoci`, ''), 'Onemocnění'), 40) "
    "WHERE `typ_pn` = 'N' AND (`duvod_osetrovani` IS NULL OR `duvod_osetrovani` = '')";

constexpr std::string_view insurance_administrators =
    "INSERT IGNORE INTO `cis_spravci_pojisteni` (`kod`, `popis`) VALUES "
    "('101', 'Česká správa sociálního zabezpečení (ČSSZ)'), ('102', 'Ministerstvo vnitra ČR'), "
    "('103', 'Ministerstvo obrany ČR'), ('104', 'Vězeňská služba ČR'), "
    "('105', 'Úřad pro zahraniční styky a informace'), ('106', 'Bezpečnostní informační služba'), "
    "('107', 'Ministerstvo spravedlnosti ČR')";

// Names go between SQL quotes as they stand, so one with an apostrophe would have to be written
// with it doubled.
constexpr std::pair<std::string_view, std::string_view> district_offices[] = {
    {"201", "Benešov"},
    {"202", "Beroun"},
    {"203", "Kladno"},
    {"204", "Kolín"},
    {"205", "Kutná Hora"},
    {"206", "Mělník"},
    {"207", "Mladá Boleslav"},
    {"208", "Nymburk"},
    {"211", "Příbram"},
    {"212", "Rakovník"},
    {"301", "České Budějovice"},
    {"302", "Český Krumlov"},
    {"303", "Jindřichův Hradec"},
    {"304", "Pelhřimov"},
    {"305", "Písek"},
    {"306", "Prachatice"},
    {"307", "Strakonice"},
    {"308", "Tábor"},
    {"401", "Domažlice"},
    {"402", "Cheb"},
    {"403", "Karlovy Vary"},
    {"404", "Klatovy"},
    {"405", "Plzeň-město"},
    {"406", "Plzeň-jih"},
    {"407", "Plzeň-sever"},
    {"408", "Rokycany"},
    {"409", "Sokolov"},
    {"410", "Tachov"},
    {"501", "Česká Lípa"},
    {"502", "Děčín"},
    {"503", "Chomutov"},
    {"504", "Jablonec nad Nisou"},
    {"505", "Liberec"},
    {"506", "Litoměřice"},
    {"507", "Louny"},
    {"508", "Most"},
    {"509", "Teplice"},
    {"510", "Ústí nad Labem"},
    {"601", "Havlíčkův Brod"},
    {"602", "Hradec Králové"},
    {"603", "Chrudim"},
    {"604", "Jičín"},
    {"605", "Náchod"},
    {"606", "Pardubice"},
    {"607", "Rychnov nad Kněžnou"},
    {"608", "Semily"},
    {"609", "Svitavy"},
    {"610", "Trutnov"},
    {"611", "Ústí nad Orlicí"},
    {"660", "Jihlava"},
    {"701", "Blansko"},
    {"703", "Brno-venkov"},
    {"704", "Břeclav"},
    {"705", "Zlín"},
    {"706", "Hodonín"},
    {"707", "Jihlava"},
    {"708", "Kroměříž"},
    {"709", "Prostějov"},
    {"710", "Třebíč"},
    {"711", "Uherské Hradiště"},
    {"712", "Vyškov"},
    {"713", "Znojmo"},
    {"714", "Žďár nad Sázavou"},
    {"801", "Bruntál"},
    {"802", "Frýdek-Místek"},
    {"803", "Karviná"},
    {"804", "Nový Jičín"},
    {"805", "Olomouc"},
    {"806", "Opava"},
    {"807", "Ostrava"},
    {"808", "Přerov"},
    {"809", "Šumperk"},
    {"810", "Vsetín"},
    {"811", "Jeseník"},
};

// Prague and Brno are written out because their names don't follow the district pattern; they also
// open the VALUES list, so each district can start with a comma.
std::string social_security_offices() {
    std::string sql =
        "INSERT IGNORE INTO `cis_kody_ssz` (`kod`, `nazev`, `popis`) VALUES "
        "('118', 'PSSZ Praha', 'Pražská správa sociálního zabezpečení'), "
        "('702', 'MSSZ Brno', 'Městská správa sociálního zabezpečení Brno')";
    for (const auto& [code, district] : district_offices) {
        // {"201", "Benešov"} adds ('201', 'OSSZ Benešov', 'Okresní správa sociálního zabezpečení
        // Benešov').
        sql += fmt::format(", ('{0}', 'OSSZ {1}', 'Okresní správa sociálního zabezpečení {1}')", code, district);
    }
    return sql;
}

}  // namespace

void ensure_sick_leave_columns(const Db& db) {
    db.run_once("sick leave columns", [&] {
        // A column that exists keeps its definition, also where the predecessor's import gave it another type.
        for (const auto& [column, definition] : sick_leave_columns) {
            // One statement for each column, so that a failure costs only that column.
            db.try_execute(
                fmt::format("ALTER TABLE `neschopenky` ADD COLUMN IF NOT EXISTS `{}` {}", column, definition));
        }
        // ADD COLUMN IF NOT EXISTS can't widen a column that is already there, so legacy_id goes
        // another way. Its width stands in two arguments, which must change together.
        modify_column_unless_so(db, "laborator_vysledky", "legacy_id", "varchar(190)", true, "VARCHAR(190) NULL");
        for (const auto& [column, definition] : laboratory_columns) {
            db.try_execute(
                fmt::format("ALTER TABLE `laborator_vysledky` ADD COLUMN IF NOT EXISTS `{}` {}", column, definition));
        }
    });
    // Outside the block above, as the codebooks have a run_once name of their own and can also be
    // asked for alone.
    ensure_sick_leave_codebooks(db);
}

void ensure_sick_leave_codebooks(const Db& db) {
    db.run_once("sick leave codebooks", [&] {
        // The texts carry no closing semicolon; the format string below puts in the separators.
        // The repair goes first, yet neither codebook depends on it.
        const std::string steps[] = {std::string(reasons_repair), std::string(insurance_administrators),
                                     social_security_offices()};
        // In one packet, a round trip for the three; where one fails, which stops those after it, each goes alone.
        if (db.try_execute(fmt::format("{}; {}; {}", steps[0], steps[1], steps[2]))) return;
        // Steps that succeeded in the packet run again here. If the second failed, the repair
        // finds no empty reason left, and the offices still get their turn.
        for (const std::string& step : steps) db.try_execute(step);
    });
}

}  // namespace talvoran
