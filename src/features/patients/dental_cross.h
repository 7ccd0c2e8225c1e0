#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "features/patients/dental_cross_row.h"

namespace talvoran::patients {

/// One tooth of one line of one cross.
struct SavePatientDentalCrossInput {
    std::int64_t patient_id = 0;
    std::int64_t kriz = 0;
    std::int64_t line = 0;
    std::string tooth_column;
    std::string mark;

    void describe(Fields& f) {
        f.record("SavePatientDentalCrossInput");
        f.required("patientId", patient_id);
        f.required("kriz", kriz);
        f.required("line", line);
        f.required("toothColumn", tooth_column);
        f.required("mark", mark);
    }
};

/// Sets or, with a blank mark, clears one tooth, and answers all the patient's lines. `read` is the tooth as the
/// station read it: a change refuses where the tooth holds another mark now.
std::vector<DentalCrossRow> save_patient_dental_cross(Call& call, const SavePatientDentalCrossInput& input,
                                                      const std::optional<SavePatientDentalCrossInput>& read);

}  // namespace talvoran::patients
