#include <atomic>
#include <thread>

#include "db/data_generation.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

/// A station that logged in before another restored the practice's data.
class ReplacedData : public CommandTest {
protected:
    json visit_for(std::int64_t patient_id) const {
        return {{"input", {{"patientId", patient_id}, {"date", "2026-12-02"}, {"dekurz", "Kontrola"}}}};
    }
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

TEST_F(ReplacedData, NoSaveOfAStationAtWorkLandsOnTheRestoredDataFromTheMomentTheSwapBegins) {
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
        std::vector<std::thread> saving;
        for (std::size_t i = 0; i < stations.size(); ++i) {
            saving.emplace_back([&, i] {
                // Each goes on saving until the restore has answered and it was refused once.
                for (int save = 0;; ++save) {
                    const bool after = restored;
                    answers[i].push_back(stations[i]->run(
                        "update_patient_list_note",
                        {{"patientId", patient}, {"note", fmt::format("Stanice {}, uložení {}", i + 1, save)}}));
                    if (after && !answers[i].back().ok) return;
                }
            });
        }
        // A reader of the practice's patients holds the swap a moment, while the stations go on saving.
        const Db holder = server.connect(database);
        holder.execute("START TRANSACTION");
        holder.one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
        std::thread restoring([&] { call("restore_database_backup_zip", {{"zipPath", archive}}); });
        wait_until("the swap waits", [&] {
            return server.connect().one<std::int64_t>(
                       "SELECT COUNT(*) FROM information_schema.processlist WHERE state = 'Waiting for table "
                       "metadata lock' AND info LIKE 'RENAME TABLE%'") > 0;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.execute("COMMIT");
        restoring.join();
        restored = true;
        for (auto& thread : saving) thread.join();

        EXPECT_EQ(
            rows(fmt::format("SELECT CONCAT(prijmeni, ': ', poznamka_seznam) FROM pacienti WHERE id = {}", patient)),
            std::vector<std::string>{"Zálohová: Ze zálohy"})
            << "no station's save landed on the restored patient";
        for (const auto& saves : answers) {
            // Saves that went before the swap, then refusals only, each the whole sentence, nothing written.
            const auto first_refused =
                std::find_if(saves.begin(), saves.end(), [](const Reply& reply) { return !reply.ok; });
            ASSERT_NE(first_refused, saves.end());
            for (auto answer = first_refused; answer != saves.end(); ++answer) {
                EXPECT_FALSE(answer->ok) << "a save after the swap began";
                EXPECT_EQ(answer->text, data_replaced);
            }
        }
    }
}

TEST_F(ReplacedData, AStationThatLogsInWhileTheSwapWaitsBeginsOnTheDataThatTheSwapLeaves) {
    add_patient("Novák", "");
    const fs::path archive = sandbox.home() / "praxe.zip";
    call("create_database_backup_zip", {{"targetZipPath", archive}});
    const auto a = another_workstation();
    const auto b = another_workstation();
    log_in(*a);
    log_in(*b);
    const auto saves = [](Workstation& station) {
        return station.run("save_calendar_event", {{"input", {{"dateStart", "2026-03-02"}, {"summary", "Porada"}}}});
    };
    // A long report holds the practice's patients: the restore changes the mark and its swap waits.
    const Db report = server.connect(database);
    report.execute("START TRANSACTION");
    report.one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
    std::string restored;
    std::thread restoring([&] { restored = error_of("restore_database_backup_zip", {{"zipPath", archive}}); });
    const auto swap = [&] {
        return server.connect().all<std::int64_t>(
            "SELECT id FROM information_schema.processlist WHERE state = 'Waiting for table metadata lock' AND info "
            "LIKE 'RENAME TABLE%'");
    };
    wait_until("the swap waits", [&] { return !swap().empty(); });
    EXPECT_EQ(saves(*a).text, data_replaced);
    // B logs in again meanwhile; then the swap gives up, as its wait for the tables would.
    std::optional<Reply> logged_in;
    std::thread logging_in([&] {
        logged_in = b->run("login_user", {{"username", "talvoran"}, {"password", "heslo"}});
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (const auto id : swap()) server.connect().execute(fmt::format("KILL QUERY {}", id));
    restoring.join();
    logging_in.join();
    report.execute("COMMIT");
    EXPECT_THAT(restored, StartsWith("Chyba při obnově databáze ze zálohy: příkaz obnovy na databázovém serveru "
                                     "přerušil jeho správce nebo jiný program. Databáze zůstala beze změny."));
    ASSERT_TRUE(logged_in && logged_in->ok) << (logged_in ? logged_in->text : "");
    EXPECT_TRUE(saves(*b).ok) << "nothing was replaced";
    EXPECT_TRUE(saves(*a).ok) << "nothing was replaced";
    EXPECT_EQ(count("kalendar_udalosti"), 2);
}

}  // namespace
}  // namespace talvoran::test
