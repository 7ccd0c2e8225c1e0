#include <gmock/gmock.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "core/text.h"
#include "features/backup/zip_archive.h"
#include "platform/files.h"
#include "support/database_server.h"
#include "support/driver_process.h"
#include "support/sandbox.h"
#include "support/timing.h"
#include "support/workstation.h"

// A restore of some seconds is killed at several moments: the program (as a workstation losing power), the client
// that loads the dump, the server. Each time the practice must have its data as before or as restored, be told
// which, and get the restored data with the program's own commands.
namespace talvoran::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::AnyOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

/// The loader of the dump's rows that `parent` started, if it runs; the one that reads the dump's journal before it
/// takes statements of its bound alone.
std::optional<pid_t> client_of(long parent) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const auto stat = platform::try_read_file(entry.path() / "stat");
        if (!stat) continue;
        const auto command_line = platform::try_read_file(entry.path() / "cmdline");
        if (!command_line || !contains(*command_line, "--max-allowed-packet=1G")) continue;
        const auto name_end = stat->rfind(')');
        if (name_end == std::string::npos || !contains(*stat, "(mariadb)")) continue;
        const auto fields = split_whitespace(std::string_view(*stat).substr(name_end + 1));
        if (fields.size() > 1 && fields[1] == std::to_string(parent)) return std::stoi(entry.path().filename());
    }
    return std::nullopt;
}

bool runs(pid_t pid) {
    const auto stat = platform::try_read_file(fs::path("/proc") / std::to_string(pid) / "stat");
    return stat && !contains(*stat, ") Z ");
}

class InterruptedRestoreTest : public testing::Test {
protected:
    InterruptedRestoreTest() : database(create_migrated_database(server)) {
        const Db db = live();
        db.execute(
            "INSERT INTO pacienti (jmeno, prijmeni, rodne_cislo, pojistovna_kod) "
            "SELECT 'Jan', CONCAT('Pacient ', seq), LPAD(seq, 10, '0'), '111' FROM seq_1_to_5000");
        db.execute(
            "INSERT INTO navstevy (pacient_id, datum, zaznam_dekurz) "
            "SELECT (SELECT MIN(id) FROM pacienti) + seq % 5000, '2025-01-01' + INTERVAL seq % 365 DAY, "
            "REPEAT(CONCAT('Kontrola ', seq, ', tlak v normě. '), 6) FROM seq_1_to_50000");
        restored = fingerprint();
        backup(archive);
        db.execute("UPDATE pacienti SET prijmeni = CONCAT('Změněný ', id) WHERE id % 2 = 0");
        db.execute("UPDATE navstevy SET zaznam_dekurz = CONCAT('Opraveno. ', zaznam_dekurz) WHERE id % 3 = 0");
        earlier = fingerprint();
        backup(earlier_archive);
    }
    ~InterruptedRestoreTest() override {
        failure_of([&] { server.connect().execute("DROP DATABASE " + database); });
    }

    Db live() const { return server.connect(database); }
    /// Which data the practice has.
    std::string fingerprint() const {
        std::string sums;
        for (const auto& [table, sum] :
             live().all<std::tuple<std::string, std::int64_t>>("CHECKSUM TABLE pacienti, navstevy")) {
            sums += fmt::format("{} {}; ", table, sum);
        }
        return sums;
    }
    std::unique_ptr<DriverProcess> start_driver() {
        return std::make_unique<DriverProcess>(sandbox.home(), fmt::format("driver{}", ++drivers),
                                               server.url(database));
    }
    /// The reply to request `id`, once it came.
    static json reply_of(const DriverProcess& driver, long id) {
        json reply;
        wait_until("the reply", [&] {
            const auto replies = driver.replies();
            if (!replies.contains(id)) return false;
            reply = replies.at(id);
            return true;
        });
        return reply;
    }
    void backup(const fs::path& target) {
        const auto driver = start_driver();
        driver->send(1, "create_database_backup_zip", {{"targetZipPath", target}});
        ASSERT_TRUE(reply_of(*driver, 1).contains("ok"));
        driver->finish();
    }
    /// Restores through the program and waits for the answer.
    json restore(DriverProcess& driver, const fs::path& from, long id) {
        driver.send(id, "restore_database_backup_zip", {{"zipPath", from}});
        return reply_of(driver, id);
    }
    /// Whether the program left its mark of a restore under way: it takes it away only once the restore is whole,
    /// which can be before its answer leaves.
    bool restore_marked() const {
        const std::string name = "restore_" + database + ".json";
        for (const auto& entry : fs::recursive_directory_iterator(sandbox.home())) {
            if (entry.path().filename() == name) return true;
        }
        return false;
    }
    std::int64_t restore_databases_left() const {
        return server.connect().one<std::int64_t>(
            "SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name IN (?, ?)", database + "__obnova",
            database + "__pred_obnovou");
    }

