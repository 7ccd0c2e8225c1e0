#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/record.h"

namespace talvoran::reports {

struct RegistryDiagnosisOccurrence {
    std::int64_t patient_id = 0;
    std::string insurance_code;
    std::string diagnosis_code;
    std::string diagnosis_name;
    std::string first_date_iso;

    void describe(Fields& f) {
        f.field("patientId", patient_id);
        f.field("insuranceCode", insurance_code);
        f.field("diagnosisCode", diagnosis_code);
        f.field("diagnosisName", diagnosis_name);
        f.field("firstDateIso", first_date_iso);
    }
};

struct VisitDiagnosisRow {
    std::int64_t patient_id = 0;
    std::string date_iso;
    std::string hlavni_dg;
    std::string vedlejsi_dg;
    std::string insurance_code;

    void describe(Fields& f) {
        f.field("patientId", patient_id);
        f.field("dateIso", date_iso);
        f.field("hlavniDg", hlavni_dg).column("hlavni_dg");
        f.field("vedlejsiDg", vedlejsi_dg).column("vedlejsi_dg");
        f.field("insuranceCode", insurance_code);
    }
};

struct StandingDiagnosisRow {
    std::int64_t patient_id = 0;
    std::string dg_code;
    std::string dg_name;
    std::string legacy_id;
    std::string insurance_code;

    void describe(Fields& f) {
        f.field("patientId", patient_id);
        f.field("dgCode", dg_code).column("dg_code");
        f.field("dgName", dg_name).column("dg_name");
        f.field("legacyId", legacy_id);
        f.field("insuranceCode", insurance_code);
    }
};

/// The codes of one visit's main and secondary diagnoses, upper case, each once, main first.
std::vector<std::string> visit_diagnosis_codes(std::string_view main, std::string_view secondary);

/// The diagnoses that belong to the period `first`..`last`, each with the earliest day it is known for its patient.
/// A standing diagnosis counts only for a patient whose visit in the period recorded no code. Sorted by code, then
/// patient; names are still empty where neither source had one.
std::vector<RegistryDiagnosisOccurrence> diagnosis_occurrences(const std::vector<VisitDiagnosisRow>& visits,
                                                               const std::vector<StandingDiagnosisRow>& standing,
                                                               const std::string& first, const std::string& last);

}  // namespace talvoran::reports
