#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

#include "core/text.h"
#include "crypto/passwords.h"
#include "db/data_generation.h"
#include "features/backup/zip_archive.h"
#include "platform/files.h"
#include "support/database_server.h"
#include "support/driver_process.h"
#include "support/sandbox.h"
#include "support/side_databases.h"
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
using testing::IsEmpty;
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

/// Whether `pid` has ended, is ending, or has a kill on its way, as a program's death sends its children: read at
/// once, it cannot pass by waiting for an end that came some other way.
bool ended_or_killed(pid_t pid) {
    const fs::path folder = fs::path("/proc") / std::to_string(pid);
    const auto status = platform::try_read_file(folder / "status");
    const auto stat = platform::try_read_file(folder / "stat");
    if (!status || !stat || !runs(pid)) return true;
    for (const auto line : split(*status, '\n')) {
        if (!line.starts_with("SigPnd:") && !line.starts_with("ShdPnd:")) continue;
        const std::uint64_t pending = std::stoull(std::string(trim_view(line.substr(7))), nullptr, 16);
        if (pending & (std::uint64_t{1} << (SIGKILL - 1))) return true;
    }
    // Once the kill is taken, the process is marked as exiting (the kernel's PF_EXITING) until it is gone.
    const auto fields = split_whitespace(std::string_view(*stat).substr(stat->rfind(')') + 1));
    constexpr std::uint64_t exiting = 0x4;
    return fields.size() > 6 && (std::stoull(std::string(fields[6])) & exiting) != 0;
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
    /// The program at a computer of its own, with its own folders.
    std::unique_ptr<DriverProcess> start_station(const std::string& computer, const std::string& practice) {
        const fs::path folders = sandbox.home() / computer;
        fs::create_directories(folders);
        return std::make_unique<DriverProcess>(sandbox.home(), fmt::format("driver{}", ++drivers), server.url(practice),
                                               std::map<std::string, std::string>{{"PROGRAMDATA", folders.string()}});
    }
    /// The server finishes a statement of a dead program before it lets its lock go.
    void wait_for_the_dead_programs_statements(const std::string& practice) const {
        wait_until("the dead program's statements end", [&] {
            return server.connect().one<std::int64_t>(
                       "SELECT COUNT(*) FROM information_schema.processlist WHERE (db = ? OR db LIKE ? OR db LIKE ?) "
                       "AND command <> 'Sleep'",
                       practice, side_pattern(practice, "obnova"), side_pattern(practice, "pred_obnovou")) == 0;
        });
    }
    /// The server lets a dead program's lock go only once it has seen its connection closed, which may come after
    /// its statements ended: until then a restore alive holds it, as far as any station can tell.
    void wait_for_the_dead_programs_lock() const {
        wait_until("the dead program's lock goes with its connection", [&] {
            return live().one<std::int64_t>("SELECT IS_FREE_LOCK(MD5(CONCAT(DATABASE(), '/', ?)))",
                                            std::string(whole_database_lock)) == 1;
        });
    }
    /// The names that the restores of `practice` give the databases beside it, of one kind, as a pattern of LIKE.
    static std::string side_pattern(const std::string& practice, std::string_view kind) {
        return replace_all(fmt::format("{}__{}_", practice, kind), "_", "\\_") + "%";
    }
    /// The database of that kind that a restore of the practice made, if there is one.
    std::string side_database(std::string_view kind) const {
        return server.connect()
            .first<std::string>("SELECT schema_name FROM information_schema.schemata WHERE schema_name LIKE ?",
                                side_pattern(database, kind))
            .value_or("");
    }
    /// Whether a statement that begins so waits for a table that the test holds.
    bool waits(std::string_view statement) const {
        return server.connect().one<std::int64_t>(
                   "SELECT COUNT(*) FROM information_schema.processlist WHERE state = 'Waiting for table metadata "
                   "lock' AND info LIKE CONCAT(?, '%')",
                   std::string(statement)) > 0;
    }
    bool swap_waits() const { return server.swap_waits(database); }
    /// Whether a program waits for the lock that a restore holds, or for a table that the dead restore's statement
    /// waits for too.
    bool waits_for_the_lock() const {
        return server.connect().one<std::int64_t>(
                   "SELECT COUNT(*) FROM information_schema.processlist WHERE state = 'User lock' OR (state = "
                   "'Waiting for table metadata lock' AND info NOT LIKE 'DROP %' AND info NOT LIKE 'RENAME %')") > 0;
    }
    /// The tables of the copy of the earlier data that a restore drops once it has swapped them out.
    std::int64_t tables_in_the_copy() const {
        return server.connect().one<std::int64_t>(
            "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema LIKE ?",
            side_pattern(database, "pred_obnovou"));
    }
    std::string status_at_start(const std::string& practice) {
        auto next = start_driver_for(practice);
        const std::string message = next->run(1, "get_system_status", json::object())["ok"]["dbMessage"];
        next->finish();
        return message;
    }
    std::unique_ptr<DriverProcess> start_driver_for(const std::string& practice) {
        return std::make_unique<DriverProcess>(sandbox.home(), fmt::format("driver{}", ++drivers),
                                               server.url(practice));
    }
    /// The reply to request `id`, once it came.
    static json reply_of(const DriverProcess& driver, long id) { return driver.reply_to(id); }
    void backup(const fs::path& target) {
        const auto driver = start_driver();
        driver->send(1, "create_database_backup_zip", {{"targetZipPath", target}});
        ASSERT_TRUE(reply_of(*driver, 1).contains("ok"));
        driver->finish();
    }
    /// The server killed as a power cut would and started again: the program's answer to its request 1. `once_down`
    /// runs as soon as the server is gone.
    json answer_after_a_power_cut_of_the_server(DriverProcess& driver, const std::function<void()>& once_down = {}) {
        server.kill();
        if (once_down) once_down();
        std::this_thread::sleep_for(300ms);
        server.start();
        const json answer = reply_of(driver, 1);
        driver.finish();
        return answer;
    }
    /// Restores through the program and waits for the answer.
    json restore(DriverProcess& driver, const fs::path& from, long id) {
        driver.send(id, "restore_database_backup_zip", {{"zipPath", from}});
        return reply_of(driver, id);
    }
    /// How many of the backup's visits the restore has loaded so far.
    std::int64_t visits_loaded() const {
        std::int64_t loaded = 0;
        // The table is made before the load begins, and goes with the database once the restore is over.
        failure_of([&] {
            loaded = server.connect().one<std::int64_t>(
                fmt::format("SELECT COUNT(*) FROM `{}`.navstevy", side_database("obnova")));
        });
        return loaded;
    }
    /// Whether a restore has made its databases beside the practice: it drops them only once the restore is whole,
    /// which can be before its answer leaves.
    bool restore_marked() const { return restore_databases_left() > 0; }
    /// The databases of the practice's restores that hold what a restore works on: one that a restore emptied waits
    /// only for the server's checkpoint, which the tests' servers may not reach, and holds nothing but its mark.
    std::int64_t restore_databases_left(const std::string& practice) const {
        const Db root = server.connect();
        std::int64_t left = 0;
        for (const std::string& name : root.all<std::string>(
                 "SELECT schema_name FROM information_schema.schemata WHERE schema_name LIKE ? OR schema_name LIKE ?",
                 side_pattern(practice, "obnova"), side_pattern(practice, "pred_obnovou"))) {
            if (!emptied_side_database(root, name)) ++left;
        }
        return left;
    }
    std::int64_t restore_databases_left() const { return restore_databases_left(database); }

    DatabaseServer& server = DatabaseServer::shared();
    Sandbox sandbox;
    const std::string database;
    const fs::path archive = sandbox.home() / "zaloha.zip";
    const fs::path earlier_archive = sandbox.home() / "pred.zip";
    static constexpr std::int64_t visits = 50000;
    std::string restored;
    std::string earlier;
    int drivers = 0;
};

