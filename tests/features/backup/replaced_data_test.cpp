#include <atomic>
#include <thread>

#include "crypto/passwords.h"
#include "db/data_generation.h"
#include "features/legacy_import/export_file.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using testing::AnyOf;

/// A station that logged in before another restored the practice's data.
class ReplacedData : public CommandTest {
protected:
    json visit_for(std::int64_t patient_id) const {
        return {{"input", {{"patientId", patient_id}, {"date", "2026-12-02"}, {"dekurz", "Kontrola"}}}};
    }
    /// How many statements that begin so the server runs now; `waiting` counts those that wait for a table.
    std::int64_t statements(std::string_view begin, bool waiting = false) const {
        return server.connect().one<std::int64_t>(
            fmt::format("SELECT COUNT(*) FROM information_schema.processlist WHERE info LIKE CONCAT(?, '%'){}",
                        waiting ? " AND state = 'Waiting for table metadata lock'" : ""),
            std::string(begin));
    }
    /// How many connections wait for a server lock such as the one that a restore or a take-over holds.
    std::int64_t waiting_for_the_lock() const {
        return server.connect().one<std::int64_t>(
            "SELECT COUNT(*) FROM information_schema.processlist WHERE state = 'User lock'");
    }
    bool swap_waits() const { return server.swap_waits(database); }
};

TEST_F(ReplacedData, AStationLoggedInBeforeARestoreSavesNothingUntilItLogsInAgain) {
    const std::int64_t patient = add_patient("Dvořák", "");
    const fs::path archive = sandbox.home() / "praxe.zip";
    call("create_database_backup_zip", {{"targetZipPath", archive}});
    // The visit's patient is not in the backup: the restore gives its id to nobody, or to someone else later.
    db.execute("DELETE FROM pacienti");
    const std::int64_t later = add_patient("Ondráček", "");
    const auto other = another_workstation();
    log_in(*other);
    log_in(workstation);
    call("restore_database_backup_zip", {{"zipPath", archive}});

    for (const auto& [command, arguments] : std::vector<std::pair<std::string, json>>{
             {"create_patient_visit", visit_for(later)}, {"get_patient_clinical_card", {{"patientId", patient}}}}) {
        EXPECT_EQ(other->error_of(command, arguments), data_replaced) << command;
    }
    EXPECT_EQ(count("navstevy"), 0);
    // The start and the login still answer.
    EXPECT_EQ(other->call("get_system_status")["dbConnected"], true);
    log_in(*other);
    EXPECT_TRUE(other->run("create_patient_visit", visit_for(patient)).ok);
    // The restoring station's own session ended with the restore, without a refusal.
    EXPECT_TRUE(workstation.run("get_patient_clinical_card", {{"patientId", patient}}).ok);
}

