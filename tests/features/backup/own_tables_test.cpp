#include "features/backup/zip_archive.h"
#include "support/command_test.h"

// A backup holds the program's own tables: what the practice's administrator made beside them in the practice's
// database neither goes into it nor keeps it from restoring.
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
    call("restore_database_backup_zip", {{"zipPath", archive}});
    EXPECT_THAT(rows("SELECT prijmeni FROM pacienti"), ElementsAre("Žluťoučký"));
}

}  // namespace
}  // namespace talvoran::test
