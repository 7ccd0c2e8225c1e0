/*
 * Runs the schema migrations against newly created databases and checks the rows, settings and
 * columns they leave. The upgrade tests first bring a database to an older version by executing
 * the catalogue's scripts directly, plant data there, and let the real entry point do the rest.
 * The journal table `db_migrace` links the two: it tells a run where to resume, so a withheld or
 * deleted row makes a script run again. The helpers share the fixture's one connection, so session
 * variables and the selected database carry over from step to step.
 */
#include <gmock/gmock.h>

#include <thread>

#include "app/assembly.h"
#include "crypto/passwords.h"
#include "schema/migration_catalogue.h"
#include "schema/schema.h"
#include "schema/sick_leave_columns.h"
#include "schema/sql_script.h"
#include "support/database_server.h"
#include "support/sandbox.h"

namespace talvoran::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// GoogleTest builds a new fixture object for each test, and with it a new empty database. Tests
// may therefore drop tables or add triggers without cleaning up after themselves.
class MigrationTest : public testing::Test {
protected:
    /// Brings the database to `version` the way a program of that version did: script by script, with its journal.
    void migrate_to(unsigned version) const {
        // Session variables last as long as the connection, so setting them once before the loop
        // is enough for all the scripts run on `db`.
        db.execute("SET @codebook_url = '', @register_url = ''");
        for (const SchemaMigration& migration : schema_migrations()) {
            // Relies on the catalogue being sorted by ascending version, since the first newer
            // entry ends the loop. Versions are compared instead of entries counted because the
            // numbering has gaps.
            if (migration.version > version) break;
            // The script runs before its journal row is written, so a row stands for a script that
            // ran to its end.
            execute_sql_script(db, migration_script(migration.code));
            db.execute("INSERT INTO `db_migrace` (`verze`, `kod_migrace`, `popis`) VALUES (?, ?, ?)", migration.version,
                       migration.code, migration.description);
        }
    }

    // Passes an empty set of area steps, so what the tests observe is the schema's own work.
    MigrationSummary migrate() const { return run_schema_migrations(db, {}); }

    // `from` becomes part of the SQL text, which lets a caller append a condition, as in
    // "db_migrace WHERE verze IN (23, 24)". Nothing in it is escaped or bound, so pass literals
    // written in the test.
    std::int64_t count(std::string_view from) const {
        return db.one<std::int64_t>(fmt::format("SELECT COUNT(*) FROM {}", from));
    }
    // Usable from version 6 on, when `parametry` holds one row per key; before that it is a single
    // row with a column per setting. A missing key gives nullopt, so a comparison with an empty
    // text also proves that the row exists.
    std::optional<std::string> setting(std::string_view key) const {
        return db.first<std::string>("SELECT `hodnota` FROM `parametry` WHERE `klic` = ?", key);
    }
    // The filter on DATABASE() matters because the shared server can hold tables of the same name
    // in the databases of other tests.
    std::vector<std::string> column_names(std::string_view table) const {
        return db.all<std::string>(
            "SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
            "ORDER BY ORDINAL_POSITION",
            table);
    }

    Sandbox sandbox;
    // The order of these members matters, as they are initialised in the order of declaration:
    // `database` needs `server`, and `db` needs both.
    DatabaseServer& server = DatabaseServer::shared();
    const std::string database = server.create_empty_database();
    const Db db = server.connect(database);
};