TEST_F(ReplacedData, NoSaveOfAStationAtWorkLandsOnTheRestoredDataFromTheMomentTheRestoreBegins) {
    // In the backup the patient is another person than the practice has under the same id now.
    const std::int64_t patient = add_patient("Zálohová", "");
    db.execute("UPDATE pacienti SET poznamka_seznam = 'Ze zálohy' WHERE id = ?", patient);
    for (int i = 0; i < 300; ++i) add_patient(fmt::format("Pacient {}", i), "");
    const fs::path archive = sandbox.home() / "praxe.zip";
    call("create_database_backup_zip", {{"targetZipPath", archive}});
    db.execute("UPDATE pacienti SET prijmeni = 'Jiný člověk', poznamka_seznam = NULL WHERE id = ?", patient);
    std::vector<std::unique_ptr<Workstation>> stations;
    for (int i = 0; i < 2; ++i) stations.push_back(another_workstation());

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(fmt::format("round {}", round + 1));
        for (auto& station : stations) log_in(*station);
        std::atomic<bool> restored = false;
        std::vector<std::vector<Reply>> answers(stations.size());
        // How many stations had a save refused while the swap waits.
        std::atomic<std::size_t> met_the_swap = 0;
        std::vector<std::thread> saving;
        for (std::size_t i = 0; i < stations.size(); ++i) {
            saving.emplace_back([&, i] {
                // Each goes on saving until the restore has answered and it was refused once.
                bool met = false;
                for (int save = 0;; ++save) {
                    const bool after = restored;
                    answers[i].push_back(stations[i]->run(
                        "update_patient_list_note",
                        {{"patientId", patient}, {"note", fmt::format("Stanice {}, uložení {}", i + 1, save)}}));
                    if (!met && answers[i].back().text == talvoran::swap_waits) {
                        met = true;
                        ++met_the_swap;
                    }
                    if (after && !answers[i].back().ok) return;
                }
            });
        }
        // A reader of the practice's patients holds the swap a moment, while the stations go on saving.
        const Db holder = server.connect(database);
        holder.execute("START TRANSACTION");
        holder.one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
        std::thread restoring([&] { call("restore_database_backup_zip", {{"zipPath", archive}}); });
        wait_until("the swap waits", [&] { return swap_waits(); });
        wait_until("each station's save meets the waiting swap", [&] { return met_the_swap == stations.size(); });
        holder.execute("COMMIT");
        restoring.join();
        restored = true;
        for (auto& thread : saving) thread.join();

        EXPECT_EQ(
            rows(fmt::format("SELECT CONCAT(prijmeni, ': ', poznamka_seznam) FROM pacienti WHERE id = {}", patient)),
            std::vector<std::string>{"Zálohová: Ze zálohy"})
            << "no station's save landed on the restored patient";
        for (const auto& saves : answers) {
            // Saves that went before the restore began, then refusals only, each the whole sentence, nothing written.
            const auto first_refused =
                std::find_if(saves.begin(), saves.end(), [](const Reply& reply) { return !reply.ok; });
            ASSERT_NE(first_refused, saves.end());
            for (auto answer = first_refused; answer != saves.end(); ++answer) {
                EXPECT_FALSE(answer->ok) << "a save after the restore began";
                EXPECT_THAT(answer->text, AnyOf(being_restored, data_replaced, talvoran::swap_waits));
            }
        }
    }
}

