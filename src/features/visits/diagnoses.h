#pragma once

#include <cstdint>

#include "commands/call.h"
#include "features/visits/inputs.h"
#include "features/visits/rows.h"

// A patient's standing diagnoses, of which one is the main one ("Hlavní") and the others "Vedlejší".
namespace talvoran::visits {

PatientDiagnosisRow add_patient_diagnosis(Call& call, CreatePatientDiagnosisInput input);
void delete_patient_diagnosis(Call& call, std::int64_t diagnosis_id);
void set_primary_patient_diagnosis(Call& call, std::int64_t patient_id, std::int64_t diagnosis_id);

struct BulkAddDiagnosesResult {
    std::int64_t total_patients = 0;
    std::int64_t updated_patients = 0;
    std::int64_t inserted_count = 0;
    std::int64_t skipped_existing_count = 0;
    std::vector<std::string> resolved_diagnoses;

    void describe(Fields& f) {
        f.record("BulkAddDiagnosesResult");
        f.field("totalPatients", total_patients);
        f.field("updatedPatients", updated_patients);
        f.field("insertedCount", inserted_count);
        f.field("skippedExistingCount", skipped_existing_count);
        f.field("resolvedDiagnoses", resolved_diagnoses);
    }
};

/// Gives diagnoses to many patients at once: all of them or, on any failure, none.
BulkAddDiagnosesResult bulk_add_patient_diagnoses(Call& call, BulkAddPatientDiagnosesInput input);

}  // namespace talvoran::visits