TEST_F(MigrationTest, EmptyDatabaseGetsTheWholeSchemaAndItsDefaults) {
    // Both addresses must be set before the run because the seeded rows store them. Of the 19 rows
    // in `cis_verze`, 16 hold the codebook address as it stands, while 'stav' and 'obec' hold the
    // register address with a file path appended.
    sandbox.set_variable("TALVORAN_CODEBOOK_URL", "https://ciselniky.example/talvoran");
    sandbox.set_variable("TALVORAN_REGISTER_URL", "https://registr.example");
    const MigrationSummary summary = migrate();
    EXPECT_EQ(summary.schema_version, newest_schema_version);
    EXPECT_EQ(summary.applied_count, 45u);
    // Compared with the server's own list instead of a fixed number, so a migration that adds a
    // table does not break this check.
    EXPECT_EQ(summary.table_count, count("information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"));

    EXPECT_EQ(count("db_migrace"), 45);
    EXPECT_EQ(count("db_migrace WHERE verze_aplikace = '4.0.33'"), 45);
    EXPECT_EQ(db.one<std::int64_t>("SELECT MAX(verze) FROM db_migrace"), newest_schema_version);
    // These two numbers are unused, which is why 45 journal rows reach up to version 47.
    EXPECT_EQ(count("db_migrace WHERE verze IN (23, 24)"), 0);

    EXPECT_EQ(count("cis_krevni_skupiny"), 8);
    EXPECT_EQ(count("pojistovny"), 7);
    EXPECT_EQ(count("pracoviste WHERE id = 1"), 1);
    EXPECT_EQ(count("uzivatele WHERE username = 'talvoran' AND password_hash = '' AND kategorie_role = 'Správce'"), 1);
    EXPECT_EQ(count("uzivatele"), 1);
    EXPECT_EQ(count("cis_uzis_stav"), 7);
    EXPECT_EQ(count("cis_spravci_pojisteni"), 7);
    EXPECT_EQ(count("cis_kody_ssz"), 76);
    EXPECT_EQ(count("cis_verze"), 19);
    EXPECT_EQ(count("cis_verze WHERE zdroj_url = 'https://ciselniky.example/talvoran'"), 16);
    EXPECT_THAT(db.all<std::string>("SELECT zdroj_url FROM cis_verze WHERE ciselnik_kod IN ('stav', 'obec') "
                                    "ORDER BY ciselnik_kod"),
                ElementsAre("https://registr.example/dasta/nclp_data/ds_UZIS/Obec.xml",
                            "https://registr.example/dasta/nclp_data/ds_UZIS/Stav.xml"));
    EXPECT_EQ(count("uzivatele_pracoviste WHERE je_vychozi"), 1);
    // Counts cannot be negative, so a sum of zero means that each of the four tables is empty.
    EXPECT_EQ(count("cis_kraj_okres") + count("cis_obce") + count("pacienti") + count("navstevy"), 0);

    EXPECT_EQ(count("parametry"), 40);
    // This setting is separate from the journal: it holds 14 while the newest migration is 47, so
    // it does not tell which migrations have run.
    EXPECT_EQ(setting("db_schema_verze"), "14");
    EXPECT_EQ(setting("titulek_programu"), "Talvoran AIS – Ambulantní informační systém");
    EXPECT_EQ(setting("nazev_pole_1"), "Kód");
    EXPECT_EQ(setting("nazev_pole_3_navstevy"), "Tk");
    EXPECT_EQ(setting("vykony_navstevni_sluzby"), "01150");
    EXPECT_EQ(setting("cekarna_podle_pracoviste"), "0");
    EXPECT_EQ(setting("archivovat_xml_po_importu"), "1");
    EXPECT_EQ(setting("vykony_kontrola_pracoviste"), "VAROVAT");
    EXPECT_EQ(setting("verze_dr_vzp"), "6.2.48");
    EXPECT_EQ(setting("npez_prostredi"), "PROD");
}

TEST_F(MigrationTest, UpToDateDatabaseGetsOnlyTheShortUpkeep) {
    migrate();
    // The three changes tell the two kinds of upkeep apart. The deleted administrator and
    // workplace come back even when no migration is due, while the renamed blood group must stay
    // as it is.
    db.execute("UPDATE cis_krevni_skupiny SET nazev = 'vlastní' WHERE kod = 'A Rh+'");
    db.execute("DELETE FROM uzivatele");
    db.execute("DELETE FROM pracoviste");

    const MigrationSummary summary = migrate();
    EXPECT_EQ(summary.applied_count, 0u);
    // Zero here does not mean an empty database; a run that applies nothing reports no table
    // count.
    EXPECT_EQ(summary.table_count, 0u);
    EXPECT_EQ(count("db_migrace"), 45);
    EXPECT_EQ(count("pracoviste WHERE id = 1"), 1);
    EXPECT_EQ(count("uzivatele WHERE username = 'talvoran'"), 1);
    // The full upkeep would have restored it.
    EXPECT_EQ(db.one<std::string>("SELECT nazev FROM cis_krevni_skupiny WHERE kod = 'A Rh+'"), "vlastní");
}