TEST_F(ReplacedData, NoSaveOrDeleteOfAnotherStationIsToldDoneOnceARestoreOrATakeOverHasBegun) {
    const std::int64_t patient = add_patient("Zálohová", "");
    for (int i = 0; i < 2000; ++i) add_patient(fmt::format("Pacient {}", i), "");
    db.execute(
        "INSERT INTO navstevy (pacient_id, datum, zaznam_dekurz) SELECT ?, '2025-01-01' + INTERVAL seq % 365 DAY, "
        "REPEAT('Kontrola, tlak v normě. ', 20) FROM seq_1_to_20000",
        patient);
    const fs::path archive = sandbox.home() / "praxe.zip";
    call("create_database_backup_zip", {{"targetZipPath", archive}});
    sandbox.write("export/Pacienti.xml", export_xml({"Id", "Příjmení"}, {{"p1", "Převzatý"}}));
    const json take_over = {{"folderPath", sandbox.home() / "export"}, {"allowOverwrite", true}};
    std::vector<std::unique_ptr<Workstation>> stations;
    for (int i = 0; i < 2; ++i) stations.push_back(another_workstation());

    for (const bool restores : {true, false}) {
        SCOPED_TRACE(restores ? "a restore" : "a take-over");
        log_in(workstation);
        const std::int64_t saved_for = db.one<std::int64_t>("SELECT MIN(id) FROM pacienti");
        // Each station deletes events of its own, which stay unless a delete of them is told done.
        db.execute("DELETE FROM kalendar_udalosti");
        db.execute(
            "INSERT INTO kalendar_udalosti (datum_od, predmet) SELECT '2026-03-02', CONCAT('Porada ', seq) FROM "
            "seq_1_to_400");
        const auto events = db.all<std::int64_t>("SELECT id FROM kalendar_udalosti ORDER BY id");
        for (auto& station : stations) log_in(*station);
        struct Answer {
            bool began_after_mark;
            std::string command;
            Reply reply;
        };
        std::atomic<bool> marked = false;
        std::atomic<bool> replaced = false;
        // Whether a station's command was refused while the restore's swap waits, or while the take-over loads.
        std::atomic<bool> met_the_swap = false;
        std::atomic<bool> met_the_take_over = false;
        std::vector<std::vector<Answer>> answers(stations.size());
        std::vector<std::thread> working;
        for (std::size_t i = 0; i < stations.size(); ++i) {
            working.emplace_back([&, i] {
                for (std::size_t step = 0;; ++step) {
                    const bool after = replaced;
                    const bool began_after_mark = marked;
                    const std::int64_t event = events[(step * stations.size() + i) % events.size()];
                    const std::vector<std::pair<std::string, json>> commands = {
                        {"update_patient_list_note",
                         {{"patientId", saved_for}, {"note", fmt::format("Stanice {}, krok {}", i + 1, step)}}},
                        {"create_patient_visit", visit_for(saved_for)},
                        {"delete_calendar_event", {{"eventId", event}}},
                    };
                    const auto& [command, arguments] = commands[step % commands.size()];
                    answers[i].push_back({began_after_mark, command, stations[i]->run(command, arguments)});
                    if (answers[i].back().reply.text == talvoran::swap_waits) met_the_swap = true;
                    if (answers[i].back().reply.text == being_taken_over) met_the_take_over = true;
                    if (after && !answers[i].back().reply.ok) return;
                }
            });
        }
        std::thread watching([&] {
            const Db watcher = server.connect(database);
            wait_until("the replacement marks the data",
                       [&] { return watcher.exists("SELECT 1 FROM stav_dat WHERE id = 3") || replaced; });
            marked = true;
        });
        // A report holds the restore's swap, or the take-over's load, until a station's command met it too.
        const Db report = server.connect(database);
        report.execute("START TRANSACTION");
        report.one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
        std::thread releasing([&] {
            if (restores) {
                wait_until("the swap waits", [&] { return swap_waits() || replaced; });
                wait_until("a station's command meets the waiting swap", [&] { return met_the_swap || replaced; });
            } else {
                wait_until("a station's command meets the take-over at work",
                           [&] { return met_the_take_over || replaced; });
            }
            report.execute("COMMIT");
        });
        const Reply replacement = restores ? workstation.run("restore_database_backup_zip", {{"zipPath", archive}})
                                           : workstation.run("run_fm_export_import", take_over);
        replaced = true;
        releasing.join();
        watching.join();
        for (auto& thread : working) thread.join();
        ASSERT_TRUE(replacement.ok) << replacement.text;

        const std::string_view during = restores ? being_restored : being_taken_over;
        int refused_during = 0;
        for (const auto& station : answers) {
            for (const Answer& answer : station) {
                SCOPED_TRACE(answer.command);
                if (answer.began_after_mark) {
                    EXPECT_FALSE(answer.reply.ok) << "told done after the mark";
                }
                if (answer.reply.ok) continue;
                EXPECT_THAT(answer.reply.text, restores ? AnyOf(during, data_replaced, talvoran::swap_waits)
                                                        : AnyOf(during, data_replaced, during));
                refused_during += answer.reply.text == during;
            }
        }
        EXPECT_GT(refused_during, 0) << "the stations met the replacement at work";
        // Nothing of what was refused is there: neither a visit nor a note of the stations.
        EXPECT_EQ(count("navstevy WHERE zaznam_dekurz = 'Kontrola'"), 0);
        EXPECT_EQ(count("pacienti WHERE poznamka_seznam LIKE 'Stanice %'"), 0);
        // The stations go on once they logged in again.
        for (auto& station : stations) {
            log_in(*station);
            EXPECT_TRUE(station
                            ->run("create_patient_visit", visit_for(db.one<std::int64_t>("SELECT MIN(id) FROM "
                                                                                         "pacienti")))
                            .ok);
        }
        EXPECT_EQ(count("stav_dat WHERE id = 3"), 0);
    }
}

