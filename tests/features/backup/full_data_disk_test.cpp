/*
 * Runs a restore, a take-over, a backup and a plain write against a server whose data folder is
 * limited to 320 MB, and checks what is said and kept when the space runs out. The fixture starts
 * the server, fills a practice with 20,000 patients and visits and logs a user in. A test then
 * calls fill_disk, runs the command, compares fingerprints or counts and calls make_room before it
 * tries again. The last test needs no server: it checks how error codes and texts are sorted into
 * disk-full and other failures.
 */
#include <gmock/gmock.h>

#include <optional>

#include "core/text.h"
#include "crypto/passwords.h"
#include "db/temporary_space.h"
#include "features/legacy_import/export_file.h"
#include "support/database_server.h"
#include "support/sandbox.h"
#include "support/workstation.h"

// A server whose data folder is a small file system of its own, filled to a reserve by a file of the test's: the
// restore and the take-over say that the server's disk is full, change nothing, and go through once there is room
// again; a backup, which writes nothing there, goes through.
namespace talvoran::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::StartsWith;

class FullDataDisk : public testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test's body from running, so the empty `server` and
        // `station` are never used on a machine without such a disk.
        if (const std::string why_not = DatabaseServer::why_no_small_data_disk(); !why_not.empty())
            GTEST_SKIP() << why_not;
        // The folder must exist before the server starts, because the server is told to keep its
        // Aria log there.
        fs::create_directories(sandbox.home() / "aria");
        // Every table in a file of its own, as a practice's server keeps them. The engine's own files have their
        // room from the start, and the log of the server's own tables lies outside, so that only tables fill.
        server.emplace(DatabaseServer::Tuning::for_tests,
                       DatabaseServer::Setup{
                           .options = {"--innodb-file-per-table=1", "--innodb-autoextend-increment=1",
                                       "--innodb-data-file-path=ibdata1:48M", "--innodb-temp-data-file-path=ibtmp1:12M",
                                       "--aria-log-dir-path=" + (sandbox.home() / "aria").string()},
                           .data_folder_size = "320m"});
        database = create_migrated_database(*server);
        station.emplace(*server, database);
        const Db db = practice();
        db.execute("UPDATE uzivatele SET password_hash = ? WHERE username = 'talvoran'", hash_user_password("heslo"));
        ASSERT_TRUE(station->run("login_user", {{"username", "talvoran"}, {"password", "heslo"}}).ok);
        // seq_1_to_20000 is a virtual table of MariaDB's Sequence engine and yields the numbers
        // without storing them. LPAD makes distinct ten-digit values: 7 becomes 0000000007.
        db.execute(
            "INSERT INTO pacienti (jmeno, prijmeni, rodne_cislo, pojistovna_kod) SELECT 'Jan', CONCAT('Pacient ', "
            "seq), LPAD(seq, 10, '0'), '111' FROM seq_1_to_20000");
        // The remainder runs from 0 to 19999, so each patient gets one visit provided that the ids
        // are consecutive; 20000 gives 0, the first patient. The note is 25 bytes repeated 40
        // times, about 20 MB over all rows.
        db.execute(
            "INSERT INTO navstevy (pacient_id, datum, zaznam_dekurz) SELECT (SELECT MIN(id) FROM pacienti) + seq % "
            "20000, '2025-01-01', REPEAT('Kontrola, tlak v normě. ', 40) FROM seq_1_to_20000");
    }

    Db practice() const { return server->connect(database); }
    // Covers the two tables that SetUp fills, which is enough to tell whether a refused command
    // changed the practice's rows.
    std::string fingerprint() const {
        std::string sums;
        for (const auto& [table, sum] :
             practice().all<std::tuple<std::string, std::int64_t>>("CHECKSUM TABLE pacienti, navstevy")) {
            sums += fmt::format("{} {}; ", table, sum);
        }
        return sums;
    }
    /// The room that the practice's own tables take now.
    std::int64_t practice_size() const {
        // InnoDB names a table's file as database/table, so the pattern picks this practice's
        // files.
        return server->connect().one<std::int64_t>(
            "SELECT SUM(ALLOCATED_SIZE) FROM information_schema.INNODB_SYS_TABLESPACES WHERE NAME LIKE ?",
            database + "/%");
    }
    /// Fills the data folder with a file of the test's, leaving `reserve` bytes.
    void fill_disk(std::int64_t reserve) const {
        // Inside the script $1 is the data folder. With 200 MiB free and a reserve of 1 MiB,
        // fallocate takes 199 MiB at once without writing them. The file has one fixed name, so
        // make_room must come before the next fill.
        server->run_beside_data(fmt::format(
            R"(free=$(df --output=avail -B1 "$1" | tail -n 1); fallocate -l $((free - {})) "$1/vypln" || exit 1)",
            reserve));
    }
    void make_room() const { server->run_beside_data(R"(rm "$1/vypln")"); }
    std::int64_t side_databases() const {
        // Each underscore is escaped, since LIKE would take it for any character: p__ becomes
        // p\_\_ and then gets the final percent sign.
        return server->connect().one<std::int64_t>(
            "SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name LIKE ?",
            replace_all(database + "__", "_", "\\_") + "%");
    }

    // Members are destroyed in reverse order: the workstation before its server, and the server
    // before the sandbox that holds its log folder.
    Sandbox sandbox;
    std::optional<DatabaseServer> server;
    std::string database;
    std::optional<Workstation> station;
};

