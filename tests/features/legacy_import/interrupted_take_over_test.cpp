#include <gmock/gmock.h>

#include <algorithm>
#include <thread>

#include "core/text.h"
#include "crypto/passwords.h"
#include "db/data_generation.h"
#include "db/parameters.h"
#include "features/legacy_import/export_file.h"
#include "schema/schema.h"
#include "support/database_server.h"
#include "support/driver_process.h"
#include "support/sandbox.h"
#include "support/timing.h"
#include "support/workstation.h"

// A take-over of an export with the administrator's account and 300 documents with their files, its program killed
// right after the load's commit and while the documents' files load, or its server killed after the commit: the
// practice is as it was, or taken over whole with the administrator's own password and every file, and the starts
// say which, once, a start killed before it gave its status leaving it to the next.
namespace talvoran::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr int exported_patients = 3000;
constexpr int documents = 300;

class InterruptedTakeOver : public testing::Test {
protected:
    InterruptedTakeOver() {
        std::vector<std::vector<std::string>> patients;
        for (int i = 1; i <= exported_patients; ++i)
            patients.push_back({fmt::format("p{}", i), fmt::format("Převzatý {}", i)});
        sandbox.write("export/Pacienti.xml", export_xml({"Id", "Příjmení"}, patients));
        sandbox.write("export/Uzivatele.xml",
                      export_xml({"Uživatel", "Heslo", "Role"}, {{"Talvoran", "z-puvodniho", "Správce"}}));
        std::vector<std::vector<std::string>> listed;
        for (int i = 1; i <= documents; ++i) {
            listed.push_back({fmt::format("k{}", i), "p1", fmt::format("C:\\Stara\\zprava{}.pdf", i)});
            sandbox.write(fmt::format("export/dokumenty/zprava{}.pdf", i), std::string(128 * 1024, char('a' + i % 26)));
        }
        sandbox.write("export/Dokumenty.xml", export_xml({"Id", "Id pacienta", "C_Soubor"}, listed));
    }

    /// A practice of its own for each round, with patients and the administrator's password of this installation.
    std::string new_practice() {
        const std::string database = create_migrated_database(server);
        const Db db = server.connect(database);
        db.execute(
            "INSERT INTO pacienti (jmeno, prijmeni, rodne_cislo, pojistovna_kod) SELECT 'Jan', CONCAT('Zdejší ', seq), "
            "LPAD(seq, 10, '0'), '111' FROM seq_1_to_5");
        db.execute("UPDATE uzivatele SET password_hash = ? WHERE username = 'talvoran'",
                   hash_user_password("zdejsi heslo"));
        // The registers refuse at once, on this computer.
        set_parameter(db, "isin_url_test", "https://127.0.0.1:1", "VARCHAR", "");
        set_parameter(db, "sarze_url_test", "https://127.0.0.1:1", "VARCHAR", "");
        return database;
    }
    std::unique_ptr<DriverProcess> start_driver(const std::string& database) {
        return std::make_unique<DriverProcess>(
            sandbox.home(), fmt::format("driver{}", ++drivers), server.url(database),
            std::map<std::string, std::string>{{"TALVORAN_CODEBOOK_DIR", (sandbox.home() / "ciselniky").string()}});
    }
    /// The status that a start gives, the program killed once it has given it.
    std::string status_at_start(const std::string& database) {
        auto next = start_driver(database);
        const std::string message = next->run(1, "get_system_status", json::object())["ok"]["dbMessage"];
        next->kill();
        return message;
    }
    /// The statuses of two stations started at once: what a dead take-over left is told by one of them alone,
    /// whose status is given, or else the first's.
    std::string status_of_one_of_two_starts_at_once(const std::string& database) {
        auto first = start_driver(database);
        auto second = start_driver(database);
        first->send(1, "get_system_status", json::object());
        second->send(1, "get_system_status", json::object());
        std::vector<std::string> messages;
        for (const DriverProcess* station : {first.get(), second.get()})
            messages.push_back(station->reply_to(1)["ok"]["dbMessage"]);
        first->kill();
        second->kill();
        const auto telling = std::count_if(messages.begin(), messages.end(), [](const std::string& message) {
            return contains(message, "Převzetí dat staršího programu");
        });
        EXPECT_LE(telling, 1) << messages[0] << " | " << messages[1];
        return contains(messages[1], "Převzetí dat staršího programu") ? messages[1] : messages[0];
    }
    /// A start killed once it has connected, and finished what it found, before it gave its status. Its claim of what
    /// it was to tell goes once the server has seen its connection closed, which may come after the kill: until then
    /// a start alive holds it, as far as any other can tell.
    void start_killed_before_its_status_is_given(const std::string& database) {
        auto next = start_driver(database);
        ASSERT_TRUE(next->run(1, "get_db_config", json::object()).contains("ok"));
        next->kill();
        wait_until("the dead start's claim goes with its connection", [&] {
            return server.connect(database).one<std::int64_t>("SELECT IS_FREE_LOCK(MD5(CONCAT(DATABASE(), '/', ?)))",
                                                              std::string(start_notices_claim)) == 1;
        });
    }
    bool admits(const std::string& database, const std::string& password) {
        Workstation station(server, database);
        return station.run("login_user", {{"username", "talvoran"}, {"password", password}}).ok;
    }
    bool any_statement(const std::string& database, const std::string& begins) const {
        return server.connect().one<std::int64_t>(
                   "SELECT COUNT(*) FROM information_schema.processlist WHERE db = ? AND info LIKE CONCAT(?, '%')",
                   database, begins) > 0;
    }