TEST_F(MigrationTest, TwoWorkstationsConnectingAtOnceMigrateOnce) {
    std::size_t applied[2] = {};
    std::thread workstations[2];
    for (int i = 0; i < 2; ++i) {
        // `i` is captured by value because the loop changes it while the thread is running. The
        // rest is captured by reference, and each thread writes to its own element of `applied`,
        // so the array needs no lock.
        workstations[i] = std::thread([&, i] {
            // Each thread opens its own connection, so the two compete on the server as separate
            // sessions.
            const Db own = server.connect(database);
            applied[i] = build_app_state({})->prepare_database(own);
        });
    }
    for (auto& workstation : workstations) workstation.join();
    // A sum of 45 with a product of 0 leaves just 45 + 0 or 0 + 45: one thread applied everything
    // and the other found nothing to do. Which of them wins is left open. The results may be read
    // here because both threads have been joined.
    EXPECT_EQ(applied[0] + applied[1], 45u);
    EXPECT_EQ(applied[0] * applied[1], 0u);
    EXPECT_EQ(count("db_migrace"), 45);
    EXPECT_EQ(count("uzivatele"), 1);
}

TEST_F(MigrationTest, UpgradeKeepsThePracticesSettings) {
    migrate_to(5);
    // At version 5 the settings are columns of one row. The values cover a changed text, a NULL,
    // which must arrive as an empty text, and a boolean, which must arrive as '1'.
    db.execute(
        "UPDATE parametry SET titulek_programu = 'Ordinace MUDr. Nováka', ico = '12345678', adresa_ulice = NULL, "
        "cekarna_podle_pracoviste = TRUE WHERE id = 1");

    const MigrationSummary summary = migrate();
    // 45 migrations less the 5 that migrate_to journalled. The 40 rows expected in `parametry`
    // below are an unrelated number.
    EXPECT_EQ(summary.applied_count, 40u);
    EXPECT_EQ(count("db_migrace"), 45);
    EXPECT_EQ(setting("titulek_programu"), "Ordinace MUDr. Nováka");
    EXPECT_EQ(setting("ico"), "12345678");
    EXPECT_EQ(setting("adresa_ulice"), "");
    EXPECT_EQ(setting("cekarna_podle_pracoviste"), "1");
    EXPECT_EQ(setting("db_schema_verze"), "14");
    EXPECT_EQ(count("parametry"), 40);
    EXPECT_THAT(column_names("pacienti"), testing::Contains("dia_kompl_tuky"));
}

TEST_F(MigrationTest, UpgradeWithoutSettingsRowTakesTheDefaults) {
    migrate_to(5);
    db.execute("DELETE FROM parametry");
    migrate();
    EXPECT_EQ(setting("titulek_programu"), "Talvoran AIS – Ambulantní informační systém");
    // Differs from a database migrated from empty, where the same key ends as '0': converting a
    // settings table without its row takes another default.
    EXPECT_EQ(setting("cekarna_podle_pracoviste"), "1");
    EXPECT_EQ(setting("seznam_vyloucenych_vykonu"), "01150\n06318");
    EXPECT_EQ(setting("cesta_import_lab_xml"), "C:\\LAB\\");
    EXPECT_EQ(count("parametry"), 40);
}

TEST_F(MigrationTest, SettingsConversionStoppedHalfwayKeepsTheSettings) {
    // Stopped after the old table was dropped, and after the new one was renamed.
    for (const std::size_t statements_run : {5, 6}) {
        SCOPED_TRACE(statements_run);
        // The second round needs an unconverted database, so it is rebuilt under the same name on
        // the same connection. Dropping the selected database leaves the session with none
        // selected, hence the USE, and the explicit character set keeps the server's defaults out.
        db.execute("DROP DATABASE " + database);
        db.execute("CREATE DATABASE " + database + " CHARACTER SET utf8mb4 COLLATE utf8mb4_czech_ci");
        db.execute("USE " + database);
        migrate_to(5);
        db.execute("UPDATE parametry SET ico = '87654321' WHERE id = 1");
        const auto statements = split_sql_script(migration_script("006_parametry_key_value"));
        ASSERT_EQ(statements.size(), 7u);
        // Fixes the meaning of the two stopping points. Indexes 0 to 4 end with this DROP, so 5
        // statements stop right after it, and a sixth adds the rename. If the script gains or
        // loses a statement, these assertions end the test instead of letting it stop at some
        // other place.
        ASSERT_THAT(statements[4], testing::StartsWith("DROP TABLE `parametry`"));
        for (std::size_t i = 0; i < statements_run; ++i) db.execute(statements[i]);

        // The journal still ends at version 5, so this run starts the conversion script again on
        // the half converted tables.
        migrate();
        EXPECT_EQ(setting("ico"), "87654321");
        EXPECT_EQ(count("parametry"), 40);
        EXPECT_EQ(count("db_migrace"), 45);
    }
}

