#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "db/compared_save.h"
#include "features/patients/pregnancy_row.h"

namespace talvoran::patients {

/// Only the patient is required; what is not sent is empty.
struct SavePatientGraviditaInput : PregnancyFields {
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    /// None or 0 numbers the pregnancy after the patient's others, also on a change.
    std::optional<std::int64_t> poradi;

    void describe(Fields& f) {
        f.record("SavePatientGraviditaInput");
        f.defaulted("id", id);
        f.required("patientId", patient_id);
        f.defaulted("poradi", poradi);
        each([&](std::string_view key, auto& member) { f.defaulted(key, member); });
    }
};

/// Also sets the week of each of the pregnancy's visits from its start.
/// `read` is the pregnancy as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
PregnancyRow save_patient_gravidita(Call& call, const SavePatientGraviditaInput& input,
                                    const std::optional<SavePatientGraviditaInput>& read);
/// The pregnancy's visits go with it; their procedures and material items stay with the patient.
void delete_patient_gravidita(Call& call, std::int64_t gravidita_id, std::int64_t patient_id);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& pregnancy_compared_fields();

}  // namespace talvoran::patients