    DatabaseServer& server = DatabaseServer::shared();
    Sandbox sandbox;
    const fs::path folder = sandbox.home() / "export";
    int drivers = 0;
};

TEST_F(InterruptedTakeOver, AProgramKilledAtAnyStepLeavesThePracticeAsItWasOrTakenOverWholeAndTheNextStartSaysWhich) {
    enum class Moment { waiting_for_a_backup, among_the_rows, among_the_files, after_the_commit };
    for (const auto& [moment, what] : std::initializer_list<std::pair<Moment, std::string_view>>{
             {Moment::waiting_for_a_backup, "killed while another station's backup runs"},
             {Moment::among_the_rows, "killed while the rows load"},
             {Moment::among_the_files, "killed while the documents' files load"},
             {Moment::after_the_commit, "killed right after the load's commit"}}) {
        SCOPED_TRACE(what);
        const std::string database = new_practice();
        const Db db = server.connect(database);
        // Another station's backup, or its unfinished work on a device, holds the take-over there.
        const Db holder = server.connect(database);
        if (moment == Moment::waiting_for_a_backup) {
            ASSERT_TRUE(holder.one<bool>("SELECT GET_LOCK(MD5(CONCAT(DATABASE(), '/', ?)), 0)",
                                         std::string(whole_database_lock)));
        } else if (moment == Moment::among_the_rows) {
            db.execute("INSERT INTO pristroje (nazev, cesta) VALUES ('Starý', 'stary')");
            holder.execute("START TRANSACTION");
            holder.all<std::string>("SELECT nazev FROM pristroje FOR UPDATE");
        }
        auto driver = start_driver(database);
        driver->send(1, "run_fm_export_import", {{"folderPath", folder.string()}, {"allowOverwrite", true}});
        switch (moment) {
            case Moment::waiting_for_a_backup:
                wait_until(
                    "the take-over waits", [&] { return any_statement(database, "SELECT COALESCE(GET_LOCK("); },
                    driver_reply_wait);
                break;
            case Moment::among_the_rows:
                wait_until(
                    "the load waits", [&] { return any_statement(database, "DELETE FROM `pristroje`"); },
                    driver_reply_wait);
                break;
            case Moment::among_the_files:
                wait_until(
                    "the files load", [&] { return any_statement(database, "UPDATE `dokumenty` SET `obsah_binarni`"); },
                    driver_reply_wait);
                break;
            case Moment::after_the_commit:
                wait_until(
                    "the load is committed",
                    [&] { return db.one<std::int64_t>("SELECT COUNT(*) FROM pacienti") == exported_patients; },
                    driver_reply_wait);
                break;
        }
        driver->kill();
        holder.execute("DO RELEASE_LOCK(MD5(CONCAT(DATABASE(), '/', ?)))", std::string(whole_database_lock));
        holder.execute("ROLLBACK");
        const bool answered = driver->replies().contains(1);
        // The server ends the dead program's transaction before it lets the lock go.
        wait_until("the dead program's statements end", [&] {
            return server.connect().one<std::int64_t>(
                       "SELECT COUNT(*) FROM information_schema.processlist WHERE db = ? AND command <> 'Sleep' AND "
                       "id <> CONNECTION_ID()",
                       database) == 0;
        });

        start_killed_before_its_status_is_given(database);
        const std::string message = status_of_one_of_two_starts_at_once(database);
        const auto patients = db.one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
        const std::string told = fmt::format("Převzetí dat staršího programu ze složky {} (spuštěné ", folder.string());
        if (patients == exported_patients) {
            EXPECT_NE(moment, Moment::waiting_for_a_backup);
            EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM dokumenty WHERE OCTET_LENGTH(obsah_binarni) > 0"),
                      documents)
                << "every document has its file";
            if (!answered) {
                EXPECT_THAT(message, AllOf(StartsWith("Připojeno k MariaDB " + database), HasSubstr(told),
                                           HasSubstr(" bylo přerušeno až po načtení dat: data jsou převzata celá")));
            }
        } else {
            EXPECT_EQ(patients, 5);
            EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM pacienti WHERE prijmeni LIKE 'Zdejší %'"), 5);
            if (moment == Moment::waiting_for_a_backup) {
                EXPECT_EQ(message, fmt::format("Připojeno k MariaDB {} (schéma v{})", database, newest_schema_version))
                    << "nothing was begun";
            } else {
                EXPECT_THAT(message, AllOf(HasSubstr(told),
                                           EndsWith(" bylo přerušeno dříve, než se data načetla: nic nebylo převzato, "
                                                    "databáze zůstala ve stavu před převzetím.")));
            }
        }
        EXPECT_TRUE(admits(database, "zdejsi heslo")) << "the installation's administrator keeps his password";
        EXPECT_FALSE(admits(database, "z-puvodniho"));
        EXPECT_FALSE(stored_data_marks(db).replacing) << "no station is kept from writing";
        EXPECT_THAT(status_at_start(database), Not(HasSubstr("Převzetí dat"))) << "told once";
        server.connect().execute(fmt::format("DROP DATABASE `{}`", database));
    }
}

