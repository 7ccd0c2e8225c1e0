#pragma once

#include <vector>

#include "commands/app_state.h"
#include "db/db.h"
#include "features/patients/patient_list_row.h"

namespace talvoran::patients {

/// The program's one built-in patient, a fictitious woman, in a list of its own.
std::vector<PatientListRow> build_sample_patient();

/// The patient list that a workstation without a database shows. Nothing is written into it: a patient saved there
/// would be lost with the program.
struct PatientsWithoutDatabase {
    Guarded<std::vector<PatientListRow>> rows{build_sample_patient()};
};

/// Puts the sample patient into an empty register when the installation asks for demonstration data.
void seed_sample_patient(const Db& db);

}  // namespace talvoran::patients
