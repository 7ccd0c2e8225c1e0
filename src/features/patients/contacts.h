#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "features/patients/patient_contact_row.h"

namespace talvoran::patients {

struct SavePatientContactInput {
    /// None, 0 or less adds a new contact.
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    std::string last_name;
    std::string first_name;
    std::string relationship;
    std::string street;
    std::string city;
    std::string zip;
    std::string phone;
    std::string email;
    std::string status;

    void describe(Fields& f) {
        f.record("SavePatientContactInput");
        f.optional("id", id);
        f.required("patientId", patient_id);
        f.required("lastName", last_name);
        f.required("firstName", first_name);
        f.required("relationship", relationship);
        f.required("street", street);
        f.required("city", city);
        f.required("zip", zip);
        f.required("phone", phone);
        f.required("email", email);
        f.required("status", status);
    }
};

/// Answers the contact as written: trimmed, and "Aktivní" for a blank status.
PatientContactRow save_patient_contact(Call& call, const SavePatientContactInput& input);
void delete_patient_contact(Call& call, std::int64_t contact_id);

}  // namespace talvoran::patients