TEST_F(InterruptedTakeOver, AServerKilledAfterTheLoadsCommitLeavesAnAnswerThatTheDataAreLoadedAndTheNextStartSaysSo) {
    const std::string database = new_practice();
    auto driver = start_driver(database);
    driver->send(1, "run_fm_export_import", {{"folderPath", folder.string()}, {"allowOverwrite", true}});
    // The note of its beginning, which the load does not touch, is held: the take-over's close after the commit waits.
    const auto note_of_beginning = [&] {
        return server.connect(database).exists("SELECT 1 FROM parametry WHERE klic = 'sys_prevzeti_zahajeno'");
    };
    wait_until("the take-over has begun", note_of_beginning, driver_reply_wait);
    const Db holder = server.connect(database);
    holder.execute("START TRANSACTION");
    ASSERT_TRUE(holder.exists("SELECT 1 FROM parametry WHERE klic = 'sys_prevzeti_zahajeno' FOR UPDATE"));
    // The load's own repairs delete settings in a statement of the same beginning before its commit: the close is
    // the one seen once the load's note is committed.
    wait_until(
        "the take-over closes after its commit",
        [&] {
            return server.connect(database).exists("SELECT 1 FROM parametry WHERE klic = 'sys_prevzeti_nacteno'") &&
                   any_statement(database, "DELETE FROM `parametry` WHERE `klic` IN");
        },
        driver_reply_wait);
    server.kill();
    std::this_thread::sleep_for(300ms);
    server.start();
    const json answer = driver->reply_to(1);
    driver->finish();

    const std::string begun = fmt::format("ze složky {} (spuštěné ", folder.string());
    ASSERT_TRUE(answer.contains("error")) << answer.dump();
    EXPECT_THAT(answer["error"].get<std::string>(),
                AllOf(StartsWith("Data staršího programu " + begun),
                      HasSubstr(") se načetla: 3000 pacientů, 0 návštěv, 0 výkonů, 0 receptů, 300 dokumentů (300 se "
                                "souborem v DB), 0 dávek a 0 faktur. Převzetí se však nepodařilo uzavřít, protože "
                                "spojení s databázovým serverem se přerušilo; co se s daty stalo, řekne program při "
                                "příštím spuštění. Podrobnosti: ")));
    const Db db = server.connect(database);
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM pacienti"), exported_patients);
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM dokumenty WHERE OCTET_LENGTH(obsah_binarni) > 0"), documents);
    start_killed_before_its_status_is_given(database);
    EXPECT_THAT(
        status_at_start(database),
        AllOf(StartsWith("Připojeno k MariaDB " + database), HasSubstr("Převzetí dat staršího programu " + begun),
              HasSubstr(" bylo přerušeno až po načtení dat: data jsou převzata celá")));
    EXPECT_THAT(status_at_start(database), Not(HasSubstr("Převzetí dat"))) << "told once";
    EXPECT_TRUE(admits(database, "zdejsi heslo"));
    server.connect().execute(fmt::format("DROP DATABASE `{}`", database));
}

}  // namespace
}  // namespace talvoran::test
