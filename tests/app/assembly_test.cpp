#include <gmock/gmock.h>

#include "app/assembly.h"
#include "support/sandbox.h"
#include "support/workstation.h"

namespace talvoran::test {
namespace {

TEST(AssemblyTest, ANewDatabaseGetsTheSamplePatientOnlyWhenAskedFor) {
    Sandbox sandbox;
    DatabaseServer& server = DatabaseServer::shared();
    const auto patients_in = [&](const std::string& database) {
        return server.connect(database).one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
    };

    EXPECT_EQ(patients_in(create_migrated_database(server)), 0);
    sandbox.set_variable("TALVORAN_SEED_DEMO", "1");
    EXPECT_EQ(patients_in(create_migrated_database(server)), 1);
}

// The migrations make the whole schema: a station's start and its first commands, the login, a patient's card, a
// visit's save and the reports, change no table of an up-to-date practice.
TEST(AssemblyTest, AStationsStartAndFirstCommandsChangeNoTable) {
    Sandbox sandbox;
    DatabaseServer& server = DatabaseServer::shared();
    const std::string database = create_migrated_database(server);
    const Db db = server.connect(database);
    const std::int64_t patient = db.insert(
        "pacienti",
        {{"jmeno", "Jana"}, {"prijmeni", "Nováková"}, {"rodne_cislo", "785121/1234"}, {"pojistovna_kod", "111"}});
    const auto changes_of_tables = [&] {
        return db.one<std::int64_t>(
            "SELECT CAST(SUM(VARIABLE_VALUE) AS SIGNED) FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME IN "
            "('COM_ALTER_TABLE', 'COM_CREATE_INDEX', 'COM_DROP_TABLE', 'COM_DROP_INDEX')");
    };
    const std::int64_t before = changes_of_tables();
    build_app_state({})->prepare_database(server.connect(database));
    EXPECT_EQ(changes_of_tables(), before);

    // The patients' counts, rebuilt beside the login screen, make sure of the list's index first.
    Workstation station(server, database);
    const std::int64_t started = changes_of_tables();
    for (const auto& [command, arguments] : std::vector<std::pair<std::string, json>>{
             {"login_user", {{"username", "talvoran"}, {"password", "x"}}},
             {"get_patient_clinical_card", {{"patientId", patient}}},
             {"create_patient_visit", {{"input", {{"patientId", patient}, {"date", "2026-05-04"}, {"time", "08:00"}}}}},
             {"get_report_patient_counts", {{"dateFrom", "2026-01-01"}, {"dateTo", "2026-12-31"}}},
             {"get_clinic_period_stats", {{"dateFrom", "2026-01-01"}, {"dateTo", "2026-12-31"}}},
             {"get_app_users_access", {{"actorUsername", "talvoran"}}},
         }) {
        const Reply reply = station.run(command, arguments);
        EXPECT_TRUE(reply.ok || command == "login_user") << command << ": " << reply.text;
    }
    const json card = station.call("get_patient_clinical_card", {{"patientId", patient}});
    EXPECT_EQ(card["visits"].size(), 1u);
    EXPECT_EQ(changes_of_tables(), started);
}

}  // namespace
}  // namespace talvoran::test