TEST_F(ReplacedData, WhileTheSwapWaitsAStationReadsTheDataAsTheyAreAndItsWritesAreRefusedWithTheSwapsOwnSentence) {
    const std::int64_t patient = add_patient("Kratochvil", "");
    const fs::path archive = sandbox.home() / "praxe.zip";
    call("create_database_backup_zip", {{"targetZipPath", archive}});
    db.execute("UPDATE pacienti SET prijmeni = 'Kratochvilova' WHERE id = ?", patient);
    const auto a = another_workstation();
    const auto b = another_workstation();
    log_in(*a);
    log_in(*b);
    const std::vector<std::pair<std::string, json>> reads = {{"get_patient_clinical_card", {{"patientId", patient}}},
                                                             {"get_prepared_texts", json::object()},
                                                             {"get_patients", json::object()}};
    // A station at work, which has read them before.
    for (const auto& [command, arguments] : reads) ASSERT_TRUE(a->run(command, arguments).ok) << command;
    const auto saves = [](Workstation& station) {
        return station.run("save_calendar_event", {{"input", {{"dateStart", "2026-03-02"}, {"summary", "Porada"}}}});
    };
    // A long report holds the practice's patients: the restore changes the mark and its swap waits.
    const Db report = server.connect(database);
    report.execute("START TRANSACTION");
    report.one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
    std::string restored;
    std::thread restoring([&] {
        restored = workstation.run("restore_database_backup_zip", {{"zipPath", archive}}).text;
    });
    wait_until("the swap waits", [&] { return swap_waits(); });
    EXPECT_EQ(saves(*a).text, talvoran::swap_waits);
    // Nothing is replaced yet: the station reads the practice's data as they are, at once.
    for (const auto& [command, arguments] : reads) {
        const Reply read = a->run(command, arguments);
        EXPECT_TRUE(read.ok) << command << ": " << read.text;
        if (command != "get_prepared_texts") {
            EXPECT_THAT(read.text, HasSubstr("Kratochvilova")) << command;
        }
    }
    // A station that has read nothing since its start too, though the card's first read would repair data.
    const Reply first = b->run("get_patient_clinical_card", {{"patientId", patient}});
    EXPECT_THAT(first.text, HasSubstr("Kratochvilova"));
    const Reply options = b->run("get_user_login_options", {{"username", "talvoran"}});
    EXPECT_THAT(options.text, HasSubstr("\"found\":true"));
    // A session does not begin on data that the swap is about to replace.
    EXPECT_EQ(b->run("login_user", {{"username", "talvoran"}, {"password", "heslo"}}).text, talvoran::swap_waits);
    EXPECT_TRUE(swap_waits()) << "answered while the swap waits";
    // The swap gives up, as at the end of its wait for the tables.
    for (const auto id : server.swap_statements(database)) server.connect().execute(fmt::format("KILL QUERY {}", id));
    restoring.join();
    report.execute("COMMIT");
    EXPECT_THAT(restored, StartsWith("Chyba při obnově databáze ze zálohy: příkaz obnovy na databázovém serveru "
                                     "přerušil jeho správce nebo jiný program. Databáze zůstala beze změny."));
    log_in(*b);
    EXPECT_TRUE(saves(*b).ok) << "nothing was replaced";
    EXPECT_TRUE(saves(*a).ok) << "nothing was replaced";
    EXPECT_EQ(count("kalendar_udalosti"), 2);

    // Once swapped, the data are another's: only now is the station told so.
    report.execute("START TRANSACTION");
    report.one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
    Reply swapped;
    std::thread swapping([&] { swapped = workstation.run("restore_database_backup_zip", {{"zipPath", archive}}); });
    wait_until("the swap waits again", [&] { return swap_waits(); });
    EXPECT_THAT(a->run("get_patient_clinical_card", {{"patientId", patient}}).text, HasSubstr("Kratochvilova"));
    report.execute("COMMIT");
    swapping.join();
    EXPECT_TRUE(swapped.ok) << swapped.text;
    EXPECT_EQ(a->run("get_patient_clinical_card", {{"patientId", patient}}).text, data_replaced);
    EXPECT_EQ(a->run("get_patients").text, data_replaced);
    EXPECT_EQ(saves(*b).text, data_replaced);
}

