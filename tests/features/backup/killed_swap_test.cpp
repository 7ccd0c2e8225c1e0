#include <gmock/gmock.h>

#include <thread>

#include "core/text.h"
#include "crypto/passwords.h"
#include "db/data_generation.h"
#include "support/database_server.h"
#include "support/driver_process.h"
#include "support/sandbox.h"
#include "support/timing.h"
#include "support/workstation.h"

// The server killed during a restore's swap, and just after it, several times in a row on one server whose tables
// each have a file of their own, as a practice's server keeps them, and once on each of fresh servers: each time it
// starts again, and the practice has its data as before or as restored, told once. So too with the program killed, or
// the server refusing, between the swap's two renames.
namespace talvoran::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::AnyOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class KilledSwapTest : public testing::Test {
public:
    KilledSwapTest() : database(create_migrated_database(server)) {
        // A password that the stations log in with, in the backups too.
        live().execute("UPDATE uzivatele SET password_hash = ? WHERE username = 'talvoran'",
                       hash_user_password("heslo"));
        live().execute(
            "INSERT INTO pacienti (jmeno, prijmeni, rodne_cislo, pojistovna_kod) "
            "SELECT 'Jan', CONCAT('Pacient ', seq), LPAD(seq, 10, '0'), '111' FROM seq_1_to_300");
        restored = fingerprint();
        backup(archive);
        live().execute("UPDATE pacienti SET prijmeni = CONCAT('Změněný ', id)");
        earlier = fingerprint();
        backup(earlier_archive);
    }

    Db live() const { return server.connect(database); }
    std::string fingerprint() const {
        const auto [table, sum] = live().one<std::tuple<std::string, std::int64_t>>("CHECKSUM TABLE pacienti");
        return fmt::format("{} {}", table, sum);
    }
    std::unique_ptr<DriverProcess> start_driver() {
        return std::make_unique<DriverProcess>(sandbox.home(), fmt::format("driver{}", ++drivers),
                                               server.url(database));
    }
    void backup(const fs::path& target) {
        const auto driver = start_driver();
        ASSERT_TRUE(driver->run(1, "create_database_backup_zip", {{"targetZipPath", target}}).contains("ok"));
        driver->finish();
    }
    std::string status_at_start() {
        auto next = start_driver();
        const std::string message = next->run(1, "get_system_status", json::object())["ok"]["dbMessage"];
        next->finish();
        return message;
    }
    /// A database beside the practice whose folder the server could not remove stays, emptied and marked as no
    /// restore's; no table of data stays beside the practice.
    std::int64_t tables_beside_the_practice() const {
        return server.connect().one<std::int64_t>(
            "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema LIKE ? AND table_name <> "
            "'znacka_obnovy'",
            replace_all(database + "__", "_", "\\_") + "%");
    }
    /// Whether the swap waits for a reader of the practice's tables.
    bool swap_waits() const { return server.swap_waits(database); }
    /// Whether the swap's second rename, which brings the tables of `loaded`, waits for a reader of them.
    bool second_rename_waits(const Db& root, const std::string& loaded) const {
        return root.one<std::int64_t>(
                   "SELECT COUNT(*) FROM information_schema.processlist WHERE state = 'Waiting for table metadata "
                   "lock' AND info LIKE ?",
                   fmt::format("RENAME TABLE `{}`.%", replace_all(loaded, "_", "\\_"))) > 0;
    }
    /// The side database that the restore loaded the backup into.
    std::string loaded_side(const Db& root) const {
        return root.one<std::string>("SELECT schema_name FROM information_schema.schemata WHERE schema_name LIKE ?",
                                     replace_all(database + "__obnova_", "_", "\\_") + "%");
    }
    /// Holds the swap between its two statements: a reader of the backup's tables, returned, keeps the second waiting
    /// once `reader` of the practice's lets the first go.
    Db hold_second_rename(const Db& reader, const Db& root, const std::string& loaded) {
        const Db loaded_reader = server.connect(loaded);
        loaded_reader.execute("START TRANSACTION");
        loaded_reader.one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
        reader.execute("COMMIT");
        wait_until(
            "the backup's tables wait", [&] { return second_rename_waits(root, loaded); }, 60s);
        return loaded_reader;
    }

