#include <fmt/format.h>

#include "core/text.h"
#include "features/backup/zip_archive.h"
#include "platform/files.h"
#include "platform/process.h"
#include "schema/migration_catalogue.h"
#include "schema/sql_script.h"
#include "support/command_test.h"

// What the restore must still take: the program's own backups of every schema version it has written, and the dump
// tool's output with the options a practice may have used.
namespace talvoran::test {
namespace {

std::string all_bytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

class DumpVariantsTest : public CommandTest {
protected:
    /// The dump tool's output for `from`, packed as a backup.
    fs::path dump_of(const std::string& from, const std::vector<std::string>& options) {
        const fs::path file = sandbox.home() / "dump.sql";
        platform::Program dump{
            .path = "mariadb-dump",
            .arguments = {"--no-defaults", "-h127.0.0.1", fmt::format("-P{}", server.port()), "-uroot",
                          "--default-character-set=utf8mb4", "--result-file=" + file.string()},
            .environment = {{"MYSQL_PWD", DatabaseServer::root_password}}};
        dump.arguments.insert(dump.arguments.end(), options.begin(), options.end());
        if (std::find(options.begin(), options.end(), "--databases") == options.end()) dump.arguments.push_back("--");
        dump.arguments.push_back(from);
        const auto outcome = platform::run_process(dump);
        EXPECT_TRUE(outcome.succeeded()) << outcome.errors;
        const fs::path archive = sandbox.home() / "varianta.zip";
        platform::remove_quietly(archive);
        backup::write_zip(archive, {{"talvoranais_dump.sql", file}}, {});
        platform::remove_quietly(file);
        return archive;
    }
};

TEST_F(DumpVariantsTest, TheDumpToolsOutputRestoresWithEveryOptionAPracticeMayHaveUsed) {
    const auto patient = add_patient("Žluťoučký kůň", "780121/1234");
    db.insert("dokumenty", {{"pacient_id", patient}, {"nazev", "Zpráva – příjem"}, {"obsah_binarni", all_bytes()}});
    db.execute("UPDATE pacienti SET poznamka_seznam = 'it''s \\\\ \"quoted\"\\n-- not a comment; DROP TABLE x'");
    const auto made = checksums();
    const std::vector<std::vector<std::string>> variants = {
        {},
        {"--hex-blob"},
        {"--skip-extended-insert"},
        {"--complete-insert"},
        {"--compact"},
        {"--databases"},
        {"--no-create-info"},
        {"--single-transaction", "--quick", "--hex-blob", "--routines", "--triggers", "--add-drop-table"},
    };
    for (const auto& options : variants) {
        SCOPED_TRACE(join(options, " "));
        const fs::path archive = dump_of(database, options);
        if (std::find(options.begin(), options.end(), "--no-create-info") != options.end()) {
            // Rows only, into a practice whose tables are empty.
            db.execute("SET FOREIGN_KEY_CHECKS = 0");
            for (const auto& table : db.all<std::string>("SELECT table_name FROM information_schema.tables WHERE "
                                                         "table_schema = DATABASE() AND table_type = 'BASE TABLE'"))
                db.execute("DELETE FROM `" + table + "`");
            db.execute("SET FOREIGN_KEY_CHECKS = 1");
        } else {
            db.execute("UPDATE pacienti SET prijmeni = 'Jiný'");
            db.execute("DELETE FROM dokumenty");
        }
        EXPECT_EQ(call("restore_database_backup_zip", {{"zipPath", archive}})["patientsCount"], 1);
        EXPECT_EQ(checksums(), made);
        EXPECT_EQ(db.one<std::string>("SELECT obsah_binarni FROM dokumenty"), all_bytes());
    }
}

TEST_F(DumpVariantsTest, TheProgramsBackupsOfEveryEarlierSchemaVersionRestore) {
    for (const SchemaMigration& newest : schema_migrations()) {
        SCOPED_TRACE(newest.code);
        // A practice as a program of that version left it, backed up as that program did.
        const std::string earlier = server.create_empty_database();
        {
            const Db old = server.connect(earlier);
            old.execute("SET @codebook_url = '', @register_url = ''");
            for (const SchemaMigration& migration : schema_migrations()) {
                if (migration.version > newest.version) break;
                execute_sql_script(old, migration_script(migration.code));
                old.execute("INSERT INTO `db_migrace` (`verze`, `kod_migrace`, `popis`) VALUES (?, ?, ?)",
                            migration.version, migration.code, migration.description);
            }
            old.execute(
                "INSERT INTO pacienti (jmeno, prijmeni, rodne_cislo, pojistovna_kod) VALUES ('Jan', 'Starý', "
                "'7801211234', '111')");
        }
        const fs::path archive = dump_of(
            earlier, {"--single-transaction", "--quick", "--hex-blob", "--routines", "--triggers", "--add-drop-table"});
        server.connect().execute("DROP DATABASE `" + earlier + "`");
        const json restored = call("restore_database_backup_zip", {{"zipPath", archive}});
        EXPECT_EQ(restored["patientsCount"], 1);
        EXPECT_THAT(rows("SELECT prijmeni FROM pacienti"), ElementsAre("Starý"));
        EXPECT_EQ(db.one<std::int64_t>("SELECT MAX(verze) FROM db_migrace"), schema_migrations().back().version)
            << "brought up to the current schema by the connect after the restore";
    }
}

TEST_F(DumpVariantsTest, ABackupThatTheProgramWroteAtSchemaVersion22Restores) {
    const json restored = call("restore_database_backup_zip", {{"zipPath", TALVORAN_OLD_BACKUP}});
    EXPECT_EQ(restored["patientsCount"], 1);
    EXPECT_THAT(rows("SELECT CONCAT(prijmeni, ' ', rc_bez_lomitka) FROM pacienti"), ElementsAre("Starý 7801211234"));
    EXPECT_EQ(db.one<std::int64_t>("SELECT MAX(verze) FROM db_migrace"), schema_migrations().back().version);
}

}  // namespace
}  // namespace talvoran::test
