/*
 * Declares the combined result of the period reports, its command and the statements it adds to
 * those of the journals. The result is one self-contained record: the lists are joined by patient
 * id on the reader's side, and the days used are returned with them.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "features/reports/diagnosis_occurrences.h"
#include "features/reports/period_journals.h"
#include "records/record.h"

namespace talvoran::reports {

// A workplace and insurer under which a patient was treated in the period. A patient may have
// several, so the number of scopes is not the number of patients.
struct RegistryScope {
    std::int64_t patient_id = 0;
    std::int64_t workplace_id = 0;
    std::string insurance_code;

    void describe(Fields& f) {
        f.field("patientId", patient_id);
        f.field("workplaceId", workplace_id);
        f.field("insuranceCode", insurance_code);
    }
};

// The days are those used after the fallback for unusable input; an empty procedure code means no
// narrowing.
struct RegistryPeriodPatientsReport {
    std::string date_from;
    std::string date_to;
    std::string procedure_code;
    std::string procedure_name;
    // Each patient once, in no promised order. With a procedure code this holds fewer patients
    // than the other lists may mention.
    std::vector<std::int64_t> patient_ids;
    std::vector<RegistryScope> scopes;
    std::vector<RegistryProcedureRow> daily_procedures;
    std::vector<RegistryZulpRow> daily_zulp;
    std::vector<RegistryPrescriptionRow> daily_rcp;
    // The first day in an entry may lie before date_from, as it is the earliest known for the
    // patient.
    std::vector<RegistryDiagnosisOccurrence> diagnosis_occurrences;

    void describe(Fields& f) {
        f.field("dateFrom", date_from);
        f.field("dateTo", date_to);
        f.field("procedureCode", procedure_code);
        f.field("procedureName", procedure_name);
        f.field("patientIds", patient_ids);
        f.field("scopes", scopes);
        f.field("dailyProcedures", daily_procedures);
        f.field("dailyZulp", daily_zulp);
        f.field("dailyRcp", daily_rcp);
        f.field("diagnosisOccurrences", diagnosis_occurrences);
    }
};

/// What the period reports print: the patients treated (with one procedure, when a code is given), their scopes,
/// the three journals and the diagnoses of the period.
RegistryPeriodPatientsReport get_registry_period_patients(Call& call, const std::string& date_from,
                                                          const std::string& date_to,
                                                          const std::optional<std::string>& procedure_code);

void add_period_patients_commands(CommandTable& table);

// The statements, also run bare by the measurements.
extern const std::string_view patients_with_procedure_query;
// Takes four values, first and last day for visits and then again for procedures.
extern const std::string_view patients_treated_query;
// Bound like patients_treated_query, with both days given twice.
extern const std::string_view scopes_query;
extern const std::string_view visit_diagnoses_query;
extern const std::string_view standing_diagnoses_query;
// Takes no values and reads the whole codebook.
extern const std::string_view diagnosis_names_query;

}  // namespace talvoran::reports