    /// A restore of the backup sent to a program of its own, its swap held by a reader of the practice's patients;
    /// `loaded` names the database that the backup was loaded into.
    struct HeldSwap {
        Db reader;
        std::unique_ptr<DriverProcess> driver;
        Db root;
        std::string loaded;
    };
    HeldSwap restore_held_at_the_swap() {
        Db reader = live();
        reader.execute("START TRANSACTION");
        reader.one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
        auto driver = start_driver();
        driver->send(1, "restore_database_backup_zip", {{"zipPath", archive}});
        Db root = server.connect();
        wait_until(
            "the swap waits", [&] { return swap_waits(); }, driver_reply_wait);
        std::string loaded =
            root.one<std::string>("SELECT schema_name FROM information_schema.schemata WHERE schema_name LIKE ?",
                                  replace_all(database + "__obnova_", "_", "\\_") + "%");
        return {std::move(reader), std::move(driver), std::move(root), std::move(loaded)};
    }

    /// Restores the data that the practice does not have, kills the server `after` the swap was let go, starts it
    /// again and checks what the practice has and is told.
    void kill_during_swap(std::chrono::milliseconds after) {
        kill_during_swap([&](const Db& reader, const Db&) {
            reader.execute("COMMIT");
            std::this_thread::sleep_for(after);
        });
    }
    /// As above, the server killed once `until_kill` returns, given the reader that holds the swap; `before_start`
    /// runs once the server is up again, before the program's next start.
    void kill_during_swap(const std::function<void(const Db& reader, const Db& root)>& until_kill,
                          const std::function<void()>& before_start = {}) {
        const std::string before = fingerprint();
        const bool backwards = before == restored;
        const fs::path& from = backwards ? earlier_archive : archive;
        const std::string& after_restore = backwards ? earlier : restored;
        // A reader holds the swap until the kill's moment is measured from its release.
        const Db reader = live();
        reader.execute("START TRANSACTION");
        reader.one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
        auto driver = start_driver();
        driver->send(1, "restore_database_backup_zip", {{"zipPath", from}});
        const Db root = server.connect();
        wait_until(
            "the swap waits", [&] { return swap_waits(); }, driver_reply_wait);
        until_kill(reader, root);
        server.kill();
        // The program answers while the server is down.
        const json answer = driver->reply_to(1);
        driver->finish();
        // The fault was a server that would not start: its recovery could not replay a rename of a table's file.
        server.start();
        if (before_start) before_start();
        // The program's next start finishes a swap cut short between its statements.
        const std::string message = status_at_start();

        const std::string now = fingerprint();
        ASSERT_THAT(now, AnyOf(before, after_restore)) << "never half of each";
        (now == before ? as_before : as_restored) += 1;
        const std::string error = answer.value("error", "");
        const std::string in_place = "MariaDB databáze není po obnově připojena: data ze zálohy už v databázi jsou";
        if (error.starts_with(in_place)) {
            EXPECT_EQ(now, after_restore);
            EXPECT_THAT(error, AllOf(HasSubstr(", databázový server však po výměně dat přestal odpovídat. "),
                                     HasSubstr(" Podrobnosti: "), Not(HasSubstr("nainstalován"))));
        } else if (!error.empty()) {
            EXPECT_THAT(error, AnyOf(HasSubstr(". Databáze zůstala beze změny."),
                                     HasSubstr(" Zda databáze obsahuje data ze zálohy, nebo data před obnovou, řekne "
                                               "program při příštím spuštění.")));
            if (contains(error, ". Databáze zůstala beze změny.")) {
                EXPECT_EQ(now, before);
            }
        }

        const std::string told = fmt::format("Obnova dat ze zálohy ({}) spuštěná ", from.string());
        const std::string as_restored_told = " byla přerušena až po načtení dat: databáze obsahuje data ze zálohy.";
        if (now == after_restore && contains(error, " Zda databáze obsahuje data ze zálohy")) {
            EXPECT_THAT(message, AllOf(HasSubstr(told), HasSubstr(as_restored_told)));
        } else if (now == after_restore) {
            // Killed after the restore's last statement, which removes its note, only its count was lost.
            EXPECT_THAT(message, AnyOf(Not(HasSubstr(told)), HasSubstr(as_restored_told)));
        } else {
            EXPECT_THAT(message, AnyOf(Not(HasSubstr(told)), HasSubstr(" nebyla dokončena: databáze zůstala ve stavu "
                                                                       "před obnovou.")));
        }
        EXPECT_THAT(status_at_start(), Not(HasSubstr("Obnova dat ze zálohy"))) << "told once";
        EXPECT_EQ(tables_beside_the_practice(), 0);
    }

