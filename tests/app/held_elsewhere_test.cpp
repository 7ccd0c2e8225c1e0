/*
 * Runs four commands at one workstation while a second database connection holds row locks, and
 * checks the refusal, the unchanged table checksums and that the command succeeds once the lock is
 * gone. The fixture shortens the server's lock wait before it makes the station and restores it at
 * the end. Inputs start from a decodable default for the command's first parameter, with the
 * case's values laid over it.
 */
#include <gmock/gmock.h>

#include "app/assembly.h"
#include "support/command_test.h"
#include "support/decodable_values.h"

namespace talvoran::test {
namespace {

/// A command's input as its screen sends it, with these values over the empty ones.
json input_of(std::string_view command, const json& values) {
    // The table is built once and kept. The command has to be in it and have at least one
    // parameter, since neither lookup is checked.
    static const CommandTable table = build_command_table();
    json input = decodable_value(*table.commands().find(command)->second.parameters.front().type);
    input.update(values);
    return input;
}

/// A station whose server gives up a lock wait after a second, while another connection holds a row.
class HeldElsewhere : public CommandTest {
protected:
    // The old value is read before it is overwritten. The station comes last because a MariaDB
    // session takes the global timeout when it connects; one opened earlier would keep the longer
    // wait.
    HeldElsewhere() {
        wait_was_ = root.one<std::int64_t>("SELECT @@GLOBAL.innodb_lock_wait_timeout");
        root.execute("SET GLOBAL innodb_lock_wait_timeout = 1");
        station = another_workstation();
    }
    // The setting is server-wide and outlasts these connections. `root` is still open here, as
    // members are destroyed after this body.
    ~HeldElsewhere() override { root.execute(fmt::format("SET GLOBAL innodb_lock_wait_timeout = {}", wait_was_)); }

    const Db root = server.connect();
    std::int64_t wait_was_ = 50;
    std::unique_ptr<Workstation> station;
    const Db other = server.connect(database);
};

TEST_F(HeldElsewhere, ARecordThatAnotherConnectionHoldsIsToldInCzechWithWhatWasNotDoneAndChangesNothing) {
    const std::int64_t patient = add_patient("Dvořáková", "");
    const json visit =
        call("create_patient_visit",
             {{"input", input_of("create_patient_visit", {{"patientId", patient}, {"date", "2026-03-02"}})}});
    const std::int64_t visit_id = visit["id"];
    const std::string then =
        " Zkuste to prosím za chvíli znovu. Podrobnosti: error returned from database: 1205 "
        "(HY000): Lock wait timeout exceeded; try restarting transaction";
    // `held` is the table whose rows the other connection locks. Adding a visit or a receipt has
    // to wait for the patient's row too, hence `pacienti` in those cases.
    const struct {
        std::string command;
        json arguments;
        std::string held;
        std::string refusal;
    } cases[] = {
        {"update_patient_card",
         {{"input", input_of("update_patient_card", {{"id", patient}, {"firstName", "Jana"}, {"lastName", "Nová"}})}},
         "pacienti",
         "Chyba při ukládání kompletní karty pacienta: Se záznamem právě pracuje jiná stanice; nic se neuložilo."},
        {"create_patient_visit",
         {{"input", input_of("create_patient_visit", {{"patientId", patient}, {"date", "2026-03-03"}})}},
         "pacienti",
         "Chyba při ukládání návštěvy do MariaDB: Se záznamem právě pracuje jiná stanice; nic se neuložilo."},
        {"save_patient_cash_receipt",
         {{"input", input_of("save_patient_cash_receipt",
                             {{"patientId", patient},
                              {"issueDate", "2026-01-05"},
                              {"issueTime", "10:20"},
                              {"items", {{{"purpose", "Výpis ze zdravotní dokumentace"}, {"amount", 300}}}}})}},
         "pacienti",
         "Chyba při ukládání pokladního dokladu: Se záznamem právě pracuje jiná stanice; nic se neuložilo."},
        {"delete_patient_visit",
         {{"visitId", visit_id}},
         "navstevy",
         "Chyba při mazání návštěvy: Se záznamem právě pracuje jiná stanice; nic se nesmazalo."},
    };
    // The receipts' price list is filled at their first use, as at a practice in use.
    station->call("save_patient_cash_receipt", cases[2].arguments);
    for (const auto& [command, arguments, held, refusal] : cases) {
        const auto before = checksums();
        other.execute("START TRANSACTION");
        // With no WHERE, the rows of the whole table are locked, whichever one the command needs.
        other.all<std::int64_t>(fmt::format("SELECT id FROM {} FOR UPDATE", held));
        const std::string error = station->error_of(command, arguments);
        // Released before the checks, so that the rerun below does not meet the lock; the
        // transaction itself wrote nothing.
        other.execute("ROLLBACK");
        EXPECT_EQ(checksums(), before) << command;
        EXPECT_THAT(error, StartsWith(refusal)) << command;
        EXPECT_THAT(error, EndsWith(then)) << command;
        // Once the other station lets go, the same command goes through.
        EXPECT_EQ(station->run(command, arguments).ok, true) << command;
    }
}

}  // namespace
}  // namespace talvoran::test
