#pragma once

#include <optional>
#include <string>

#include "commands/call.h"
#include "features/patients/patient_list_row.h"
#include "records/record.h"

namespace talvoran::patients {

/// The few facts with which a patient is registered. Texts arrive as typed; the command cleans them.
struct CreatePatientInput {
    std::string first_name;
    std::string last_name;
    std::string birth_number;
    std::optional<std::string> birth_date;
    std::optional<std::string> sex;
    std::optional<std::string> insurer_type;
    std::string insurance_code;
    std::string phone;
    std::string email;
    std::string allergies;

    void describe(Fields& f) {
        f.record("CreatePatientInput");
        f.required("firstName", first_name);
        f.required("lastName", last_name);
        f.required("birthNumber", birth_number);
        f.defaulted("birthDate", birth_date);
        f.defaulted("sex", sex);
        f.defaulted("insurerType", insurer_type);
        f.required("insuranceCode", insurance_code);
        f.required("phone", phone);
        f.required("email", email);
        f.required("allergies", allergies);
    }
};

/// "Ž" for the ways a woman's sex is typed, "M" for a man's, anything else as typed. Nothing when blank.
std::optional<std::string> normalize_sex(const std::optional<std::string>& typed);

/// Refuses a birth number that another patient has, unless it is a placeholder. Without a database the patient
/// joins the workstation's list in memory.
PatientListRow create_patient(Call& call, const CreatePatientInput& input);

}  // namespace talvoran::patients
