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

}  // namespace
}  // namespace talvoran::test