TEST_F(ReplacedData, AReplacementSentWhileAnotherStationReplacesTheDataReplacesNothingItsStationNeverSaw) {
    for (int i = 0; i < 3; ++i) add_patient(fmt::format("Zálohový {}", i), "");
    const fs::path archive = sandbox.home() / "praxe.zip";
    call("create_database_backup_zip", {{"targetZipPath", archive}});
    add_patient("Po záloze", "");
    sandbox.write("export/Pacienti.xml", export_xml({"Id", "Příjmení"}, {{"p1", "Převzatý"}}));
    const json take_over = {{"folderPath", sandbox.home() / "export"}, {"allowOverwrite", true}};
    const auto b = another_workstation();
    const auto c = another_workstation();

    for (const bool restores_first : {true, false}) {
        SCOPED_TRACE(restores_first ? "during another station's restore" : "during another station's take-over");
        for (Workstation* station : {&workstation, b.get(), c.get()}) log_in(*station);
        // The first replacement waits before it marks the data as replaced, while the other two are sent: a restore
        // at the mark, a take-over at the patients that it empties first.
        const Db holder = server.connect(database);
        holder.execute("START TRANSACTION");
        holder.all<std::int64_t>(restores_first ? "SELECT id FROM stav_dat WHERE id = 1 FOR UPDATE"
                                                : "SELECT id FROM pacienti FOR UPDATE");
        Reply first;
        std::thread replacing([&] {
            first = restores_first ? workstation.run("restore_database_backup_zip", {{"zipPath", archive}})
                                   : workstation.run("run_fm_export_import", take_over);
        });
        wait_until("the first waits", [&] {
            return statements(restores_first ? "SELECT generace FROM stav_dat WHERE id = 1 FOR UPDATE"
                                             : "DELETE FROM `pacienti`") > 0;
        });
        Reply restored;
        Reply taken_over;
        std::thread restoring([&] { restored = b->run("restore_database_backup_zip", {{"zipPath", archive}}); });
        std::thread taking_over([&] { taken_over = c->run("run_fm_export_import", take_over); });
        wait_until("both wait for the first", [&] { return waiting_for_the_lock() == 2; });
        holder.execute("COMMIT");
        replacing.join();
        restoring.join();
        taking_over.join();

        ASSERT_TRUE(first.ok) << first.text;
        EXPECT_FALSE(restored.ok);
        EXPECT_EQ(restored.text, data_replaced);
        EXPECT_FALSE(taken_over.ok);
        EXPECT_THAT(taken_over.text, HasSubstr(data_replaced));
        const std::vector<std::string> replaced_with =
            restores_first ? std::vector<std::string>{"Zálohový 0", "Zálohový 1", "Zálohový 2"}
                           : std::vector<std::string>{"Převzatý"};
        EXPECT_EQ(rows("SELECT prijmeni FROM pacienti ORDER BY id"), replaced_with)
            << "the practice holds what the first station replaced it with";
        EXPECT_EQ(b->error_of("restore_database_backup_zip", {{"zipPath", archive}}), data_replaced)
            << "sent again, once the data were replaced";
        // The refused take-over leaves its station's session as it was, on the data it logged in on.
        EXPECT_THAT(c->error_of("run_fm_export_import", take_over), HasSubstr(data_replaced))
            << "a take-over sent again, once the data were replaced";
    }
}

