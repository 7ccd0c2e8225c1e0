#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "records/record.h"

namespace talvoran::laboratory {

/// One laboratory result of a patient.
struct LabResult {
    std::int64_t id = 0;
    std::string category;
    std::string date;
    std::string time;
    std::string result_text;
    std::string dasta_version;
    std::string sender_name;
    std::string file_name;
    /// The result's items, a JSON document passed on as text.
    std::string values_json;

    void describe(Fields& f);
};

/// "SELECT … FROM laborator_vysledky ", the columns of `LabResult` under their aliases.
extern const std::string_view lab_result_select;

/// Newest first.
std::vector<LabResult> load_patient_lab_results(const Db& db, std::int64_t patient_id);

/// Fails when there is no such row.
LabResult load_lab_result(const Db& db, std::int64_t id);

/// Gives the patient the results that arrived without one but carry the patient's birth number. Nothing is linked
/// when that number is a filler or another patient has the same digits: the result could be either's.
void link_orphan_lab_results(const Db& db, std::int64_t patient_id);

}  // namespace talvoran::laboratory
