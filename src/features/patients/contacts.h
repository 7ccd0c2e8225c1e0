#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "db/compared_save.h"
#include "features/patients/patient_contact_row.h"

namespace talvoran::patients {

struct SavePatientContactInput : PatientContactFields {
    /// None, 0 or less adds a new contact.
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;

    void describe(Fields& f) {
        f.record("SavePatientContactInput");
        f.optional("id", id);
        f.required("patientId", patient_id);
        PatientContactFields::each([&](std::string_view key, auto& member) { f.required(key, member); });
    }
};

/// Answers the contact as written: trimmed, and "Aktivní" for a blank status.
/// `read` is the contact as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
PatientContactRow save_patient_contact(Call& call, const SavePatientContactInput& input,
                                       const std::optional<SavePatientContactInput>& read);
void delete_patient_contact(Call& call, std::int64_t contact_id);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& contact_compared_fields();

}  // namespace talvoran::patients
