/*
 * Checks the upkeep that follows the migrations, and the separate step that completes the sick
 * leave columns. The tests alter rows, columns or environment variables of a migrated database,
 * run the upkeep again, and compare what was restored with what was left alone. Taking the newest
 * row out of the journal leads to the full upkeep, while a run with a complete journal does the
 * short one. The sick leave tests call their step directly on new connections.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>

#include <future>

#include "crypto/passwords.h"
#include "db/transaction.h"
#include "schema/schema.h"
#include "schema/sick_leave_columns.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

/// A migrated database on which the next run applies the last migration again, and so the full upkeep.
class UpkeepTest : public CommandTest {
protected:
    // The newest migration is applied to a database that already has its results, so its script
    // must tolerate a second run. `areas` defaults to no steps at all.
    MigrationSummary migrate_again(const AreaUpkeep& areas = {}) const {
        db.execute("DELETE FROM db_migrace WHERE verze = ?", newest_schema_version);
        return run_schema_migrations(db, areas);
    }
    // Returns the stored hash itself, so a test can tell an untouched password from one that was
    // hashed anew.
    std::string administrator_hash() const {
        return db.one<std::string>("SELECT password_hash FROM uzivatele WHERE username = 'talvoran'");
    }
    // Gives entries such as "zmena_mp varchar(20)" in table order, so comparing two lists reveals
    // a changed type or position as well as a missing column.
    std::vector<std::string> columns_of(std::string_view table) const {
        return db.all<std::string>(
            "SELECT CONCAT(COLUMN_NAME, ' ', COLUMN_TYPE) FROM information_schema.COLUMNS "
            "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION",
            table);
    }
};

TEST_F(UpkeepTest, RestoresBuiltInRowsAndKeepsThePracticesOwn) {
    // The tables follow different rules. The built-in blood group and the administrator get their
    // original values back, while the added group X stays. In `cis_kody_ssz` the missing row 811
    // returns but the edited name of 118 is kept, and an existing setting keeps its value.
    db.execute("UPDATE cis_krevni_skupiny SET nazev = 'vlastní', poradi = 9 WHERE kod = 'A Rh+'");
    db.execute("INSERT INTO cis_krevni_skupiny (kod, nazev, poradi) VALUES ('X', 'Vlastní skupina', 20)");
    db.execute("UPDATE uzivatele SET kategorie_role = 'Lékař', cele_jmeno = 'Jiné jméno' WHERE username = 'talvoran'");
    db.execute("UPDATE cis_kody_ssz SET nazev = 'Upravený název' WHERE kod = '118'");
    db.execute("DELETE FROM cis_kody_ssz WHERE kod = '811'");
    db.execute("UPDATE parametry SET hodnota = '0' WHERE klic = 'kontrola_vykonu_pri_opusteni_karty'");

    EXPECT_EQ(migrate_again().applied_count, 1u);
    EXPECT_THAT(rows("SELECT kod, nazev, poradi FROM cis_krevni_skupiny WHERE kod IN ('A Rh+', 'X') ORDER BY kod"),
                ElementsAre("A Rh+|Skupina A, Rh pozitivní (A+)|3", "X|Vlastní skupina|20"));
    EXPECT_THAT(rows("SELECT kategorie_role, cele_jmeno FROM uzivatele WHERE username = 'talvoran'"),
                ElementsAre("Správce|Správce systému (výchozí účet)"));
    EXPECT_THAT(rows("SELECT nazev FROM cis_kody_ssz WHERE kod IN ('118', '811') ORDER BY kod"),
                ElementsAre("Upravený název", "OSSZ Jeseník"));
    EXPECT_THAT(rows("SELECT hodnota FROM parametry WHERE klic = 'kontrola_vykonu_pri_opusteni_karty'"),
                ElementsAre("0"));
}

TEST_F(UpkeepTest, NormalisesPrescriptionValidity) {
    const std::int64_t patient = add_patient();
    struct Case {
        const char* type;
        std::optional<std::string> validity;
        const char* expected;
    };
    // The number in the text is kept, so ' 007 dní' gives 7, but '1 rok' gives 365. Without a
    // usable number the default depends on the type: 14 for 'Recept', 30 for the vouchers. '0 dní'
    // therefore becomes 30, whereas a bare '0' stays as it is.
    const Case cases[] = {
        {"Recept", "1 rok", "365"},      {"Recept", "10 dní", "10"}, {"Recept", " 007 dní", "7"},
        {"Poukaz-B", "bez lhůty", "30"}, {"Recept", "", "14"},       {"Recept", std::nullopt, "14"},
        {"Poukaz-F", "0 dní", "30"},     {"Recept", "30", "30"},     {"Recept", "0", "0"},
    };
    for (const Case& prescription : cases) {
        db.execute("INSERT INTO recepty (pacient_id, typ_dokladu, platnost_dnu) VALUES (?, ?, ?)", patient,
                   prescription.type, prescription.validity);
    }
    migrate_again();
    const auto stored = rows("SELECT platnost_dnu FROM recepty ORDER BY id");
    ASSERT_EQ(stored.size(), std::size(cases));
    for (std::size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i], cases[i].expected) << cases[i].validity.value_or("NULL");
    }
}

TEST_F(UpkeepTest, FillsDocumentTypesAndWorkplaceDiagnoses) {
    const std::int64_t patient = add_patient();
    // The type comes from what follows the last dot, in capitals: 'zprava.2024.pdf' gives 'PDF',
    // not '2024'. A name without a dot gets no type, and a type already present wins over the
    // extension.
    db.execute("INSERT INTO dokumenty (pacient_id, nazev, cesta_k_souboru) VALUES (?, 'a', 'zprava.2024.pdf')",
               patient);
    db.execute("INSERT INTO dokumenty (pacient_id, nazev, cesta_k_souboru) VALUES (?, 'b', 'bez_pripony')", patient);
    db.execute(
        "INSERT INTO dokumenty (pacient_id, nazev, cesta_k_souboru, typ_dokumentu) VALUES (?, 'c', 'x.pdf', 'Jiný')",
        patient);
    db.execute("INSERT INTO cis_mkn10 (kod, nazev) VALUES ('I10', 'Esenciální hypertenze')");
    // I10 is entered twice but must give the workplace one row. Z99 is not in `cis_mkn10`, so its
    // row is made with a NULL name.
    db.execute("INSERT INTO pacient_diagnozy (pacient_id, kod_mkn10) VALUES (?, 'I10'), (?, 'I10'), (?, 'Z99')",
               patient, patient, patient);

    migrate_again();
    EXPECT_THAT(rows("SELECT COALESCE(typ_dokumentu, '') FROM dokumenty ORDER BY id"), ElementsAre("PDF", "", "Jiný"));
    EXPECT_THAT(rows("SELECT pracoviste_id, kod_dg, vlastni_nazev FROM pracoviste_diagnozy ORDER BY kod_dg"),
                ElementsAre("1|I10|Esenciální hypertenze", "1|Z99|NULL"));
}

TEST_F(UpkeepTest, SeedsTheAdministratorPasswordOnlyWhereThereIsNone) {
    // The blanks around the password are removed before hashing and the one inside it is kept, as
    // the check below shows.
    sandbox.set_variable("TALVORAN_ADMIN_PASSWORD", "  tajné heslo ");
    migrate_again();
    const std::string hash = administrator_hash();
    EXPECT_EQ(verify_user_password("tajné heslo", hash), PasswordVerdict::accepted);

    // Neither kind of upkeep may replace an existing password, even when the variable now holds
    // another one.
    sandbox.set_variable("TALVORAN_ADMIN_PASSWORD", "jiné heslo");
    migrate_again();
    run_schema_migrations(db, {});  // the short upkeep
    EXPECT_EQ(administrator_hash(), hash);

    db.execute("UPDATE uzivatele SET password_hash = '' WHERE username = 'talvoran'");
    run_schema_migrations(db, {});
    EXPECT_EQ(verify_user_password("jiné heslo", administrator_hash()), PasswordVerdict::accepted);
}

TEST_F(UpkeepTest, AreaStepsMayFailButDemoSeedingEndsTheRun) {
    int steps_run = 0;
    AreaUpkeep areas;
    // The first step throws and the second counts. Three runs give a count of 3, so a failing step
    // neither ends the run nor skips the step after it.
    areas.after_migration = {[&](const Db&) { fail("krok selhal"); }, [&](const Db&) { ++steps_run; }};
    // Inserts into a table that does not exist, so any call of this step throws. A run without an
    // exception thus proves that seeding was not started.
    areas.seed_demo = [&](const Db& seeding) { seeding.execute("INSERT INTO neexistujici VALUES (1)"); };

    // Just the exact text "1" turns seeding on; "1 " with a blank at the end does not.
    for (const char* value : {"0", "yes", "1 "}) {
        sandbox.set_variable("TALVORAN_SEED_DEMO", value);
        EXPECT_NO_THROW(migrate_again(areas)) << value;
    }
    EXPECT_EQ(steps_run, 3);

    sandbox.set_variable("TALVORAN_SEED_DEMO", "1");
    EXPECT_THAT(failure_of([&] { migrate_again(areas); }).value_or(""), HasSubstr("neexistujici"));
}

TEST_F(UpkeepTest, SickLeaveColumnsAreAddedOnceAndKeepTheMigrationsTypes) {
    const auto before = columns_of("neschopenky");
    db.execute(
        "ALTER TABLE neschopenky DROP COLUMN identifikator_typ, DROP COLUMN duvod_osetrovani, "
        "DROP COLUMN prevzeti_do_pece_predal, DROP COLUMN prevzeti_do_pece_predal_icpe");
    const std::int64_t patient = add_patient();
    db.execute(
        "INSERT INTO neschopenky (pacient_id, cislo_pn, typ_pn, druh_nemoci) VALUES "
        "(?, '1', 'N', 'Úraz'), (?, '2', 'N', ''), (?, '3', 'P', 'Úraz')",
        patient, patient, patient);

    ensure_sick_leave_columns(server.connect(database));
    const auto after = columns_of("neschopenky");
    // The lists include types and order, so the columns added again must also return to their
    // former places.
    EXPECT_EQ(after, before);
    EXPECT_THAT(after, testing::Contains("zmena_mp varchar(20)"));
    // The new column is filled for the rows of type 'N': from `druh_nemoci`, or with 'Onemocnění'
    // where that is empty. The row of type 'P' stays NULL although it has a value there.
    EXPECT_THAT(rows("SELECT COALESCE(duvod_osetrovani, 'NULL') FROM neschopenky ORDER BY id"),
                ElementsAre("Úraz", "Onemocnění", "NULL"));

    // With the columns in place a second call must change no data, which the checksums show even
    // where the column list could not.
    const auto sums = checksums();
    ensure_sick_leave_columns(server.connect(database));
    EXPECT_EQ(checksums(), sums);
    EXPECT_EQ(columns_of("neschopenky"), after);
}

TEST_F(UpkeepTest, SickLeaveUpkeepOfAnUpToDateDatabaseWaitsForNoWorkOfOthers) {
    // Another workstation in the middle of a save of a patient, whose results the upkeep would have altered.
    const Db other = server.connect(database);
    // Until the commit, the server keeps the changed row locked and protects the table's
    // definition, so an ALTER TABLE on it from another connection would have to wait.
    Transaction saving(other);
    other.execute("UPDATE pacienti SET telefon = '777 123 456' WHERE id = ?", add_patient());

    const Db upkeep = server.connect(database);
    constexpr std::chrono::seconds table_lock_wait{30};
    // This limit applies to waits for table definitions, not for rows. The test waits 10 seconds
    // longer, 40 in all, so the error of such a wait arrives before the test gives up.
    upkeep.execute(fmt::format("SET SESSION lock_wait_timeout = {}", table_lock_wait.count()));
    auto finished = std::async(std::launch::async, [&] { ensure_sick_leave_columns(upkeep); });
    // An upkeep that waited for the save's tables would give up at its lock wait, and `get` would say so; one that
    // waited for its rows would still wait.
    wait_until(
        "the upkeep ends", [&] { return finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        table_lock_wait + std::chrono::seconds(10));
    // Committed only once the upkeep has ended, so the save was open for the whole of it.
    saving.commit();
    // An exception thrown in the other thread is kept in the future and appears here.
    finished.get();
}

}  // namespace
}  // namespace talvoran::test