    DatabaseServer server{DatabaseServer::Tuning::for_measuring};
    Sandbox sandbox;
    const std::string database;
    const fs::path archive = sandbox.home() / "zaloha.zip";
    const fs::path earlier_archive = sandbox.home() / "pred.zip";
    std::string restored;
    std::string earlier;
    int drivers = 0;
    int as_before = 0;
    int as_restored = 0;
};

/// Moments from the swap's start as the test sees it, the release of the reader that held it, spread over the
/// swap's renames, which take some 100 to 300 ms on this server, and past them.
constexpr std::chrono::milliseconds spread_moments[] = {0ms,   5ms,   10ms,  15ms,  20ms,  25ms, 30ms,
                                                        35ms,  40ms,  45ms,  50ms,  60ms,  70ms, 85ms,
                                                        100ms, 130ms, 160ms, 200ms, 300ms, 500ms};

TEST_F(KilledSwapTest, AServerKilledAgainAndAgainDuringOrJustAfterTheSwapStartsAndTellsTheOutcomeOnce) {
    ASSERT_NE(restored, earlier);
    int rounds = 0;
    for (const auto after : spread_moments) {
        SCOPED_TRACE(
            fmt::format("round {}: the server killed {} ms after the swap was let go", ++rounds, after.count()));
        kill_during_swap(after);
        if (HasFatalFailure()) return;
    }
    // What the rounds came to: the measured moments are the same whatever the machine, the outcome need not be.
    std::cout << fmt::format("as before: {}, as restored: {}\n", as_before, as_restored);
}

// The practice's tables have gone beside it and the backup's wait to come in, held by a reader, when the server is
// killed: the next start brings them in, over a data mark that a workstation's login made meanwhile.
TEST_F(KilledSwapTest, AServerKilledBetweenTheSwapsTwoStatementsStartsWithTheBackupsDataAndTellsItOnce) {
    kill_during_swap(
        [&](const Db& reader, const Db& root) {
            const std::string loaded = loaded_side(root);
            const Db loaded_reader = hold_second_rename(reader, root, loaded);
            // The practice's own went first.
            EXPECT_EQ(root.one<std::int64_t>(
                          "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = ? AND table_name = "
                          "'pacienti'",
                          replace_all(loaded, "__obnova_", "__pred_obnovou_")),
                      1);
        },
        [&] { prepare_data_generation(live()); });
    EXPECT_EQ(as_restored, 1);
}

// The same cut, and stations that ran all along: the first command that finds the practice without its tables
// finishes the swap, as a start would; meanwhile every command says so, and no account is said to be missing.
TEST_F(KilledSwapTest, AStationRunningAllAlongFinishesASwapCutByTheServersDeathAtItsNextCommand) {
    const json account = {{"username", "talvoran"}, {"password", "heslo"}};
    const auto logged_in = start_driver();
    ASSERT_TRUE(logged_in->run(1, "login_user", account).contains("ok"));
    const auto at_login = start_driver();
    const std::string finishing = SwapBeingFinished().what();
    kill_during_swap(
        [&](const Db& reader, const Db& root) {
            const std::string loaded = loaded_side(root);
            const Db loaded_reader = hold_second_rename(reader, root, loaded);
        },
        [&] {
            // Another station is finishing it.
            const Db holder = live();
            ASSERT_EQ(holder.one<std::int64_t>("SELECT GET_LOCK(MD5(CONCAT(DATABASE(), '/', ?)), 0)",
                                               std::string(whole_database_lock)),
                      1);
            EXPECT_EQ(logged_in->run(2, "get_patients", json::object()).value("error", ""), finishing);
            EXPECT_EQ(at_login->run(1, "get_user_login_options", {{"username", "talvoran"}}).value("error", ""),
                      finishing);
            EXPECT_EQ(at_login->run(2, "login_user", account).value("error", ""), finishing);
            holder.execute("DO RELEASE_LOCK(MD5(CONCAT(DATABASE(), '/', ?)))", std::string(whole_database_lock));

            const json options = at_login->run(3, "get_user_login_options", {{"username", "talvoran"}});
            EXPECT_EQ(options["ok"]["found"], true) << options.dump();
            EXPECT_EQ(fingerprint(), restored) << "finished by the station's command";
            const json session = at_login->run(4, "login_user", account);
            EXPECT_TRUE(session.contains("ok")) << session.dump();
            EXPECT_EQ(logged_in->run(3, "get_patients", json::object()).value("error", ""), data_replaced);
            EXPECT_TRUE(at_login->run(5, "get_patients", json::object()).contains("ok"));
        });
    EXPECT_EQ(as_restored, 1);
    logged_in->finish();
    at_login->finish();
}

