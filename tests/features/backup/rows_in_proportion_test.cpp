#include <fmt/format.h>

#include <atomic>
#include <iostream>
#include <thread>

#include "features/backup/zip_archive.h"
#include "platform/files.h"
#include "platform/process.h"
#include "schema/migration_catalogue.h"
#include "schema/sql_script.h"
#include "support/command_test.h"

// What a restored archive costs the server stays in proportion to what it holds: the rows that the program makes
// from the archive's, and the memory of each statement that loads them.
namespace talvoran::test {
namespace {

class RowsInProportionTest : public CommandTest {
protected:
    /// A practice as the program of schema version `version` left it.
    std::string practice_at(unsigned version) {
        const std::string earlier = server.create_empty_database();
        const Db old = server.connect(earlier);
        old.execute("SET @codebook_url = '', @register_url = '', @today = '2026-01-01'");
        for (const SchemaMigration& migration : schema_migrations()) {
            if (migration.version > version) break;
            execute_sql_script(old, migration_script(migration.code));
            old.execute("INSERT INTO `db_migrace` (`verze`, `kod_migrace`, `popis`) VALUES (?, ?, ?)",
                        migration.version, migration.code, migration.description);
        }
        return earlier;
    }

    /// The dump tool's output of `from`, packed as a backup.
    fs::path backup_of(const std::string& from) {
        const fs::path file = sandbox.home() / "dump.sql";
        const auto outcome = platform::run_process(
            {.path = "mariadb-dump",
             .arguments = {"--no-defaults", "-h127.0.0.1", fmt::format("-P{}", server.port()), "-uroot",
                           "--default-character-set=utf8mb4", "--single-transaction", "--hex-blob", "--add-drop-table",
                           "--result-file=" + file.string(), "--", from},
             .environment = {{"MYSQL_PWD", DatabaseServer::root_password}}});
        EXPECT_TRUE(outcome.succeeded()) << outcome.errors;
        return packed(file);
    }

    fs::path packed(const fs::path& dump) {
        const fs::path archive = sandbox.home() / "archiv.zip";
        platform::remove_quietly(archive);
        backup::write_zip(archive, {{"talvoranais_dump.sql", dump}}, {});
        return archive;
    }
};

TEST_F(RowsInProportionTest, AdministratorsAndWorkplacesOfAnOlderBackupGetLinksInProportionToThem) {
    constexpr int each = 300;
    const std::string earlier = practice_at(43);
    {
        const Db old = server.connect(earlier);
        old.execute(fmt::format(
            "INSERT IGNORE INTO pracoviste (id, icz, icp, pcz, odbornost_kod, odbornost_preskripce, nazev, "
            "jmenovka_pracoviste, typ_pracoviste) SELECT seq, '00000000', LPAD(seq, 8, '0'), '000', '001', '001', "
            "CONCAT('Ambulance ', seq), 'Ambulance', 'Ambulance' FROM seq_1_to_{}",
            each));
        old.execute(
            fmt::format("INSERT INTO uzivatele (username, password_hash, cele_jmeno, kategorie_role, pracoviste_id) "
                        "SELECT CONCAT('spravce', seq), '', CONCAT('Správce ', seq), 'Správce', seq FROM seq_1_to_{}",
                        each));
    }
    const fs::path archive = backup_of(earlier);
    server.connect().execute("DROP DATABASE `" + earlier + "`");

    call("restore_database_backup_zip", {{"zipPath", archive}});
    const std::int64_t users = count("uzivatele");
    const std::int64_t workplaces = count("pracoviste");
    EXPECT_EQ(workplaces, each);
    EXPECT_LE(count("uzivatele_pracoviste"), users + workplaces);
    // Each administrator keeps its own workplace, and the built-in one works at every workplace.
    EXPECT_EQ(count("uzivatele_pracoviste u JOIN uzivatele z ON z.id = u.uzivatel_id "
                    "WHERE z.pracoviste_id = u.pracoviste_id AND u.je_vychozi"),
              users);
    EXPECT_EQ(count("uzivatele_pracoviste u JOIN uzivatele z ON z.id = u.uzivatel_id WHERE z.username = 'talvoran'"),
              workplaces);
}

TEST_F(RowsInProportionTest, OneLongInsertOfASmallArchiveReachesTheServerInPartsOfBoundedMemory) {
    // Half a million rows of a few bytes in one statement of 6 MB; its archive has some 20 KB.
    constexpr int rows = 500'000;
    std::string dump = "INSERT INTO `uzivatele_pracoviste` VALUES ";
    // Users from 2 on: the practice's administrator 1 may keep its row.
    for (int i = 1; i <= rows; ++i) dump += fmt::format("{}({},1,0)", i == 1 ? "" : ",", i + 1);
    dump += ";\n";
    const fs::path file = sandbox.write("dump.sql", dump);
    const fs::path archive = packed(file);

    // The most memory that a session of the restore's own loading account has held, as the server counts it.
    std::atomic<bool> done = false;
    std::int64_t peak = 0;
    std::thread watch([&] {
        const Db watching = server.connect();
        while (!done) {
            peak = std::max(peak, watching.one<std::int64_t>(
                                      "SELECT CAST(COALESCE(MAX(MAX_MEMORY_USED), 0) AS SIGNED) FROM "
                                      "information_schema.PROCESSLIST WHERE USER LIKE 'talvoran\\_obnova\\_%'"));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const auto restored = failure_of([&] { call("restore_database_backup_zip", {{"zipPath", archive}}); });
    done = true;
    watch.join();
    ASSERT_EQ(restored, std::nullopt);
    EXPECT_GE(count("uzivatele_pracoviste"), rows);
    std::cout << fmt::format("a statement of {:.1f} MB with {} rows: the loading session held at most {:.1f} MB\n",
                             static_cast<double>(dump.size()) / (1 << 20), rows, static_cast<double>(peak) / (1 << 20));
    EXPECT_GT(peak, 0) << "the loading session was seen";
    EXPECT_LT(peak, 32 << 20);
}

}  // namespace
}  // namespace talvoran::test
