#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "features/laboratory/lab_import.h"

namespace talvoran::laboratory {

struct SamplePatient {
    std::string first_name;
    std::string last_name;
    std::string birth_number;
};

/// One result of a few invented tests, taken at `moment` ("YYYY-MM-DDTHH:MM:SS"), in either version's shape.
std::string sample_dasta_3(const SamplePatient& patient, const std::string& moment);
std::string sample_dasta_4(const SamplePatient& patient, const std::string& moment);

LabImportFolderStatus generate_sample_dasta_files(Call& call, std::optional<std::int64_t> patient_id);
std::optional<std::string> pick_lab_import_folder(Call& call, std::optional<std::string> initial_path);

}  // namespace talvoran::laboratory
