#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "db/compared_save.h"
#include "features/patients/registration_row.h"

namespace talvoran::patients {

struct SavePatientRegistrationInput {
    /// None, 0 or less registers anew.
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    std::int64_t workplace_id = 1;
    std::string registration_date;
    std::string termination_date;
    std::string dpob;
    std::string drok;
    std::string dcid;

    void describe(Fields& f) {
        f.record("SavePatientRegistrationInput");
        f.optional("id", id);
        f.required("patientId", patient_id);
        f.required("workplaceId", workplace_id);
        f.required("registrationDate", registration_date);
        f.required("terminationDate", termination_date);
        f.required("dpob", dpob);
        f.required("drok", drok);
        f.required("dcid", dcid);
    }
};

/// Each change keeps the patient's own two registration dates equal to those of the earliest registration.
/// `read` is the registration as the station read it: a change refuses where a field that it changes from that is
/// stored otherwise.
RegistrationRow save_patient_registration(Call& call, const SavePatientRegistrationInput& input,
                                          const std::optional<SavePatientRegistrationInput>& read);
void delete_patient_registration(Call& call, std::int64_t registration_id, std::int64_t patient_id);

/// Copies the dates of the patient's earliest registration into the patient, or clears them when none is left.
void sync_patient_registration_dates(const Db& db, std::int64_t patient_id);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& registration_compared_fields();

}  // namespace talvoran::patients
