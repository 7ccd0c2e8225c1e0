#pragma once

#include <cstdint>
#include <string>

#include "support/command_test.h"

namespace talvoran::test {

/// A practice with a patient and a second workplace.
class CashTest : public CommandTest {
protected:
    CashTest() {
        patient = add_patient("Dvořák", "780121/1234", {{"jmeno", "Jan"}});
        add_workplace(1, "Ambulance", "11111111");
        add_workplace(2, "Ordinace", "22222222");
    }

    void add_workplace(std::int64_t id, const std::string& name, const std::string& ico) const {
        db.execute(
            "INSERT INTO pracoviste (id, icz, icp, ico, odbornost_kod, nazev) VALUES (?, ?, ?, ?, '001', ?) "
            "ON DUPLICATE KEY UPDATE nazev = VALUES(nazev), ico = VALUES(ico)",
            id, fmt::format("0000000{}", id), fmt::format("1000000{}", id), ico, name);
    }

    /// A receipt of one line for the patient; `changes` overrides or adds members.
    json receipt_input(const json& changes = json::object()) const {
        json input = {{"patientId", patient},
                      {"issueDate", "2026-01-05"},
                      {"issueTime", "10:20"},
                      {"items", {{{"purpose", "Výpis ze zdravotní dokumentace"}, {"amount", 300}}}}};
        input.update(changes);
        return input;
    }

    json save(const json& changes = json::object()) {
        return call("save_patient_cash_receipt", {{"input", receipt_input(changes)}});
    }

    /// One column of the stored receipt.
    std::string stored(std::int64_t id, const std::string& column) const {
        return rows(fmt::format("SELECT {} FROM pokladni_doklady WHERE id = {}", column, id)).at(0);
    }

    std::int64_t last_receipt_id() const {
        return db.one<std::int64_t>("SELECT CAST(MAX(id) AS SIGNED) FROM pokladni_doklady");
    }

    std::int64_t patient = 0;
};

/// The text of a statement that `fail_on` made fail.
inline testing::Matcher<const std::string&> forced_failure(const std::string& description) {
    return testing::AllOf(StartsWith(description), EndsWith("forced failure"));
}

}  // namespace talvoran::test