TEST_F(FullDataDisk, ARestoreSaysThatTheServersDiskIsFullAtEachOfItsStepsAndGoesThroughWithRoomAgain) {
    const fs::path archive = sandbox.home() / "praxe.zip";
    ASSERT_TRUE(station->run("create_database_backup_zip", {{"targetZipPath", archive}}).ok);
    // Changes every second patient after the backup, so a restore that goes through has to alter
    // the fingerprint, which the last line of the test relies on.
    practice().execute("UPDATE pacienti SET prijmeni = CONCAT('Změněný ', id) WHERE id % 2 = 0");
    const std::string before = fingerprint();
    struct Moment {
        std::string name;
        std::int64_t reserve;
    };
    // No room for the working copy's tables; room for its tables, none for the backup's rows.
    for (const Moment& moment :
         {Moment{"the working copy's tables", 1 << 20}, Moment{"the backup's rows", practice_size() / 3 + (4 << 20)}}) {
        SCOPED_TRACE(moment.name);
        fill_disk(moment.reserve);
        const Reply refused = station->run("restore_database_backup_zip", {{"zipPath", archive}});
        EXPECT_FALSE(refused.ok);
        EXPECT_THAT(refused.text,
                    AllOf(StartsWith("Chyba při obnově databáze ze zálohy: databázový server nemohl zapsat nebo "
                                     "přečíst svůj soubor (dočasný soubor nebo soubor tabulky), nejčastěji proto, že "
                                     "je jeho disk plný"),
                          HasSubstr("Databáze zůstala beze změny. Uvolněte místo na disku databázového serveru a "
                                    "obnovu spusťte znovu. Podrobnosti: ")));
        EXPECT_EQ(fingerprint(), before);
        // Side databases must be gone even though the disk is still full at this point; room is
        // made only afterwards.
        EXPECT_EQ(side_databases(), 0);
        make_room();
    }
    const Reply restored = station->run("restore_database_backup_zip", {{"zipPath", archive}});
    EXPECT_TRUE(restored.ok) << restored.text;
    EXPECT_NE(fingerprint(), before);
}

