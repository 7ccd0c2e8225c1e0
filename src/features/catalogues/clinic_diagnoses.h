#pragma once

#include <optional>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "records/record.h"

// The diagnoses each workplace works with, under names of its own.
namespace talvoran::catalogues {

struct ClinicDiagnosis {
    std::int64_t facility_id = 0;
    std::string code;
    std::string custom_name;
    std::string official_name;
    std::string note;

    void describe(Fields& f) {
        f.field("facilityId", facility_id);
        f.field("code", code);
        f.field("customName", custom_name);
        f.field("officialName", official_name);
        f.field("note", note);
    }
};

struct SaveClinicDiagnosisInput {
    std::int64_t facility_id = 0;
    std::string code;
    std::string custom_name;
    std::string note;

    void describe(Fields& f) {
        f.record("SaveClinicDiagnosisInput");
        f.required("facilityId", facility_id);
        f.required("code", code);
        f.required("customName", custom_name);
        f.required("note", note);
    }
};

std::vector<ClinicDiagnosis> get_clinic_diagnoses(Call& call);
/// `read` is the entry as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
void save_clinic_diagnosis(Call& call, const SaveClinicDiagnosisInput& input,
                           const std::optional<SaveClinicDiagnosisInput>& read);
/// `read` is the record as the station read it, which alone the delete takes.
void delete_clinic_diagnosis(Call& call, std::int64_t facility_id, const std::string& code,
                             const std::optional<SaveClinicDiagnosisInput>& read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& clinic_diagnosis_compared_fields();

}  // namespace talvoran::catalogues