TEST_F(MigrationTest, SimplifiedDiagnosesMigrationRunsAgainAfterAStop) {
    migrate_to(7);
    const std::int64_t patient =
        db.insert("pacienti",
                  {{"jmeno", "Jan"}, {"prijmeni", "Novák"}, {"rodne_cislo", "7801011234"}, {"pojistovna_kod", "111"}});
    const auto diagnosis = [&](const char* code, const char* type, std::optional<std::string> ended) {
        db.execute("INSERT INTO pacient_diagnozy (pacient_id, kod_mkn10, typ_diagnozy, datum_do) VALUES (?, ?, ?, ?)",
                   patient, code, type, ended);
    };
    // Each row takes its own path. A00 has an end date and is removed. B00 and C00 are both
    // 'Hlavní'; the first inserted keeps that type and the second becomes 'Vedlejší'. D00 has an
    // unknown type, which also becomes 'Vedlejší'.
    diagnosis("A00", "Vedlejší", "2020-01-01");
    diagnosis("B00", "Hlavní", std::nullopt);
    diagnosis("C00", "Hlavní", std::nullopt);
    diagnosis("D00", "jiná", std::nullopt);
    // The second pass meets the table as this one leaves it, so the script must accept its own
    // result and must not remove or demote anything further.
    execute_sql_script(db, migration_script("008_pacient_diagnozy_zjednoduseni"));
    // The journal row was never written, so the next connect runs the script again.
    migrate();
    EXPECT_THAT(
        db.all<std::string>(
            "SELECT CONCAT(kod_mkn10, ' ', typ_diagnozy) FROM pacient_diagnozy WHERE pacient_id = ? ORDER BY id",
            patient),
        ElementsAre("B00 Hlavní", "C00 Vedlejší", "D00 Vedlejší"));
    EXPECT_THAT(column_names("pacient_diagnozy"), Not(testing::Contains("datum_do")));
}

TEST_F(MigrationTest, FailedVersionQueryEndsTheRunBeforeAnyMigration) {
    migrate();
    db.execute("UPDATE parametry SET hodnota = 'vlastní' WHERE klic = 'nazev_pole_1'");
    db.execute("DROP TABLE db_migrace");
    // The journal exists but lacks the column `verze`, so reading the version fails with an error.
    // The run has to pass that error on and not take the database for one that was never migrated.
    db.execute("CREATE TABLE db_migrace (jina INT)");

    const auto failure = failure_of([&] { migrate(); });
    EXPECT_THAT(failure.value_or(""), HasSubstr("verze"));
    // The edited setting is the witness that the run ended before it rewrote any defaults.
    EXPECT_EQ(setting("nazev_pole_1"), "vlastní");
}

TEST_F(MigrationTest, FailedMigrationStopsTheRunAndRunsAgainNextTime) {
    migrate();
    // Takes the journal back to version 41, so that 42 to 47 are due. Version 42 must succeed and
    // be journalled before 43 fails, which is why the highest version is 42 afterwards.
    db.execute("DELETE FROM db_migrace WHERE verze >= 42");
    // With the key gone, the repeated migration has a row to insert, and the last part of the test
    // can see that it did.
    db.execute("DELETE FROM parametry WHERE klic = 'npez_prostredi'");
    // The trigger rejects each insert into `parametry`, which makes the migration fail on the
    // server with a message the test can recognise.
    db.execute(
        "CREATE TRIGGER forced BEFORE INSERT ON parametry FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'forced failure'");
    // Marks whether the full upkeep ran, since that resets the administrator's role to 'Správce'.
    // The mark must survive the failed run and be gone after the successful one.
    db.execute("UPDATE uzivatele SET kategorie_role = 'Lékař'");

    const auto failure = failure_of([&] { migrate(); });
    EXPECT_THAT(failure.value_or(""), HasSubstr("043_npez_posudky_zadanky"));
    EXPECT_THAT(failure.value_or(""), HasSubstr("forced failure"));
    EXPECT_EQ(db.one<std::int64_t>("SELECT MAX(verze) FROM db_migrace"), 42);
    EXPECT_EQ(db.one<std::string>("SELECT kategorie_role FROM uzivatele"), "Lékař");  // no upkeep ran

    db.execute("DROP TRIGGER forced");
    EXPECT_EQ(migrate().applied_count, 5u) << "the failed one and the four after it";
    EXPECT_EQ(setting("npez_prostredi"), "PROD");
    EXPECT_EQ(db.one<std::string>("SELECT kategorie_role FROM uzivatele"), "Správce");
}

