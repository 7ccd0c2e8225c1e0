/*
 * Brings a connected database to the state the rest of the program expects, by SQL that can be run
 * again on the same data. The full run goes through tables, default rows, the administrator,
 * codebooks, repairs of older values and workplace links, in an order where later statements build
 * on rows made earlier. Each step's failure is contained by `try_execute` or `failure_of`, so the
 * next one still runs; the demo seeding alone is called bare. The short run only makes sure of a
 * first workplace and an account, then shares the password step with the full one.
 */
#include "schema/upkeep.h"

#include <optional>

#include "core/dates.h"
#include "crypto/passwords.h"
#include "db/column_shape.h"
#include "platform/installation_settings.h"
#include "schema/marital_states.h"
#include "schema/migration_catalogue.h"
#include "schema/sick_leave_columns.h"
#include "schema/sql_script.h"

namespace talvoran {
namespace {

// Starts at the column list, without a verb or table, because the full run puts it behind both
// `INSERT IGNORE` and `REPLACE`. The columns must stay in step with the `CREATE TABLE` there.
constexpr std::string_view blood_groups =
    "(`kod`, `nazev`, `poradi`) VALUES "
    "('0 Rh+', 'Skupina 0, Rh pozitivní (0+)', 1), ('0 Rh-', 'Skupina 0, Rh negativní (0-)', 2), "
    "('A Rh+', 'Skupina A, Rh pozitivní (A+)', 3), ('A Rh-', 'Skupina A, Rh negativní (A-)', 4), "
    "('B Rh+', 'Skupina B, Rh pozitivní (B+)', 5), ('B Rh-', 'Skupina B, Rh negativní (B-)', 6), "
    "('AB Rh+', 'Skupina AB, Rh pozitivní (AB+)', 7), ('AB Rh-', 'Skupina AB, Rh negativní (AB-)', 8)";

constexpr std::string_view insurers =
    "INSERT IGNORE INTO `pojistovny` (`kod`, `nazev`, `adresa_nazev`, `adresa_ulice`, `adresa_psc`, `adresa_mesto`, "
    "`icz_smluvni`, `hodnota_bodu`, `hodnota_bodu_ns`, `kapitacni_poplatek`, `web`) VALUES "
    "('111', 'VZP ČR', 'Všeobecná zdravotní pojišťovna ČR', 'Orlická 2020/4', '13000', 'Praha 3', "
    "'00000000', 1.1200, 1.1200, 62.00, ''), "
    "('201', 'VoZP ČR', 'Vojenská zdravotní pojišťovna ČR', 'Drahobejlova 1404/4', '19003', 'Praha 9', "
    "'00000000', 1.1200, 1.1200, 62.00, ''), "
    "('205', 'ČPZP', 'Česká průmyslová zdravotní pojišťovna', 'Jeremenkova 161/11', '70300', 'Ostrava-Vítkovice', "
    "'00000000', 1.1200, 1.1200, 62.00, ''), "
    "('207', 'OZP', 'Oborová zdravotní pojišťovna zam. bank, poj. a stav.', 'Roškotova 1225/1', '14021', 'Praha 4', "
    "'00000000', 1.1200, 1.1200, 62.00, ''), "
    "('209', 'ZPŠ', 'Zaměstnanecká pojišťovna Škoda', 'Husova 302', '29301', 'Mladá Boleslav', "
    "'00000000', 1.1200, 1.1200, 62.00, ''), "
    "('211', 'ZPMV ČR', 'Zdravotní pojišťovna ministerstva vnitra ČR', 'Vinohradská 2577/178', '13000', 'Praha 3', "
    "'00000000', 1.1200, 1.1200, 62.00, ''), "
    "('213', 'RBP', 'RBP, zdravotní pojišťovna', 'Michálkovická 967/108', '71000', 'Ostrava-Slezská Ostrava', "
    "'00000000', 1.1200, 1.1200, 62.00, '')";

// The fixed id 1 matters: the administrator's account is inserted with workplace 1, and diagnoses
// without a workplace are counted to it.
constexpr std::string_view first_workplace =
    "INSERT IGNORE INTO `pracoviste` (`id`, `icz`, `icp`, `pcz`, `odbornost_kod`, `odbornost_preskripce`, `nazev`, "
    "`jmenovka_pracoviste`, `typ_pracoviste`) VALUES "
    "(1, '00000000', '00000001', '000', '001', '001', 'Ambulance praktického lékaře', 'Ambulance', 'Ambulance')";

// At every start, one statement each: a practice without any workplace, or without any account.
constexpr std::string_view first_workplace_if_none =
    "INSERT IGNORE INTO `pracoviste` (`id`, `icz`, `icp`, `pcz`, `odbornost_kod`, `odbornost_preskripce`, `nazev`, "
    "`jmenovka_pracoviste`, `typ_pracoviste`) SELECT 1, '00000000', '00000001', '000', '001', '001', "
    "'Ambulance praktického lékaře', 'Ambulance', 'Ambulance' FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM `pracoviste`)";

// Test and insert are one statement, so no separate count is needed. The empty hash marks an
// account without a password, which `seed_administrator_password` looks for.
constexpr std::string_view administrator_account_if_none =
    "INSERT IGNORE INTO `uzivatele` (`username`, `password_hash`, `cele_jmeno`, `kategorie_role`, `pracoviste_id`) "
    "SELECT 'talvoran', '', 'Správce systému (výchozí účet)', 'Správce', 1 FROM DUAL "
    "WHERE NOT EXISTS (SELECT 1 FROM `uzivatele`)";

// The same text stands as a literal in both account inserts. Change all three together, or the
// full run will rename the account that it has just inserted.
constexpr std::string_view administrator_name = "Správce systému (výchozí účet)";

constexpr std::string_view administrator_account =
    "INSERT IGNORE INTO `uzivatele` (`username`, `password_hash`, `cele_jmeno`, `kategorie_role`, `pracoviste_id`) "
    "VALUES ('talvoran', '', 'Správce systému (výchozí účet)', 'Správce', 1)";

/// Marital states come from the register's public file, the rest from the practice's codebook server.
constexpr std::string_view codebook_versions =
    "INSERT IGNORE INTO `cis_verze` (`ciselnik_kod`, `verze`, `datum_platnosti`, `zdroj_url`) "
    "SELECT `kod`, 'Neaktualizováno', NULL, ? FROM (SELECT 'jdg4' AS `kod` UNION ALL SELECT 'vykony' "
    "UNION ALL SELECT 'sukllp' UNION ALL SELECT 'leky' UNION ALL SELECT 'pzt' UNION ALL SELECT 'ivlp' "
    "UNION ALL SELECT 'stomag' UNION ALL SELECT 'odborn' UNION ALL SELECT 'omeodb' UNION ALL SELECT 'ciselpob' "
    "UNION ALL SELECT 'uhrady' UNION ALL SELECT 'doprava' UNION ALL SELECT 'vekind' UNION ALL SELECT 'vykfrom' "
    "UNION ALL SELECT 'plp') AS `kody` "
    "UNION ALL SELECT 'stav', 'ÚZIS DS4', ?, CONCAT(?, '/dasta/nclp_data/ds_UZIS/Stav.xml')";

// The two public sites that older installations loaded codebooks from.
constexpr std::string_view repoint_codebook_sources =
    "UPDATE `cis_verze` SET `zdroj_url` = ? WHERE `zdroj_url` IS NULL OR `zdroj_url` = '' "
    "OR `zdroj_url` REGEXP '^https?://([a-z0-9-]+[.])*(vzp|sukl)[.]cz(/|$)'";

// REGEXP_SUBSTR, since strict mode refuses a CAST of '10 dní' in an UPDATE.
constexpr std::string_view normalise_prescription_validity =
    "UPDATE `recepty` SET `platnost_dnu` = CASE "
    "WHEN LOWER(`platnost_dnu`) LIKE '%rok%' THEN '365' "
    "WHEN REGEXP_SUBSTR(TRIM(`platnost_dnu`), '^[0-9]+') REGEXP '[1-9]' "
    "THEN TRIM(LEADING '0' FROM REGEXP_SUBSTR(TRIM(`platnost_dnu`), '^[0-9]+')) "
    "WHEN `typ_dokladu` LIKE 'Poukaz%' THEN '30' ELSE '14' END "
    "WHERE `platnost_dnu` IS NULL OR TRIM(`platnost_dnu`) = '' OR `platnost_dnu` NOT REGEXP '^[0-9]+$'";

// The type is whatever follows the last dot, in capitals and cut to 50 characters: 'zprava.2.pdf'
// gives 'PDF'. Paths without a dot are left out, since SUBSTRING_INDEX would return the whole path
// for them.
constexpr std::string_view fill_document_types =
    "UPDATE `dokumenty` SET `typ_dokumentu` = LEFT(UPPER(SUBSTRING_INDEX(`cesta_k_souboru`, '.', -1)), 50) "
    "WHERE (`typ_dokumentu` IS NULL OR `typ_dokumentu` = '') AND `cesta_k_souboru` LIKE '%.%'";

// DISTINCT folds a diagnosis that many patients share into one row per workplace. The LEFT JOIN
// keeps codes that the codebook lacks; their name is then NULL.
constexpr std::string_view seed_workplace_diagnoses =
    "INSERT IGNORE INTO `pracoviste_diagnozy` (`pracoviste_id`, `kod_dg`, `vlastni_nazev`) "
    "SELECT DISTINCT COALESCE(d.`pracoviste_id`, 1), d.`kod_mkn10`, m.`nazev` FROM `pacient_diagnozy` d "
    "LEFT JOIN `cis_mkn10` m ON m.`kod` = d.`kod_mkn10` WHERE d.`kod_mkn10` IS NOT NULL AND d.`kod_mkn10` <> ''";

constexpr std::string_view own_workplaces =
    "INSERT IGNORE INTO `uzivatele_pracoviste` (`uzivatel_id`, `pracoviste_id`, `je_vychozi`) "
    "SELECT `id`, `pracoviste_id`, TRUE FROM `uzivatele` WHERE `pracoviste_id` IS NOT NULL";

// The built-in administrator, one account, works at every workplace. Every administrator by role at every workplace
// would grow with the product of the two, a million rows from a thousand of each in a restored backup; they have
// their own workplace, and one without any logs in at the first.
constexpr std::string_view administrators_workplaces =
    "INSERT IGNORE INTO `uzivatele_pracoviste` (`uzivatel_id`, `pracoviste_id`, `je_vychozi`) "
    "SELECT u.`id`, p.`id`, COALESCE(p.`id` = u.`pracoviste_id`, FALSE) FROM `uzivatele` u CROSS JOIN `pracoviste` p "
    "WHERE LOWER(u.`username`) = 'talvoran'";

/// A count, or nothing when the query failed.
std::optional<std::int64_t> count_of(const Db& db, std::string_view sql) {
    // Stays empty when the query throws. The callers here all read that as 0, so a failed count
    // leads to the same insert or script as an empty table.
    std::optional<std::int64_t> count;
    failure_of([&] { count = db.one<std::int64_t>(sql); });
    return count;
}

/// The initial administrator password of the installation, for an account that has none yet. A stored one stays.
void seed_administrator_password(const Db& db) {
    // Without a configured password nothing is queried or changed, and the account keeps its empty
    // hash.
    const auto password = installation::initial_admin_password();
    if (!password) return;
    failure_of([&] {
        constexpr std::string_view without_password =
            "WHERE LOWER(`username`) = 'talvoran' AND COALESCE(`password_hash`, '') = ''";
        // The hash is slow to make, so only when it will be stored.
        if (!db.exists(fmt::format("SELECT 1 FROM `uzivatele` {}", without_password))) return;
        // Repeats the condition of the check above, so a password stored between the two
        // statements is not overwritten.
        db.execute(fmt::format("UPDATE `uzivatele` SET `password_hash` = ? {}", without_password),
                   hash_user_password(*password));
    });
}

// Goes further than the short run's insert: where five users exist and none is called 'talvoran',
// this adds the account, while `administrator_account_if_none` adds nothing.
void ensure_administrator(const Db& db) {
    const auto named = count_of(db, "SELECT COUNT(*) FROM `uzivatele` WHERE LOWER(`username`) = 'talvoran'");
    const auto all = count_of(db, "SELECT COUNT(*) FROM `uzivatele`");
    if (named.value_or(0) == 0 || all.value_or(0) == 0) db.try_execute(administrator_account);
}

}  // namespace

void run_full_upkeep(const Db& db, const AreaUpkeep& areas) {
    db.try_execute(
        "CREATE TABLE IF NOT EXISTS `cis_krevni_skupiny` (`kod` VARCHAR(10) NOT NULL, "
        "`nazev` VARCHAR(100) NOT NULL DEFAULT '', `poradi` INT NOT NULL DEFAULT 1, PRIMARY KEY (`kod`)) "
        "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci");
    db.try_execute(fmt::format("INSERT IGNORE INTO `cis_krevni_skupiny` {}", blood_groups));
    if (count_of(db, "SELECT COUNT(*) FROM `pojistovny`").value_or(0) == 0) db.try_execute(insurers);
    // The workplace comes before the account that refers to it, and the account before its
    // password, which is set by an UPDATE and needs the row to be there.
    if (count_of(db, "SELECT COUNT(*) FROM `pracoviste`").value_or(0) == 0) db.try_execute(first_workplace);
    ensure_administrator(db);
    seed_administrator_password(db);

    db.try_execute(
        "DELETE FROM `parametry` "
        "WHERE `klic` IN ('email_pro_ossz', 'osetrujici_lekar_ossz_jmeno', 'osetrujici_lekar_ossz_telefon')");
    // IGNORE passes over a row whose key is taken, so these are defaults for missing parameters
    // and not a reset.
    db.try_execute(
        "INSERT IGNORE INTO `parametry` (`klic`, `hodnota`, `datovy_typ`, `popis`) VALUES "
        "('kontrola_diagnozy_pri_opusteni_karty', '1', 'BOOL', 'Kontrolovat při opuštění karty pacienta, zda je "
        "zadána alespoň jedna použitelná diagnóza u poslední návštěvy nebo ve stálých diagnózách (1 = Ano, 0 = Ne)'), "
        "('kontrola_vykonu_pri_opusteni_karty', '1', 'BOOL', 'Kontrolovat při opuštění karty pacienta, zda je u "
        "poslední návštěvy zadán alespoň jeden výkon (1 = Ano, 0 = Ne)'), "
        "('vykony_kontrola_pracoviste', 'VAROVAT', 'VARCHAR', 'Kontrola výkonů povolených na pracovišti: VAROVAT "
        "(upozornění a červené zvýraznění), POUZE_POVOLENE (jen výkony pracoviště), VYP (vypnuto)')");

    db.try_execute(
        "CREATE TABLE IF NOT EXISTS `pracoviste_vykony` (`pracoviste_id` INT UNSIGNED NOT NULL, "
        "`kod_vykonu` VARCHAR(10) NOT NULL, `poznamka` VARCHAR(255) NULL, PRIMARY KEY (`pracoviste_id`, `kod_vykonu`)) "
        "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci");
    // For a table that was there before: `CREATE TABLE IF NOT EXISTS` leaves an existing one as it
    // is, without the newer column.
    db.try_execute("ALTER TABLE `pracoviste_vykony` ADD COLUMN IF NOT EXISTS `poznamka` VARCHAR(255) NULL");
    // The wanted shape is given twice, once to compare with and once as the definition to set.
    // Both must change together.
    modify_column_unless_so(db, "pracoviste_vykony", "kod_vykonu", "varchar(10)", false, "VARCHAR(10) NOT NULL");

    // Only the beginning of the name is compared, so a name with something added after the default
    // text is kept. When either the role or the name differs, both are set.
    db.try_execute(
        "UPDATE `uzivatele` SET `cele_jmeno` = ?, `kategorie_role` = 'Správce' WHERE LOWER(`username`) = 'talvoran' "
        "AND (`kategorie_role` <> 'Správce' OR `cele_jmeno` NOT LIKE CONCAT(?, '%'))",
        administrator_name, administrator_name);
    // Unlike the INSERT IGNORE above, this overwrites: the eight codes get their built-in names
    // and order back on every full run. Rows with other codes are untouched.
    db.try_execute(fmt::format("REPLACE INTO `cis_krevni_skupiny` {}", blood_groups));

    make_marital_state_table(db);
    seed_marital_states(db);
    // The values bind in the order of the placeholders: the source of the practice's codebooks,
    // then the date and the address base of the 'stav' row. Codebooks already listed keep their
    // version.
    db.try_execute(codebook_versions, installation::codebook_url(), local_today().iso(), installation::register_url());
    // Follows the insert because IGNORE leaves existing rows with their old source; this moves
    // those that have none or match the pattern.
    db.try_execute(repoint_codebook_sources, installation::codebook_url());

    // Each step has its own `failure_of`, so one that throws does not keep the following ones from
    // running.
    for (const UpkeepStep& step : areas.after_migration) failure_of([&] { step(db); });
    ensure_sick_leave_columns(db);

    db.try_execute("ALTER TABLE `recepty` ADD COLUMN IF NOT EXISTS `epoukaz_json` LONGTEXT NULL");
    db.try_execute("ALTER TABLE `recept_polozky` ADD COLUMN IF NOT EXISTS `iplp_json` LONGTEXT NULL");
    // '10 dní' becomes '10', '007 dní' becomes '7' and '1 rok' becomes '365'. NULL, blank or '0
    // dní' falls to 30 for a document type beginning with 'Poukaz' and to 14 otherwise. Values of
    // digits alone are not selected, so a second run changes nothing.
    db.try_execute(normalise_prescription_validity);
    db.try_execute(fill_document_types);
    // Only into an empty table: once a workplace list exists, entries that were removed from it do
    // not come back from the patients' diagnoses.
    if (count_of(db, "SELECT COUNT(*) FROM `pracoviste_diagnozy`").value_or(0) == 0) {
        db.try_execute(seed_workplace_diagnoses);
    }
    db.try_execute(own_workplaces);
    // With three workplaces and the account's own being 1, the statement before has added 1 as the
    // default, and this adds 2 and 3 as not default. A workplace created later is linked at the
    // next full run.
    db.try_execute(administrators_workplaces);

    // Fills the patient-card field names again while they are still empty.
    if (count_of(db, "SELECT COUNT(*) FROM `pacienti` WHERE `pole_1` IS NOT NULL AND `pole_1` <> ''").value_or(0) <=
        6) {
        // Runs for up to six patients with a filled field, and not from the seventh on. A failing
        // statement ends the script, but what ran before it stays and the upkeep goes on.
        failure_of([&] { execute_sql_script(db, migration_script("014_naplneni_pacienti_pole_1_6")); });
    }

    // Stands last, so an exception from here comes after all other steps have had their turn. The
    // callback may be unset, hence the second test.
    if (installation::seed_demo() && areas.seed_demo) areas.seed_demo(db);
}

void run_short_upkeep(const Db& db) {
    // In one packet; where the first fails, which stops the second, each goes alone.
    if (!db.try_execute(fmt::format("{}; {}", first_workplace_if_none, administrator_account_if_none))) {
        // Sending both again does no harm when the first had already succeeded: its NOT EXISTS
        // then finds a workplace and inserts nothing.
        db.try_execute(first_workplace_if_none);
        db.try_execute(administrator_account_if_none);
    }
    // Runs after the inserts, so that an account created a moment ago gets its password in the
    // same start.
    seed_administrator_password(db);
}

}  // namespace talvoran
