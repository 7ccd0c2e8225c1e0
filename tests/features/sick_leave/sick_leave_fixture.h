/*
 * Sets up sick-leave tests: the account with id 1 gets its ePN columns, a patient is added for
 * each test, and helpers either run the save command or go straight to the neschopenky table. A
 * test can thus store a row, run the command and read back what became of it.
 */
#pragma once

#include <fmt/core.h>

#include "core/dates.h"
#include "support/command_test.h"

namespace talvoran::test {

class SickLeaveTest : public CommandTest {
protected:
    SickLeaveTest() {
        db.execute(
            "UPDATE uzivatele SET epn_icpe = '12345678', epn_kod_ssz = '702', epn_rezim = 'Test', "
            "cele_jmeno = 'MUDr. Jana Malá' WHERE id = 1");
    }

    // Only a missing key gets the default patient; an explicit null counts as present and is sent
    // on.
    json save(json input) {
        if (!input.contains("patientId")) input["patientId"] = patient;
        return call("save_patient_sick_leave", {{"input", input}});
    }
    std::string save_error(json input) {
        if (!input.contains("patientId")) input["patientId"] = patient;
        return error_of("save_patient_sick_leave", {{"input", input}});
    }
    /// A certificate as stored, the rest left to the table's defaults.
    std::int64_t add_certificate(std::int64_t patient_id, const std::string& number, Assignments columns = {}) const {
        columns.push_back({"pacient_id", patient_id});
        columns.push_back({"cislo_pn", number});
        return db.insert("neschopenky", columns);
    }
    // The expression goes into the SQL as written, so it may be a function call; an id without a
    // row makes at(0) throw.
    std::string column(std::int64_t id, std::string_view expression) const {
        return rows(fmt::format("SELECT {} FROM neschopenky WHERE id = {}", expression, id)).at(0);
    }

    static std::string today_iso() { return local_today().iso(); }
    static std::string today_czech() { return local_today().czech(); }

    const std::int64_t patient = add_patient();
};

}  // namespace talvoran::test
