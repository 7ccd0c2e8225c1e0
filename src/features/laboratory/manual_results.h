#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "db/compared_save.h"
#include "features/laboratory/lab_result.h"
#include "records/record.h"

namespace talvoran::laboratory {

/// A laboratory result entered by hand.
struct SavePatientLabResultInput {
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    std::string category;
    std::string date;
    std::string time;
    std::string result_text;
    std::optional<std::string> sender_name;

    void describe(Fields& f);
};

/// `read` is the result as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
LabResult save_patient_lab_result(Call& call, const SavePatientLabResultInput& input,
                                  const std::optional<SavePatientLabResultInput>& read);
bool delete_patient_lab_result(Call& call, std::int64_t lab_result_id);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& lab_result_compared_fields();

}  // namespace talvoran::laboratory
