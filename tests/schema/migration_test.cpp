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

class MigrationTest : public testing::Test {
protected:
    /// Brings the database to `version` the way a program of that version did: script by script, with its journal.
    void migrate_to(unsigned version) const {
        db.execute("SET @codebook_url = '', @register_url = ''");
        for (const SchemaMigration& migration : schema_migrations()) {
            if (migration.version > version) break;
            execute_sql_script(db, migration_script(migration.code));
            db.execute("INSERT INTO `db_migrace` (`verze`, `kod_migrace`, `popis`) VALUES (?, ?, ?)", migration.version,
                       migration.code, migration.description);
        }
    }

    MigrationSummary migrate() const { return run_schema_migrations(db, {}); }

    std::int64_t count(std::string_view from) const {
        return db.one<std::int64_t>(fmt::format("SELECT COUNT(*) FROM {}", from));
    }
    std::optional<std::string> setting(std::string_view key) const {
        return db.first<std::string>("SELECT `hodnota` FROM `parametry` WHERE `klic` = ?", key);
    }
    std::vector<std::string> column_names(std::string_view table) const {
        return db.all<std::string>(
            "SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
            "ORDER BY ORDINAL_POSITION",
            table);
    }

    Sandbox sandbox;
    DatabaseServer& server = DatabaseServer::shared();
    const std::string database = server.create_empty_database();
    const Db db = server.connect(database);
};

TEST_F(MigrationTest, EmptyDatabaseGetsTheWholeSchemaAndItsDefaults) {
    const MigrationSummary summary = migrate();
    EXPECT_EQ(summary.schema_version, 43u);
    EXPECT_EQ(summary.applied_count, 41u);
    EXPECT_EQ(summary.table_count, count("information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"));

    EXPECT_EQ(count("db_migrace"), 41);
    EXPECT_EQ(count("db_migrace WHERE verze_aplikace = '4.0.33'"), 41);
    EXPECT_EQ(db.one<std::int64_t>("SELECT MAX(verze) FROM db_migrace"), 43);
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
    EXPECT_EQ(count("uzivatele_pracoviste WHERE je_vychozi"), 1);
    EXPECT_EQ(count("cis_kraj_okres") + count("cis_obce") + count("pacienti") + count("navstevy"), 0);

    EXPECT_EQ(count("parametry"), 40);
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
    db.execute("UPDATE cis_krevni_skupiny SET nazev = 'vlastní' WHERE kod = 'A Rh+'");
    db.execute("DELETE FROM uzivatele");
    db.execute("DELETE FROM pracoviste");

    const MigrationSummary summary = migrate();
    EXPECT_EQ(summary.applied_count, 0u);
    EXPECT_EQ(summary.table_count, 0u);
    EXPECT_EQ(count("db_migrace"), 41);
    EXPECT_EQ(count("pracoviste WHERE id = 1"), 1);
    EXPECT_EQ(count("uzivatele WHERE username = 'talvoran'"), 1);
    // The full upkeep would have restored it.
    EXPECT_EQ(db.one<std::string>("SELECT nazev FROM cis_krevni_skupiny WHERE kod = 'A Rh+'"), "vlastní");
}

TEST_F(MigrationTest, TwoWorkstationsConnectingAtOnceMigrateOnce) {
    std::size_t applied[2] = {};
    std::thread workstations[2];
    for (int i = 0; i < 2; ++i) {
        workstations[i] = std::thread([&, i] {
            const Db own = server.connect(database);
            applied[i] = build_app_state({})->prepare_database(own);
        });
    }
    for (auto& workstation : workstations) workstation.join();
    EXPECT_EQ(applied[0] + applied[1], 41u);
    EXPECT_EQ(applied[0] * applied[1], 0u);
    EXPECT_EQ(count("db_migrace"), 41);
    EXPECT_EQ(count("uzivatele"), 1);
}

