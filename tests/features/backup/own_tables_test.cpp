#include "features/backup/zip_archive.h"
#include "support/command_test.h"

// A backup holds the program's own tables: what the practice's administrator made beside them in the practice's
// database neither goes into it nor is lost by its restore; a trigger on a table of the program's, which could not
// stay with a table that the restore replaces, is named before anything changes.
namespace talvoran::test {
namespace {

class OwnTablesTest : public CommandTest {};

TEST_F(OwnTablesTest, WhatTheAdministratorMadeInThePracticesDatabaseStaysOutOfItsBackup) {
    add_patient("Žluťoučký", "780121/1234");
    db.execute("CREATE TABLE spravce_prehled (den DATE NOT NULL PRIMARY KEY, pacientu INT NOT NULL)");
    db.execute("INSERT INTO spravce_prehled VALUES ('2026-01-02', 1)");
    db.execute("CREATE VIEW spravce_pacienti AS SELECT prijmeni FROM pacienti");
    db.execute(
        "CREATE TRIGGER spravce_pocita AFTER INSERT ON pacienti FOR EACH ROW "
        "UPDATE spravce_prehled SET pacientu = pacientu + 1");
    db.execute("CREATE PROCEDURE spravce_vycisti() DELETE FROM spravce_prehled");

    const fs::path archive = sandbox.home() / "praxe.zip";
    call("create_database_backup_zip", {{"targetZipPath", archive}});
    std::string dump;
    backup::ZipReader(archive).read("talvoranais_dump.sql", std::size_t(1) << 30, [&](std::string_view piece) {
        dump += piece;
        return true;
    });
    EXPECT_THAT(dump, HasSubstr("CREATE TABLE `pacienti`"));
    for (const char* name : {"spravce_prehled", "spravce_pacienti", "spravce_pocita", "spravce_vycisti"})
        EXPECT_THAT(dump, Not(HasSubstr(name))) << name;

    db.execute("UPDATE pacienti SET prijmeni = 'Jiný'");
    EXPECT_THAT(error_of("restore_database_backup_zip", {{"zipPath", archive}}),
                AllOf(HasSubstr("tabulka programu `pacienti` má spouštěč `spravce_pocita`"),
                      EndsWith(" Databáze zůstala beze změny.")));
    EXPECT_THAT(rows("SELECT prijmeni FROM pacienti"), ElementsAre("Jiný"));
    db.execute("DROP TRIGGER spravce_pocita");
    call("restore_database_backup_zip", {{"zipPath", archive}});
    EXPECT_THAT(rows("SELECT prijmeni FROM pacienti"), ElementsAre("Žluťoučký"));
    EXPECT_THAT(rows("SELECT CONCAT(den, ' ', pacientu) FROM spravce_prehled"), ElementsAre("2026-01-02 1"));
    EXPECT_THAT(rows("SELECT prijmeni FROM spravce_pacienti"), ElementsAre("Žluťoučký"));
    EXPECT_EQ(count("information_schema.routines WHERE routine_schema = DATABASE() AND routine_name = "
                    "'spravce_vycisti'"),
              1);
}

}  // namespace
}  // namespace talvoran::test