TEST_F(MigrationTest, DatabaseWithoutUsersIsMigratedFromTheStart) {
    migrate();
    // The journal keeps its 45 rows, so it is the absence of the user table that sends the run
    // back to the first script.
    db.execute("DROP TABLE uzivatele_pracoviste, uzivatele");
    // The base script's insert into the one-row settings no longer fits.
    EXPECT_TRUE(failure_of([&] { migrate(); }).has_value());
}

TEST_F(MigrationTest, ImportedOrthopaedicVouchersBecomeAidVouchers) {
    migrate_to(41);
    // `recepty` has no such column at version 41, or this statement would fail on a duplicate. It
    // is added by hand so that the rows carry voucher data when the remaining migrations run.
    db.execute("ALTER TABLE recepty ADD COLUMN epoukaz_json LONGTEXT NULL");
    const std::int64_t patient =
        db.insert("pacienti",
                  {{"jmeno", "Jan"}, {"prijmeni", "Novák"}, {"rodne_cislo", "7801011234"}, {"pojistovna_kod", "111"}});
    struct Case {
        const char* type;
        std::optional<std::string> legacy_id;
        std::optional<std::string> voucher;
        const char* expected;
    };
    // Only 'Poukaz-O' is ever rewritten, and the blanks in ' Poukaz-F ' show that other types are
    // not even trimmed. It stays 'Poukaz-O' when `legacy_id` is NULL and `optikaTypPomucky` is a
    // text that is not empty, as in the last case. The case with L4 has the same JSON but a legacy
    // id, so it becomes 'Poukaz-B'. A missing voucher, an empty text and the number 3 all count as
    // no type.
    const Case cases[] = {
        {"Recept", "L1", std::nullopt, "Recept"},
        {"poukaz-b", "L2", std::nullopt, "poukaz-b"},
        {" Poukaz-F ", "L3", std::nullopt, " Poukaz-F "},
        {"Recept-konopí", std::nullopt, std::nullopt, "Recept-konopí"},
        {"Poukaz-O", "L4", R"({"optikaTypPomucky": "B"})", "Poukaz-B"},
        {"Poukaz-O", std::nullopt, std::nullopt, "Poukaz-B"},
        {"Poukaz-O", std::nullopt, R"({"optikaTypPomucky": ""})", "Poukaz-B"},
        {"Poukaz-O", std::nullopt, R"({"optikaTypPomucky": 3})", "Poukaz-B"},
        {"Poukaz-O", std::nullopt, R"({"optikaTypPomucky": "B"})", "Poukaz-O"},
    };
    for (const Case& prescription : cases) {
        db.execute("INSERT INTO recepty (pacient_id, typ_dokladu, legacy_id, epoukaz_json) VALUES (?, ?, ?, ?)",
                   patient, prescription.type, prescription.legacy_id, prescription.voucher);
    }
    migrate();
    const auto types = db.all<std::string>("SELECT typ_dokladu FROM recepty ORDER BY id");
    // Must be an assertion that ends the test, because the loop below uses the same index for both
    // lists. Ordering by id gives the order of insertion, which is that of `cases`.
    ASSERT_EQ(types.size(), std::size(cases));
    for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(types[i], cases[i].expected) << i;
}