TEST_F(FullDataDisk, ATakeOverOnAFullDiskSaysItAndABackupGoesThrough) {
    std::vector<std::vector<std::string>> patients;
    // The names alone come to some 6 MB, well beyond the 1 MiB left free below.
    for (int i = 1; i <= 30000; ++i)
        patients.push_back({fmt::format("p{}", i), fmt::format("Převzatý {} {}", i, std::string(200, 'x'))});
    sandbox.write("export/Pacienti.xml", export_xml({"Id", "Příjmení"}, patients));
    const std::string before = fingerprint();
    fill_disk(1 << 20);

    const Reply taken_over =
        station->run("run_fm_export_import", {{"folderPath", sandbox.home() / "export"}, {"allowOverwrite", true}});
    EXPECT_FALSE(taken_over.ok);
    EXPECT_THAT(taken_over.text, AllOf(HasSubstr("nejčastěji proto, že je jeho disk plný"),
                                       HasSubstr("Uvolněte místo na disku databázového serveru a převzetí spusťte "
                                                 "znovu.")));
    EXPECT_EQ(fingerprint(), before);

    // A backup reads the data and writes its archive elsewhere.
    const Reply backed_up = station->run("create_database_backup_zip", {{"targetZipPath", sandbox.home() / "z.zip"}});
    EXPECT_TRUE(backed_up.ok) << backed_up.text;

    make_room();
    const Reply again =
        station->run("run_fm_export_import", {{"folderPath", sandbox.home() / "export"}, {"allowOverwrite", true}});
    EXPECT_TRUE(again.ok) << again.text;
}

// Any command's write, not only a restore's: the server's disk full is said in Czech with what was not done.
TEST_F(FullDataDisk, AWriteOnAFullDiskSaysSoInCzechAndNothingIsSaved) {
    const std::int64_t visits = practice().one<std::int64_t>("SELECT COUNT(*) FROM navstevy");
    fill_disk(1 << 20);
    // The two texts frame the error: on_failure gives its opening words, and telling_held says
    // what became of the data.
    const Db station_db = practice().telling_held("nic se neuložilo.").on_failure("Chyba při ukládání návštěvy: ");
    std::string said;
    RefusalKind kind = RefusalKind::other;
    try {
        // About 100 MB of notes in a single statement. InnoDB undoes a failed statement as a
        // whole, so the count of visits must be the same afterwards.
        station_db.execute(
            "INSERT INTO navstevy (pacient_id, datum, zaznam_dekurz) SELECT (SELECT MIN(id) FROM pacienti), "
            "'2025-01-02', REPEAT('Kontrola, tlak v normě. ', 40) FROM seq_1_to_100000");
    } catch (const DbError& refused) {
        // Had nothing been thrown, `said` would stay empty and the check of its opening words
        // would fail.
        said = refused.what();
        kind = refused.refusal().kind;
    }
    make_room();
    EXPECT_THAT(said, StartsWith("Chyba při ukládání návštěvy: Disk databázového serveru je plný; nic se neuložilo. "
                                 "Uvolněte na něm místo a zkuste to znovu. Podrobnosti: error returned from "
                                 "database: "));
    EXPECT_EQ(kind, RefusalKind::disk_full);
    EXPECT_EQ(practice().one<std::int64_t>("SELECT COUNT(*) FROM navstevy"), visits);
}

TEST(FullDataDiskWords, EveryWayTheServerSaysItsDiskIsFullIsKnownAndNothingElse) {
    struct Case {
        unsigned code;
        std::string said;
        bool full;
    };
    // Code 1005 stands on both sides: errno 28 and 135 mean no room, while 150 is a badly formed
    // foreign key, so the text must be read as well. With code 0 the number has to be found in the
    // client's own line, here 1114.
    const std::vector<Case> cases = {
        {1005, "Can't create table `p__obnova_1`.`pacienti` (errno: 135 \"No more room in record file\")", true},
        {1005, "Can't create table `p`.`x` (errno: 28 \"No space left on device\")", true},
        {0, "ERROR 1114 (HY000) at line 40: The table 'navstevy' is full", true},
        {1114, "The table 'navstevy' is full", true},
        {1021, "Disk full (./p/x.ibd); waiting for someone to free some space...", true},
        {3, "Error writing file './ddl_recovery.log' (Errcode: 28 \"No space left on device\")", true},
        {1030, "Got error 135 \"No more room in record file\" from storage engine InnoDB", true},
        {1026, "Error writing file './p/x.frm'", true},
        {1005, "Can't create table `p`.`x` (errno: 150 \"Foreign key constraint is incorrectly formed\")", false},
        {1062, "Duplicate entry '1' for key 'PRIMARY'", false},
        {1205, "Lock wait timeout exceeded; try restarting transaction", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ran_out_of_disk_space(c.code, c.said), c.full) << c.code << " " << c.said;
}

}  // namespace
}  // namespace talvoran::test