    DatabaseServer& server = DatabaseServer::shared();
    Sandbox sandbox;
    const std::string database;
    const fs::path archive = sandbox.home() / "zaloha.zip";
    const fs::path earlier_archive = sandbox.home() / "pred.zip";
    std::string restored;
    std::string earlier;
    int drivers = 0;
};

TEST_F(InterruptedRestoreTest, AKilledRestoreLeavesTheDataAsBeforeOrAsRestoredAndSaysWhich) {
    ASSERT_NE(restored, earlier);
    // How long the client loads, to kill it at fractions of that.
    auto first = start_driver();
    first->send(1, "restore_database_backup_zip", {{"zipPath", archive}});
    std::optional<pid_t> client;
    wait_until("the client loads", [&] { return (client = client_of(first->id())).has_value(); });
    const auto loading_began = std::chrono::steady_clock::now();
    wait_until(
        "the client ends", [&] { return !runs(*client); }, 120s);
    const auto load = std::chrono::steady_clock::now() - loading_began;
    EXPECT_TRUE(reply_of(*first, 1).contains("ok"));
    EXPECT_EQ(fingerprint(), restored);
    EXPECT_GT(load, 1s) << "a load of some seconds";
    first->finish();

    enum class Killed { program, loader, server };
    struct Round {
        Killed killed;
        double at;
    };
    int rounds_done = 0;
    for (const Round round : {Round{Killed::program, 0.1}, Round{Killed::program, 0.5}, Round{Killed::program, 0.9},
                              Round{Killed::loader, 0.5}, Round{Killed::server, 0.5}}) {
        SCOPED_TRACE(fmt::format("{} killed at {:.0f} % of the load",
                                 round.killed == Killed::program  ? "the program"
                                 : round.killed == Killed::loader ? "the client"
                                                                  : "the server",
                                 round.at * 100));
        // Each round restores the other archive over what the one before restored.
        const bool backwards = (rounds_done++ % 2) == 0;
        const fs::path& from = backwards ? earlier_archive : archive;
        const std::string& before = backwards ? restored : earlier;
        const std::string& after = backwards ? earlier : restored;
        ASSERT_EQ(fingerprint(), before);
        auto driver = start_driver();
        driver->send(1, "restore_database_backup_zip", {{"zipPath", from}});
        wait_until("the client loads", [&] { return (client = client_of(driver->id())).has_value(); });
        std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::milliseconds>(load * round.at));

        std::optional<json> answer;
        bool finished_before = false;
        if (round.killed == Killed::program) {
            driver->kill();
            finished_before = driver->replies().contains(1) || !restore_marked();
            // No loader goes on working in the database after its program.
            std::this_thread::sleep_for(300ms);
            EXPECT_FALSE(runs(*client)) << "the client died with its program";
        } else if (round.killed == Killed::loader) {
            ::kill(*client, SIGKILL);
            answer = reply_of(*driver, 1);
            driver->finish();
        } else {
            server.kill();
            std::this_thread::sleep_for(300ms);
            server.start();
            answer = reply_of(*driver, 1);
            driver->finish();
        }
        const std::string now = fingerprint();
        EXPECT_THAT(now, AnyOf(before, after)) << "never half of each";
        if (answer) {
            EXPECT_THAT(answer->value("error", ""), AllOf(StartsWith("Chyba při obnově databáze ze zálohy: "),
                                                          EndsWith(" Databáze zůstala beze změny.")));
            EXPECT_EQ(now, before);
        }
        if (round.killed == Killed::loader) {
            EXPECT_EQ(answer->value("error", ""),
                      "Chyba při obnově databáze ze zálohy: klient mariadb byl ukončen "
                      "(signál 9). Databáze zůstala beze změny.");
        }

        // The next start says what became of the restore, and the program's own restore brings the data back.
        auto next = start_driver();
        next->send(1, "get_system_status", json::object());
        const std::string message = reply_of(*next, 1)["ok"]["dbMessage"];
        const std::string told = fmt::format("Obnova dat ze zálohy ({}) spuštěná ", from.string());
        if (finished_before) {
            EXPECT_EQ(now, after);
            EXPECT_THAT(message, Not(HasSubstr(told)));
        } else if (round.killed == Killed::program) {
            EXPECT_THAT(message,
                        AllOf(StartsWith("Připojeno k MariaDB " + database), HasSubstr(told),
                              EndsWith(now == before ? " nebyla dokončena: databáze zůstala ve stavu před obnovou."
                                                     : " byla přerušena až po načtení dat: databáze obsahuje data ze "
                                                       "zálohy.")));
        } else {
            EXPECT_THAT(message, AnyOf(Not(HasSubstr(told)),
                                       EndsWith(" nebyla dokončena: databáze zůstala ve stavu před obnovou.")));
        }
        EXPECT_EQ(restore_databases_left(), 0);
        EXPECT_TRUE(restore(*next, from, 2).contains("ok"));
        EXPECT_EQ(fingerprint(), after);
        next->finish();
    }
}