// The program dies while the swap's second rename waits for a reader of the backup's tables: the server, which
// carries the swap on for the dead program, gives up the wait and puts the practice's tables back.
TEST_F(KilledSwapTest, AProgramKilledWhileTheSwapBringsTheBackupsTablesLeavesThePracticeAsBeforeAndToldOnce) {
    const std::string before = fingerprint();
    HeldSwap held = restore_held_at_the_swap();
    const Db& reader = held.reader;
    const Db& root = held.root;
    const std::string& loaded = held.loaded;
    auto& driver = held.driver;
    const Db loaded_reader = hold_second_rename(reader, root, loaded);
    driver->kill();
    wait_until("the server ends the dead program's swap", [&] {
        return root.one<std::int64_t>(
                   "SELECT COUNT(*) FROM information_schema.processlist WHERE info LIKE 'RENAME TABLE %'") == 0;
    });
    loaded_reader.execute("COMMIT");
    EXPECT_EQ(fingerprint(), before);
    EXPECT_THAT(status_at_start(), HasSubstr(" nebyla dokončena: databáze zůstala ve stavu před obnovou."));
    EXPECT_THAT(status_at_start(), Not(HasSubstr("Obnova dat ze zálohy"))) << "told once";
    EXPECT_EQ(tables_beside_the_practice(), 0);
}

// The server refuses the swap's second rename (a table with a trigger cannot move to another database): the first is
// undone, the restore tells the server's words and leaves the practice as it was, and the next restore goes through.
TEST_F(KilledSwapTest, ASwapWhoseSecondRenameIsRefusedLeavesThePracticeAsItWasAndTellsTheServersWords) {
    const std::string before = fingerprint();
    HeldSwap held = restore_held_at_the_swap();
    const Db& reader = held.reader;
    const Db& root = held.root;
    const std::string& loaded = held.loaded;
    auto& driver = held.driver;
    root.execute(
        fmt::format("CREATE TRIGGER `{0}`.zdrzet BEFORE INSERT ON `{0}`.pacienti FOR EACH ROW SET "
                    "NEW.jmeno = NEW.jmeno",
                    loaded));
    reader.execute("COMMIT");
    const std::string error = driver->reply_to(1).value("error", "");
    driver->finish();
    EXPECT_THAT(error, AllOf(StartsWith("Chyba při obnově databáze ze zálohy: "),
                             HasSubstr(" Databáze zůstala beze změny."), HasSubstr("Trigger in wrong schema")));
    EXPECT_EQ(fingerprint(), before);
    EXPECT_EQ(tables_beside_the_practice(), 0);
    EXPECT_THAT(status_at_start(), Not(HasSubstr("Obnova dat ze zálohy")));
    // The practice's files went into the copy's folder and back: a power cut before the server's next checkpoint
    // has its recovery replay both moves, which it can only where the folder is still there.
    server.kill();
    server.start();
    EXPECT_EQ(fingerprint(), before);
    EXPECT_THAT(status_at_start(), Not(HasSubstr("Obnova dat ze zálohy")));

    const auto again = start_driver();
    EXPECT_TRUE(again->run(1, "restore_database_backup_zip", {{"zipPath", archive}}).contains("ok"));
    again->finish();
    EXPECT_EQ(fingerprint(), restored);
}

// The same moments, each on a server of its own that has known no restore before: a case each, so that the shards of
// the suite share them.
class KilledSwapOnAFreshServerTest : public KilledSwapTest,
                                     public testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(KilledSwapOnAFreshServerTest, AServerKilledOnceDuringOrJustAfterTheSwapStartsAndTellsTheOutcomeOnce) {
    kill_during_swap(GetParam());
}

INSTANTIATE_TEST_SUITE_P(EachMoment, KilledSwapOnAFreshServerTest, testing::ValuesIn(spread_moments),
                         [](const testing::TestParamInfo<std::chrono::milliseconds>& moment) {
                             return fmt::format("After{}ms", moment.param.count());
                         });

}  // namespace
}  // namespace talvoran::test
