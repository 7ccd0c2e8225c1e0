/*
 * Checks what setting up and first using a database leaves in it. The first test counts the
 * patients of two freshly migrated databases, made without and with the demo variable. The second
 * reads the server's counters of schema statements, then starts a station and runs its first
 * commands, expecting the counters to stand still. The counters belong to the whole server, so no
 * other schema work may run on it between two readings.
 */
#include <gmock/gmock.h>

#include "app/assembly.h"
#include "core/text.h"
#include "db/data_generation.h"
#include "support/sandbox.h"
#include "support/workstation.h"

namespace talvoran::test {
namespace {

TEST(AssemblyTest, ANewDatabaseGetsTheSamplePatientOnlyWhenAskedFor) {
    Sandbox sandbox;
    DatabaseServer& server = DatabaseServer::shared();
    // Connects anew for each count, as each one is taken in a different database.
    const auto patients_in = [&](const std::string& database) {
        return server.connect(database).one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
    };

    EXPECT_EQ(patients_in(create_migrated_database(server)), 0);
    // Set between the two migrations, so that the first database is made without it.
    sandbox.set_variable("TALVORAN_SEED_DEMO", "1");
    EXPECT_EQ(patients_in(create_migrated_database(server)), 1);
}

// The migrations make the whole schema: a station's start and its first commands, the login, a patient's card, a
// visit's save, the reports, billing, receipts, the facilities' EET and day care, change no table of an up-to-date
// practice.
TEST(AssemblyTest, AStationsStartAndFirstCommandsChangeNoTable) {
    Sandbox sandbox;
    DatabaseServer& server = DatabaseServer::shared();
    const std::string database = create_migrated_database(server);
    const Db db = server.connect(database);
    const std::int64_t patient = db.insert(
        "pacienti",
        {{"jmeno", "Jana"}, {"prijmeni", "Nováková"}, {"rodne_cislo", "785121/1234"}, {"pojistovna_kod", "111"}});
    // Adds up the ALTER, CREATE and DROP statements on tables and indexes. They are counted when
    // executed, even if they change nothing, so a repeated CREATE TABLE IF NOT EXISTS would fail
    // the test too. The status values are text, hence the cast.
    const auto changes_of_tables = [&] {
        return db.one<std::int64_t>(
            "SELECT CAST(SUM(VARIABLE_VALUE) AS SIGNED) FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME IN "
            "('COM_ALTER_TABLE', 'COM_CREATE_INDEX', 'COM_CREATE_TABLE', 'COM_DROP_TABLE', 'COM_DROP_INDEX')");
    };
    // Read after the migrations, whose own statements are counted as well.
    const std::int64_t before = changes_of_tables();
    build_app_state({})->prepare_database(server.connect(database));
    EXPECT_EQ(changes_of_tables(), before);

    // Asks for unbilled procedures and for a refusal when there are none, which the loop below
    // accepts as a valid answer.
    const json billing_batch = {{"insuranceCode", "111"},
                                {"batchType", "98"},
                                {"batchCharacter", "P"},
                                {"year", 2026},
                                {"month", 5},
                                {"pointValue", ""},
                                {"icz", ""},
                                {"branchCode", ""},
                                {"collectUnbilledProcedures", true},
                                {"skipIfEmpty", true},
                                {"notes", ""}};
    const json receipt = {{"patientId", patient},
                          {"issueDate", "2026-05-04"},
                          {"issueTime", "10:20"},
                          {"items", {{{"purpose", "Výpis ze zdravotní dokumentace"}, {"amount", 300}}}}};
    // The patients' counts are made sure of as the program's connection does, beside the login screen.
    const std::int64_t started = changes_of_tables();
    Workstation station(server, database);
    // As a login begins a session on the data's mark.
    (void)data_generation(server.connect(database));
    EXPECT_EQ(changes_of_tables(), started);
    // Apart from the login and the empty batch, the commands have to succeed: one refused early
    // might not have reached its tables, and the unchanged counters would prove little.
    for (const auto& [command, arguments] : std::vector<std::pair<std::string, json>>{
             {"login_user", {{"username", "talvoran"}, {"password", "x"}}},
             {"get_patient_clinical_card", {{"patientId", patient}}},
             {"create_patient_visit", {{"input", {{"patientId", patient}, {"date", "2026-05-04"}, {"time", "08:00"}}}}},
             {"get_report_patient_counts", {{"dateFrom", "2026-01-01"}, {"dateTo", "2026-12-31"}}},
             {"get_clinic_period_stats", {{"dateFrom", "2026-01-01"}, {"dateTo", "2026-12-31"}}},
             {"get_app_users_access", {{"actorUsername", "talvoran"}}},
             {"get_day_care_procedures", json::object()},
             {"get_clinic_facilities", json::object()},
             {"get_billing_batches", json::object()},
             {"create_billing_batch", {{"input", billing_batch}}},
             {"get_billing_invoices", json::object()},
             {"get_user_billing_batch_prefs", {{"username", "talvoran"}}},
             {"get_home_visit_trips", json::object()},
             {"get_patient_cash_receipts", {{"patientId", patient}}},
             {"save_patient_cash_receipt", {{"input", receipt}}},
         }) {
        const Reply reply = station.run(command, arguments);
        // Nothing to bill yet: the batch is refused as empty.
        EXPECT_TRUE(reply.ok || command == "login_user" || contains(reply.text, "EMPTY_BATCH_SKIPPED"))
            << command << ": " << reply.text;
        // Compared after each command, so that a failure names the one that caused it.
        EXPECT_EQ(changes_of_tables(), started) << command;
    }
    // The visit saved in the loop must be on the card, which shows that the command really wrote.
    const json card = station.call("get_patient_clinical_card", {{"patientId", patient}});
    EXPECT_EQ(card["visits"].size(), 1u);
    EXPECT_EQ(changes_of_tables(), started);
}

}  // namespace
}  // namespace talvoran::test