TEST_F(InterruptedRestoreTest, AKilledRestoreOfADumpThatOnlyChangesRowsLeavesTheDataAsBeforeOrAsChanged) {
    // Another tool's dump that fills a table it does not create: it replaces the practice's data whole.
    const fs::path changes = sandbox.home() / "zmeny.zip";
    backup::write_zip(changes, {},
                      {{"zmeny.sql",
                        "INSERT INTO `pracoviste` (`id`, `icz`, `icp`, `odbornost_kod`, `nazev`) VALUES "
                        "(9999, '1', '1', '001', 'Žďár');\n"}});
    const auto names = [&] { return join(live().all<std::string>("SELECT nazev FROM pracoviste ORDER BY id"), "|"); };
    const auto state = [&] { return fingerprint() + names(); };
    const std::string before = state();
    const auto back_to_earlier = [&] {
        if (state() == before) return;
        auto restoring = start_driver();
        EXPECT_TRUE(restore(*restoring, earlier_archive, 1).contains("ok"));
        restoring->finish();
    };
    auto first = start_driver();
    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(restore(*first, changes, 1).contains("ok"));
    const auto took = std::chrono::steady_clock::now() - began;
    first->finish();
    const std::string changed = state();
    back_to_earlier();
    ASSERT_EQ(state(), before);
    ASSERT_NE(changed, before);

    int marked_rounds = 0;
    for (const double at : {0.2, 0.5, 0.8}) {
        SCOPED_TRACE(fmt::format("the program killed at {:.0f} % of the restore", at * 100));
        auto driver = start_driver();
        driver->send(1, "restore_database_backup_zip", {{"zipPath", changes}});
        // A program killed while it still connects has begun nothing that the next start could tell of.
        wait_until("the restore begins", [&] {
            if (restore_marked()) return marked_rounds += 1;
            return int(driver->replies().contains(1));
        });
        std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::milliseconds>(took * at));
        driver->kill();
        const bool finished = driver->replies().contains(1) || !restore_marked();
        const std::string now = state();
        EXPECT_THAT(now, AnyOf(before, changed)) << "never half of each";
        // The server finishes a statement of the dead program before it lets its lock go: the next start comes after.
        // The program copies the practice's rows from a session in the practice's database.
        wait_until("the dead program's statement ends", [&] {
            return server.connect().one<std::int64_t>(
                       "SELECT COUNT(*) FROM information_schema.processlist WHERE db IN (?, ?)", database,
                       database + "__obnova") == 0;
        });

        auto next = start_driver();
        next->send(1, "get_system_status", json::object());
        const std::string message = reply_of(*next, 1)["ok"]["dbMessage"];
        if (!finished) {
            EXPECT_THAT(message, HasSubstr(now == before ? " nebyla dokončena: databáze zůstala ve stavu před obnovou."
                                                         : " byla přerušena až po načtení dat: databáze obsahuje "
                                                           "data ze zálohy."));
        }
        EXPECT_EQ(restore_databases_left(), 0);
        next->finish();
        back_to_earlier();
    }
    EXPECT_GT(marked_rounds, 0) << "the program's mark of a restore under way was never seen";
}

}  // namespace
}  // namespace talvoran::test