TEST_F(MigrationTest, UpgradeKeepsThePracticesSettings) {
    migrate_to(5);
    db.execute(
        "UPDATE parametry SET titulek_programu = 'Ordinace MUDr. Nováka', ico = '12345678', adresa_ulice = NULL, "
        "cekarna_podle_pracoviste = TRUE WHERE id = 1");

    const MigrationSummary summary = migrate();
    EXPECT_EQ(summary.applied_count, 36u);
    EXPECT_EQ(count("db_migrace"), 41);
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
    EXPECT_EQ(setting("cekarna_podle_pracoviste"), "1");
    EXPECT_EQ(setting("seznam_vyloucenych_vykonu"), "01150\n06318");
    EXPECT_EQ(setting("cesta_import_lab_xml"), "C:\\LAB\\");
    EXPECT_EQ(count("parametry"), 40);
}

TEST_F(MigrationTest, SettingsConversionStoppedHalfwayKeepsTheSettings) {
    // Stopped after the old table was dropped, and after the new one was renamed.
    for (const std::size_t statements_run : {5, 6}) {
        SCOPED_TRACE(statements_run);
        db.execute("DROP DATABASE " + database);
        db.execute("CREATE DATABASE " + database + " CHARACTER SET utf8mb4 COLLATE utf8mb4_czech_ci");
        db.execute("USE " + database);
        migrate_to(5);
        db.execute("UPDATE parametry SET ico = '87654321' WHERE id = 1");
        const auto statements = split_sql_script(migration_script("006_parametry_key_value"));
        ASSERT_EQ(statements.size(), 7u);
        ASSERT_THAT(statements[4], testing::StartsWith("DROP TABLE `parametry`"));
        for (std::size_t i = 0; i < statements_run; ++i) db.execute(statements[i]);

        migrate();
        EXPECT_EQ(setting("ico"), "87654321");
        EXPECT_EQ(count("parametry"), 40);
        EXPECT_EQ(count("db_migrace"), 41);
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
    diagnosis("A00", "Vedlejší", "2020-01-01");
    diagnosis("B00", "Hlavní", std::nullopt);
    diagnosis("C00", "Hlavní", std::nullopt);
    diagnosis("D00", "jiná", std::nullopt);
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
    db.execute("CREATE TABLE db_migrace (jina INT)");

    const auto failure = failure_of([&] { migrate(); });
    EXPECT_THAT(failure.value_or(""), HasSubstr("verze"));
    EXPECT_EQ(setting("nazev_pole_1"), "vlastní");
}

TEST_F(MigrationTest, FailedMigrationStopsTheRunAndRunsAgainNextTime) {
    migrate();
    db.execute("DELETE FROM db_migrace WHERE verze >= 42");
    db.execute("DELETE FROM parametry WHERE klic = 'npez_prostredi'");
    db.execute(
        "CREATE TRIGGER forced BEFORE INSERT ON parametry FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'forced failure'");
    db.execute("UPDATE uzivatele SET kategorie_role = 'Lékař'");

    const auto failure = failure_of([&] { migrate(); });
    EXPECT_THAT(failure.value_or(""), HasSubstr("043_npez_posudky_zadanky"));
    EXPECT_THAT(failure.value_or(""), HasSubstr("forced failure"));
    EXPECT_EQ(db.one<std::int64_t>("SELECT MAX(verze) FROM db_migrace"), 42);
    EXPECT_EQ(db.one<std::string>("SELECT kategorie_role FROM uzivatele"), "Lékař");  // no upkeep ran

    db.execute("DROP TRIGGER forced");
    EXPECT_EQ(migrate().applied_count, 1u);
    EXPECT_EQ(setting("npez_prostredi"), "PROD");
    EXPECT_EQ(db.one<std::string>("SELECT kategorie_role FROM uzivatele"), "Správce");
}

TEST_F(MigrationTest, DatabaseWithoutUsersIsMigratedFromTheStart) {
    migrate();
    db.execute("DROP TABLE uzivatele_pracoviste, uzivatele");
    // The base script's insert into the one-row settings no longer fits.
    EXPECT_TRUE(failure_of([&] { migrate(); }).has_value());
}

}  // namespace
}  // namespace talvoran::test
