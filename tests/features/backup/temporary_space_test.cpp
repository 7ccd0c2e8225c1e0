/*
 * Restores a generated dump on a server whose temporary folder holds only 1200k, and expects the
 * command to fail with an error that names the full folder. The dump is built in memory, packed as
 * a zip and handed to the restore command of a workstation bound to the practice's database.
 * Afterwards the patients must be as they were, and no database named after the practice's may
 * stay behind. Where the server helper gives a reason why such a folder can't be had, the test is
 * skipped.
 */
#include <gmock/gmock.h>

#include "core/text.h"
#include "features/backup/zip_archive.h"
#include "support/database_server.h"
#include "support/sandbox.h"
#include "support/workstation.h"

// A server whose temporary folder is full: the restore says so, and not that the backup is at fault.
namespace talvoran::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::StartsWith;

TEST(TemporarySpaceTest, ARestoreWhoseMigrationRunsOutOfTheServersTemporarySpaceSaysSoAndChangesNothing) {
    if (const std::string why_not = DatabaseServer::why_no_small_temporary_folder(); !why_not.empty())
        GTEST_SKIP() << why_not;
    // Room for the server's own small files, not for the sort of a rebuilt table of some thousands of patients.
    DatabaseServer server(DatabaseServer::Tuning::for_tests, {.temporary_folder_size = "1200k"});
    Sandbox sandbox;
    const std::string database = create_migrated_database(server);
    Workstation workstation(server, database);
    const Db db = server.connect(database);
    db.execute(
        "INSERT INTO pacienti (jmeno, prijmeni, rodne_cislo, pojistovna_kod) VALUES ('Jan', 'Dnešní', '8001010006', "
        "'111')");
    // Row count and surnames folded into one number: the single patient gives 1000 plus the CRC32
    // of the surname, so rows put in by the restore would show.
    const auto checksum = [&] {
        return db.one<std::int64_t>("SELECT COUNT(*) * 1000 + SUM(CRC32(prijmeni)) FROM pacienti");
    };
    const auto before = checksum();

    // A backup of an early version, whose migration rebuilds the patients' table.
    std::string dump = "INSERT INTO `db_migrace` (`verze`, `kod_migrace`) VALUES (9, '009_cis_uzis_stav');\n";
    // Forty statements of 1000 rows each. Ids run on from part to part without a repeat: part 39
    // with i = 1000 gives 40000.
    for (int part = 0; part < 40; ++part) {
        std::vector<std::string> rows;
        for (int i = 1; i <= 1000; ++i) {
            const int id = part * 1000 + i;
            // Id 12 gives the birth number 0000000012, distinct for each row, and 150 times the
            // letter c. That filler alone comes to 6 MB over all rows, far more than the temporary
            // folder holds.
            rows.push_back(fmt::format("({0}, 'Jan', 'Pacient {0}', '{0:010}', '111', '{1}')", id,
                                       std::string(150, "abcdefghij"[id % 10])));
        }
        dump +=
            "INSERT INTO `pacienti` (`id`, `jmeno`, `prijmeni`, `rodne_cislo`, `pojistovna_kod`, "
            "`prakticky_lekar_jmeno`) VALUES " +
            join(rows, ",") + ";\n";
    }
    const fs::path archive = sandbox.home() / "prvni_verze.zip";
    backup::write_zip(archive, {}, {{"zaloha.sql", dump}});

    const std::string error = workstation.error_of("restore_database_backup_zip", {{"zipPath", archive}});
    EXPECT_THAT(error, AllOf(StartsWith("Chyba při obnově databáze ze zálohy: databázovému serveru došlo místo pro "
                                        "jeho dočasné soubory (jeho dočasná složka je plná). Databáze zůstala beze "
                                        "změny. Uvolněte místo v dočasné složce databázového serveru (nastavení "
                                        "tmpdir), nebo mu ji nastavte na disk s dostatkem místa, a obnovu spusťte "
                                        "znovu. Podrobnosti: "),
                             HasSubstr("Temp file write failure")));
    EXPECT_EQ(checksum(), before);
    // An underscore in LIKE matches any character, so each is escaped: a database a_b is looked
    // for as a\_b\_\_%, its name, two underscores and any ending.
    EXPECT_EQ(
        server.connect().one<std::int64_t>("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name LIKE ?",
                                           replace_all(database + "__", "_", "\\_") + "%"),
        0);
}

}  // namespace
}  // namespace talvoran::test