TEST_F(InterruptedRestoreTest, AKilledRestoreLeavesTheDataAsBeforeOrAsRestoredAndSaysWhich) {
    ASSERT_NE(restored, earlier);
    auto first = start_driver();
    EXPECT_TRUE(restore(*first, archive, 1).contains("ok"));
    EXPECT_EQ(fingerprint(), restored);
    first->finish();

    enum class Killed { program, loader, server };
    struct Round {
        Killed killed;
        double at;
    };
    int rounds_done = 0;
    for (const Round round : {Round{Killed::program, 0.1}, Round{Killed::program, 0.5}, Round{Killed::program, 0.9},
                              Round{Killed::loader, 0.5}, Round{Killed::server, 0.5}}) {
        SCOPED_TRACE(fmt::format("{} killed at {:.0f} % of the visits loaded",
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
        std::optional<pid_t> client;
        wait_until("the client loads", [&] { return (client = client_of(driver->id())).has_value(); });
        // The moment is the load's, whatever the machine's pace: a share of the rows in, or the load over.
        wait_until("the share of the visits",
                   [&] { return visits_loaded() >= static_cast<std::int64_t>(visits * round.at) || !runs(*client); });
        if (round.killed != Killed::program) {
            // Held where it is, so that the kill lands in the load.
            ::kill(*client, SIGSTOP);
            ASSERT_TRUE(runs(*client)) << "the load ended before its share of the visits was seen";
        }

        std::optional<json> answer;
        bool finished_before = false;
        if (round.killed == Killed::program) {
            driver->kill();
            // No loader goes on working in the database after its program: its kill is sent as the program dies.
            EXPECT_TRUE(ended_or_killed(*client)) << "the client dies with its program";
            wait_for_the_dead_programs_statements(database);
            finished_before = driver->replies().contains(1) || !restore_marked();
        } else if (round.killed == Killed::loader) {
            ::kill(*client, SIGKILL);
            answer = reply_of(*driver, 1);
            driver->finish();
        } else {
            answer = answer_after_a_power_cut_of_the_server(*driver, [&] { ::kill(*client, SIGCONT); });
        }
        const std::string now = fingerprint();
        EXPECT_THAT(now, AnyOf(before, after)) << "never half of each";
        if (answer) {
            // What to do and the server's words may follow.
            EXPECT_THAT(answer->value("error", ""), AllOf(StartsWith("Chyba při obnově databáze ze zálohy: "),
                                                          HasSubstr(". Databáze zůstala beze změny.")));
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
        // The server finishes a statement of the dead program before it lets its lock go: the next start comes after.
        wait_for_the_dead_programs_statements(database);
        const bool finished = driver->replies().contains(1) || !restore_marked();
        const std::string now = state();
        EXPECT_THAT(now, AnyOf(before, changed)) << "never half of each";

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

TEST_F(InterruptedRestoreTest, AProgramOrServerKilledAtTheSwapOrAsTheOldCopyGoesLeavesOnePracticeAndNoCopy) {
    enum class Killed { program, server };
    enum class Held { swap, drop, last_drop, nothing };
    struct Round {
        Killed killed;
        Held held;
    };
    int rounds_done = 0;
    for (const Round round :
         {Round{Killed::program, Held::swap}, Round{Killed::program, Held::drop},
          Round{Killed::program, Held::last_drop}, Round{Killed::program, Held::nothing},
          Round{Killed::server, Held::swap}, Round{Killed::server, Held::drop}, Round{Killed::server, Held::nothing}}) {
        SCOPED_TRACE(fmt::format("the {} killed {}", round.killed == Killed::program ? "program" : "server",
                                 round.held == Held::swap   ? "while the restore waits to swap the tables"
                                 : round.held == Held::drop ? "while the restore drops the old copy, its tables gone"
                                 : round.held == Held::last_drop
                                     ? "while the restore drops the database that it loaded, its last statement"
                                     : "as soon as the practice shows the backup's rows"));
        const bool backwards = (rounds_done++ % 2) == 0;
        const fs::path& from = backwards ? archive : earlier_archive;
        const std::string& before = backwards ? earlier : restored;
        const std::string& after = backwards ? restored : earlier;
        ASSERT_EQ(fingerprint(), before);
        // Another station, logged in before, keeps writing in its diary meanwhile.
        live().execute("UPDATE uzivatele SET password_hash = ? WHERE username = 'talvoran'",
                       hash_user_password("heslo"));
        Workstation other(server, database);
        ASSERT_TRUE(other.run("login_user", {{"username", "talvoran"}, {"password", "heslo"}}).ok);
        std::atomic<bool> stop = false;
        std::vector<std::string> saved;
        // A save whose answer the server's death cut off may have been committed before it went.
        std::vector<std::string> unanswered;
        std::thread saving([&] {
            for (int entry = 0; !stop; ++entry) {
                const std::string summary = fmt::format("Stanice B {}", entry);
                const Reply reply =
                    other.run("save_calendar_event", {{"input", {{"dateStart", "2026-03-02"}, {"summary", summary}}}});
                if (reply.ok)
                    saved.push_back(summary);
                else if (reply.text != data_replaced && reply.text != talvoran::swap_waits)
                    unanswered.push_back(summary);
            }
        });
        const auto stop_saving = [&] {
            stop = true;
            if (saving.joinable()) saving.join();
        };
        const std::unique_ptr<void, std::function<void(void*)>> stops_saving(&stop, [&](void*) { stop_saving(); });
        // A reader of the practice's table holds the swap, which waits for it.
        const Db swap_holder = server.connect(database);
        swap_holder.execute("START TRANSACTION");
        swap_holder.one<std::int64_t>("SELECT COUNT(*) FROM pacienti WHERE id = 1");
        if (round.held == Held::nothing) swap_holder.execute("COMMIT");
        auto driver = start_driver();
        driver->send(1, "restore_database_backup_zip", {{"zipPath", from}});
        if (round.held == Held::nothing) {
            // The old tables are in the copy once the swap is done; the kill comes once their drop has begun.
            std::int64_t most = 0;
            wait_until(
                "the old copy's drop",
                [&] {
                    const std::int64_t now = tables_in_the_copy();
                    most = std::max(most, now);
                    return driver->replies().contains(1) || (most > 0 && now < most);
                },
                driver_reply_wait);
        } else {
            wait_until(
                "the swap waits", [&] { return swap_waits(); }, driver_reply_wait);
        }
        std::optional<Db> drop_holder;
        if (round.held == Held::drop || round.held == Held::last_drop) {
            // A reader of a side database's mark holds its drop, once its other tables are gone: the old copy's, or
            // that of the database that the backup was loaded into, whose drop ends the restore's work.
            drop_holder.emplace(server.connect());
            drop_holder->execute("START TRANSACTION");
            drop_holder->all<std::int64_t>(
                fmt::format("SELECT id FROM `{}`.znacka_obnovy",
                            side_database(round.held == Held::drop ? "pred_obnovou" : "obnova")));
            swap_holder.execute("COMMIT");
            wait_until("the old copy's drop waits", [&] { return waits("DROP DATABASE"); });
            EXPECT_EQ(fingerprint(), after) << "the practice shows the backup's rows";
        }

        std::optional<json> answer;
        std::optional<std::string> message;
        if (round.killed == Killed::program) {
            driver->kill();
            // The next start comes while the server still carries out what the dead program asked, and the dead
            // program's statement ends only once the start waits for it, or has answered.
            std::atomic<bool> answered = false;
            std::thread release([&] {
                while (!answered && !waits_for_the_lock()) std::this_thread::sleep_for(5ms);
                if (drop_holder) drop_holder->execute("COMMIT");
                swap_holder.try_execute("COMMIT");
            });
            const auto told = failure_of([&] { message = status_at_start(database); });
            answered = true;
            release.join();
            ASSERT_FALSE(told) << *told;
            wait_for_the_dead_programs_statements(database);
        } else {
            answer = answer_after_a_power_cut_of_the_server(*driver);
        }
        const std::string now = fingerprint();
        EXPECT_THAT(now, AnyOf(before, after)) << "never half of each";
        if (answer && answer->contains("error")) {
            // The restore's own words are true of what the server holds.
            const std::string error = answer->value("error", "");
            const std::string in_place = "MariaDB databáze není po obnově připojena: data ze zálohy už v databázi jsou";
            EXPECT_THAT(error, AnyOf(HasSubstr(". Databáze zůstala beze změny."), StartsWith(in_place),
                                     HasSubstr(" Zda databáze obsahuje data ze zálohy, nebo data před obnovou, řekne "
                                               "program při příštím spuštění.")));
            EXPECT_FALSE(now == after && contains(error, ". Databáze zůstala beze změny.")) << error;
            EXPECT_FALSE(now == before && error.starts_with(in_place)) << error;
        }

        const std::string told = fmt::format("Obnova dat ze zálohy ({}) spuštěná ", from.string());
        if (!message) message = status_at_start(database);
        if (answer && answer->contains("ok")) {
            EXPECT_EQ(now, after);
        } else if (now == after) {
            // Silent only where the dead restore's last statement, which the server finished, left nothing to tell.
            if (round.held != Held::nothing || contains(*message, told)) {
                EXPECT_THAT(*message, AllOf(HasSubstr(told), EndsWith(" byla přerušena až po načtení dat: databáze "
                                                                      "obsahuje data ze zálohy.")));
            }
        } else {
            EXPECT_THAT(*message, AnyOf(Not(HasSubstr(told)),
                                        EndsWith(" nebyla dokončena: databáze zůstala ve stavu před obnovou.")));
        }
        EXPECT_EQ(restore_databases_left(), 0) << "no copy of the practice's data";
        // Every write that was answered as saved is in the practice that stays, or went with the data before it.
        stop_saving();
        const auto kept =
            live().all<std::string>("SELECT predmet FROM kalendar_udalosti WHERE predmet LIKE 'Stanice B %'");
        EXPECT_FALSE(saved.empty()) << "the other station saved before the swap";
        const auto among = [](const std::vector<std::string>& saves, const std::string& save) {
            return std::ranges::find(saves, save) != saves.end();
        };
        if (now == before) {
            for (const std::string& save : saved) EXPECT_TRUE(among(kept, save)) << save << " was answered as saved";
            // Nothing refused lands; only a save whose answer was lost may.
            for (const std::string& save : kept)
                EXPECT_TRUE(among(saved, save) || among(unanswered, save)) << save << " was refused";
        } else {
            EXPECT_THAT(kept, IsEmpty()) << "the backup's data hold no save of the station";
        }
        live().execute("DELETE FROM kalendar_udalosti");
        if (now == before) {
            auto again = start_driver();
            EXPECT_TRUE(restore(*again, from, 1).contains("ok"));
            again->finish();
        }
        EXPECT_EQ(fingerprint(), after);
    }
}

TEST_F(InterruptedRestoreTest,
       AProgramKilledBetweenTheMarksChangeAndTheSwapLeavesNoStationToldThatTheDataWentAndSaysSo) {
    live().execute("UPDATE uzivatele SET password_hash = ? WHERE username = 'talvoran'", hash_user_password("heslo"));
    const auto saves = [](Workstation& station, const std::string& summary) {
        return station.run("save_calendar_event", {{"input", {{"dateStart", "2026-03-02"}, {"summary", summary}}}});
    };
    for (const bool station_first : {true, false}) {
        SCOPED_TRACE(station_first ? "a station meets the changed mark first" : "the next start comes first");
        Workstation other(server, database);
        ASSERT_TRUE(other.run("login_user", {{"username", "talvoran"}, {"password", "heslo"}}).ok);
        ASSERT_TRUE(saves(other, "Před obnovou").ok);
        // A long report holds the swap; the restore has changed the mark and waits.
        const Db report = server.connect(database);
        report.execute("START TRANSACTION");
        report.one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
        auto driver = start_driver();
        driver->send(1, "restore_database_backup_zip", {{"zipPath", archive}});
        wait_until(
            "the swap waits", [&] { return swap_waits(); }, driver_reply_wait);
        EXPECT_EQ(saves(other, "Během výměny").text, talvoran::swap_waits);
        driver->kill();
        // The dead program's swap gives up on the server, as its wait for the tables would, and is over before the
        // report lets the tables go.
        const Db root = server.connect();
        const auto swaps = [&] { return server.swap_statements(database); };
        for (const auto id : swaps()) root.execute(fmt::format("KILL QUERY {}", id));
        wait_until("the swap is over", [&] { return swaps().empty(); });
        report.execute("COMMIT");
        wait_for_the_dead_programs_statements(database);
        wait_for_the_dead_programs_lock();
        ASSERT_EQ(fingerprint(), earlier);

        std::string message;
        if (station_first) {
            EXPECT_TRUE(saves(other, "Po obnově, která nedošla k výměně").ok) << "nothing was replaced";
            message = status_at_start(database);
        } else {
            message = status_at_start(database);
            EXPECT_TRUE(saves(other, "Po obnově, která nedošla k výměně").ok) << "nothing was replaced";
        }
        EXPECT_THAT(message, AllOf(HasSubstr(fmt::format("Obnova dat ze zálohy ({}) spuštěná ", archive.string())),
                                   EndsWith(" nebyla dokončena: databáze zůstala ve stavu před obnovou.")));
        EXPECT_EQ(restore_databases_left(), 0);
        EXPECT_EQ(fingerprint(), earlier);
        live().execute("DELETE FROM kalendar_udalosti");
    }
}

TEST_F(InterruptedRestoreTest, TwoStationsStartedAtOnceAfterAKilledRestoreTellItOnce) {
    for (const int round : {1, 2}) {
        SCOPED_TRACE(fmt::format("round {}", round));
        const fs::path& from = round == 1 ? archive : earlier_archive;
        // A station at work while the restore loads: refused then, and able to save once the restore died.
        live().execute("UPDATE uzivatele SET password_hash = ? WHERE username = 'talvoran'",
                       hash_user_password("heslo"));
        Workstation working(server, database);
        ASSERT_TRUE(working.run("login_user", {{"username", "talvoran"}, {"password", "heslo"}}).ok);
        const json event = {{"input", {{"dateStart", "2026-03-02"}, {"summary", "Porada"}}}};
        auto killed = start_driver();
        killed->send(1, "restore_database_backup_zip", {{"zipPath", from}});
        wait_until("the client loads", [&] { return client_of(killed->id()).has_value(); });
        EXPECT_EQ(working.run("save_calendar_event", event).text, being_restored);
        killed->kill();
        wait_for_the_dead_programs_statements(database);
        wait_for_the_dead_programs_lock();
        ASSERT_EQ(restore_databases_left(), 1);
        const auto after_death = working.run("save_calendar_event", event);
        EXPECT_TRUE(after_death.ok) << "not locked out: " << after_death.text;

        // Both start at once: one finishes the restore, the other waits for it and finds it finished.
        auto first = start_station("stanice_a", database);
        auto second = start_station("stanice_b", database);
        first->send(1, "get_system_status", json::object());
        second->send(1, "get_system_status", json::object());
        const std::string told = fmt::format("Obnova dat ze zálohy ({}) spuštěná ", from.string());
        int telling = 0;
        for (const DriverProcess* station : {first.get(), second.get()}) {
            const std::string message = reply_of(*station, 1)["ok"]["dbMessage"];
            if (contains(message, told)) {
                EXPECT_THAT(message, EndsWith(" nebyla dokončena: databáze zůstala ve stavu před obnovou."));
                ++telling;
            }
        }
        EXPECT_EQ(telling, 1) << "told once, by one of them";
        ASSERT_TRUE(first->run(2, "login_user", {{"username", "talvoran"}, {"password", "heslo"}}).contains("ok"));
        EXPECT_TRUE(first->run(3, "save_calendar_event", event).contains("ok"));
        first->finish();
        second->finish();
        EXPECT_THAT(status_at_start(database), Not(HasSubstr(told)));
        EXPECT_EQ(restore_databases_left(), 0);
        EXPECT_EQ(fingerprint(), earlier);
        EXPECT_EQ(live().one<std::int64_t>("SELECT COUNT(*) FROM stav_dat WHERE id = 3"), 0);
    }
}

TEST_F(InterruptedRestoreTest, ARestoreKilledAtAnotherComputerIsClosedByTheNextRestoreThere) {
    // The second computer's program runs already, so that its start finds nothing to finish.
    auto second = start_station("stanice_b", database);
    ASSERT_TRUE(second->run(1, "get_system_status", json::object()).contains("ok"));
    auto first = start_station("stanice_a", database);
    first->send(1, "restore_database_backup_zip", {{"zipPath", archive}});
    wait_until("the client loads", [&] { return client_of(first->id()).has_value(); });
    first->kill();
    wait_for_the_dead_programs_statements(database);
    ASSERT_EQ(restore_databases_left(), 1);
    ASSERT_EQ(fingerprint(), earlier);

    const json answer = restore(*second, archive, 2);
    ASSERT_TRUE(answer.contains("ok")) << answer;
    EXPECT_THAT(answer["ok"].value("summaryMessage", ""),
                AllOf(HasSubstr(fmt::format(" Na serveru zůstala nedokončená obnova dat ze zálohy ({}) spuštěná ",
                                            archive.string())),
                      EndsWith("; tato obnova ji nejprve uzavřela a odstranila její pracovní databáze.")))
        << answer;
    EXPECT_EQ(fingerprint(), restored);
    EXPECT_EQ(restore_databases_left(), 0);
    second->finish();
}

TEST_F(InterruptedRestoreTest, EachPracticesUnfinishedRestoreIsFoundByItsOwnNameAlone) {
    // Two practices whose names one file name would give alike.
    const Db root = server.connect();
    std::vector<std::string> practices;
    for (const std::string& name : {database + " 9", database + "_9"}) {
        const std::string made = create_migrated_database(server);
        root.execute(fmt::format("CREATE DATABASE `{}`", name));
        const auto tables =
            root.all<std::string>("SELECT table_name FROM information_schema.tables WHERE table_schema = ?", made);
        std::vector<std::string> moves;
        for (const std::string& table : tables)
            moves.push_back(fmt::format("`{0}`.`{2}` TO `{1}`.`{2}`", made, name, table));
        root.execute("RENAME TABLE " + join(moves, ", "));
        root.execute(fmt::format("DROP DATABASE `{}`", made));
        practices.push_back(name);
    }
    const auto patients = [&](const std::string& practice) {
        return server.connect(practice).one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
    };

    auto first = start_driver_for(practices[0]);
    first->send(1, "restore_database_backup_zip", {{"zipPath", archive}});
    wait_until("the client loads", [&] { return client_of(first->id()).has_value(); });
    first->kill();
    wait_for_the_dead_programs_statements(practices[0]);
    ASSERT_EQ(restore_databases_left(practices[0]), 1);

    auto second = start_driver_for(practices[1]);
    EXPECT_TRUE(restore(*second, archive, 1).contains("ok"));
    second->finish();
    EXPECT_EQ(patients(practices[1]), 5000);

    EXPECT_THAT(status_at_start(practices[0]),
                AllOf(StartsWith("Připojeno k MariaDB " + practices[0]),
                      HasSubstr(fmt::format("Obnova dat ze zálohy ({}) spuštěná ", archive.string())),
                      EndsWith(" nebyla dokončena: databáze zůstala ve stavu před obnovou.")));
    EXPECT_EQ(restore_databases_left(practices[0]), 0);
    EXPECT_EQ(patients(practices[0]), 0);
    for (const std::string& practice : practices) root.execute(fmt::format("DROP DATABASE `{}`", practice));
}

}  // namespace
}  // namespace talvoran::test