TEST_F(MigrationTest, OlderDataIsRewrittenWhereItStillNeedsIt) {
    migrate_to(6);
    const auto patient = [&](const char* birth_number, const char* marital_state) {
        return db.insert("pacienti", {{"jmeno", "Jan"},
                                      {"prijmeni", "Novák"},
                                      {"rodne_cislo", birth_number},
                                      {"pojistovna_kod", "111"},
                                      {"rodinny_stav_kod", marital_state}});
    };
    // The migrations turn these into codes: the first three give 1, the next two 2, then 3, 4, 5
    // and 6 follow. The unknown 'jiný' and the finished code '4' stay untouched, as does the '0'
    // of the patient added below.
    const char* states[] = {"S", "svobodná", "1 - svob.", "Ž", "vdaná", "R", "vdovec", "družka", "P", "jiný", "4"};
    // The index gives each patient a different birth number. The temporary string lives until the
    // end of the full statement, so its c_str() stays valid during the call.
    for (std::size_t i = 0; i < std::size(states); ++i) patient(fmt::format("80010{}/000", i).c_str(), states[i]);
    const std::int64_t linked = patient("780101/1234", "0");
    db.execute("UPDATE uzivatele SET pracoviste_id = 1, kategorie_role = 'Lékař'");
    db.execute(
        "INSERT INTO uzivatele (username, password_hash, cele_jmeno) VALUES "
        "('a', '', 'A'), ('b', '', 'B'), ('c', '', 'C')");
    // As an import of the predecessor's users left them.
    db.execute("ALTER TABLE uzivatele ADD COLUMN vychozi_typ_karty VARCHAR(40) NULL");
    db.execute("UPDATE uzivatele SET vychozi_typ_karty = 'Interna' WHERE username = 'a'");
    db.execute("UPDATE uzivatele SET vychozi_typ_karty = 'Domaci pece' WHERE username = 'b'");
    db.execute("UPDATE uzivatele SET vychozi_typ_karty = 'neznámý' WHERE username = 'c'");
    // The first description is the birth number of `linked` with blanks around it and without the
    // slash: ' 7801011234 ' has to match '780101/1234'. The other two events differ in whether
    // they have a description.
    db.execute(
        "INSERT INTO kalendar_udalosti (datum_od, predmet, popis, legacy_id) VALUES "
        "('2024-01-02', 'Kontrola', ' 7801011234 ', NULL), ('1994-01-01', 'Objednání', NULL, 'Ev0000047'), "
        "('1994-01-01', 'Objednání', 'poznámka', 'Ev0000048')");
    db.execute("INSERT INTO cis_doprava (kod, nazev, body) VALUES ('10', 'Stará doprava', 20)");

    migrate();
    EXPECT_THAT(db.all<std::string>("SELECT rodinny_stav_kod FROM pacienti ORDER BY id"),
                ElementsAre("1", "1", "1", "2", "2", "3", "4", "5", "6", "jiný", "4", "0"));
    // Two older names are translated to the current ones, and the unknown one falls back to
    // 'Ortoped'.
    EXPECT_THAT(db.all<std::string>("SELECT vychozi_typ_karty FROM uzivatele WHERE username IN ('a', 'b', 'c') "
                                    "ORDER BY username"),
                ElementsAre("Internista", "Domácí péče", "Ortoped"));
    // Three events went in and two remain. The imported one without a description is deleted,
    // while its twin with a note stays and is linked to no patient.
    EXPECT_THAT(db.all<std::string>("SELECT COALESCE(pacient_id, 0) FROM kalendar_udalosti ORDER BY id"),
                ElementsAre(std::to_string(linked), "0"));
    // Points of a row without its flags are replaced; its name always is.
    EXPECT_THAT(db.all<std::string>("SELECT CONCAT(nazev, '|', body, '|', pvkm, '|', max_km) FROM cis_doprava "
                                    "WHERE kod = '10'"),
                ElementsAre("Přeprava zdrav. pracovníka v návštěvní službě|16.49|A|999"));
    EXPECT_EQ(db.one<std::string>("SELECT body_od FROM pojistovny WHERE kod = '111'"), "16.49");
}

TEST_F(MigrationTest, TransportSeedKeepsPointsThatThePracticeSet) {
    migrate_to(33);
    db.execute("INSERT INTO cis_doprava (kod, nazev, body) VALUES ('10', 'Doprava', 20)");
    // Adds the flag column ahead of its migration and fills it. A row with its flag counts as set
    // by the practice and keeps its 20 points, while the same row without one gets 16.49 in the
    // test above. Each statement ends its line with a semicolon, as the splitter requires.
    execute_sql_script(db,
                       "ALTER TABLE cis_doprava ADD COLUMN pvkm VARCHAR(5) NULL AFTER cislo_dokladu;\n"
                       "UPDATE cis_doprava SET pvkm = 'A';\n");
    migrate();
    EXPECT_EQ(db.one<std::string>("SELECT body FROM cis_doprava WHERE kod = '10'"), "20.00");
}

}  // namespace
}  // namespace talvoran::test