TEST_F(ReplacedData, ALoginThatMeetsTheSwapIsRefusedAtOnceAndOneAfterItIsJudgedByTheRestoredAccounts) {
    log_in(workstation);
    db.execute("INSERT INTO uzivatele (username, password_hash, cele_jmeno) VALUES ('lekar', ?, 'Lékař')",
               hash_user_password("lekar-heslo"));
    const fs::path archive = sandbox.home() / "praxe.zip";
    call("create_database_backup_zip", {{"targetZipPath", archive}});
    // Since the backup: a nurse's account, and the administrator's new password.
    db.execute("INSERT INTO uzivatele (username, password_hash, cele_jmeno) VALUES ('sestra', ?, 'Sestra')",
               hash_user_password("sestra-heslo"));
    db.execute("UPDATE uzivatele SET password_hash = ? WHERE username = 'talvoran'", hash_user_password("nove"));
    struct Login {
        std::string username;
        std::string password;
        bool restored_data_admit;
    };
    const std::vector<Login> logins = {
        {"sestra", "sestra-heslo", false}, {"talvoran", "nove", false}, {"lekar", "lekar-heslo", true}};
    std::vector<std::unique_ptr<Workstation>> stations;
    for (std::size_t i = 0; i < logins.size(); ++i) stations.push_back(another_workstation());
    for (auto& station : stations)
        ASSERT_TRUE(station->run("login_user", {{"username", "lekar"}, {"password", "lekar-heslo"}}).ok);
    const auto log_in_as = [&](std::size_t i) {
        return stations[i]->run("login_user", {{"username", logins[i].username}, {"password", logins[i].password}});
    };

    // The logins read the accounts before the swap begins, held there until it waits behind a long report.
    const Db report = server.connect(database);
    report.execute("START TRANSACTION");
    report.one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
    const Db accounts = server.connect(database);
    accounts.execute("LOCK TABLES uzivatele WRITE");
    std::vector<Reply> answers(logins.size());
    std::vector<std::thread> logging_in;
    for (std::size_t i = 0; i < logins.size(); ++i) logging_in.emplace_back([&, i] { answers[i] = log_in_as(i); });
    const std::string account_read = "SELECT CAST(id AS SIGNED) AS id, username";
    wait_until("each login reads the accounts",
               [&] { return statements(account_read, true) == static_cast<std::int64_t>(logins.size()); });
    Reply restored;
    std::thread restoring([&] { restored = workstation.run("restore_database_backup_zip", {{"zipPath", archive}}); });
    wait_until("the swap waits", [&] { return swap_waits(); });
    accounts.execute("UNLOCK TABLES");
    for (auto& thread : logging_in) thread.join();
    EXPECT_TRUE(swap_waits()) << "the logins were answered while the swap waits";
    for (std::size_t i = 0; i < logins.size(); ++i) {
        EXPECT_EQ(answers[i].text, talvoran::swap_waits) << logins[i].username;
        // Sent while the swap waits, a login is answered at once too.
        EXPECT_EQ(log_in_as(i).text, talvoran::swap_waits) << logins[i].username;
    }
    report.execute("COMMIT");
    restoring.join();
    EXPECT_TRUE(restored.ok) << restored.text;

    for (std::size_t i = 0; i < logins.size(); ++i) {
        SCOPED_TRACE(logins[i].username);
        const Reply logged_in = log_in_as(i);
        const Reply saved = stations[i]->run(
            "save_calendar_event", {{"input", {{"dateStart", "2026-03-02"}, {"summary", logins[i].username}}}});
        if (logins[i].restored_data_admit) {
            EXPECT_TRUE(logged_in.ok) << logged_in.text;
            EXPECT_TRUE(saved.ok) << saved.text;
        } else {
            EXPECT_EQ(logged_in.text, "Neplatné uživatelské jméno nebo heslo.");
            EXPECT_EQ(saved.text, data_replaced) << "no session began on the restored data";
        }
    }
    EXPECT_EQ(rows("SELECT predmet FROM kalendar_udalosti"), std::vector<std::string>{"lekar"});
}

}  // namespace
}  // namespace talvoran::test
