/*
 * Offers two commands on the laboratory import folder, one that looks at it and one that imports
 * from it, with the records they return. Both settle the path through lab_import_folder;
 * folder_status serves callers that already have it.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "records/record.h"

namespace talvoran::laboratory {

/// What waits in the laboratory import folder.
struct LabImportFolderStatus {
    std::string folder_path;
    bool archive_after_import = true;
    bool folder_exists = false;
    // Includes files that cannot be read or recognised, so it can exceed the sum of the two counts
    // below.
    std::uint64_t pending_files_count = 0;
    std::uint64_t pending_ds3_count = 0;
    std::uint64_t pending_ds4_count = 0;
    std::vector<std::string> pending_file_names;

    void describe(Fields& f);
};

/// One result taken in by an import.
struct LabResultImportRow {
    std::int64_t lab_result_id = 0;
    // Empty when no single patient matched; `patient_name` then holds a Czech label with the name
    // and number from the file.
    std::optional<std::int64_t> patient_id;
    std::string patient_name;
    std::string birth_number;
    // In the Czech form, or empty when the file names no date.
    std::string date;
    std::string dasta_version;
    std::string sender_name;
    std::string file_name;

    void describe(Fields& f);
};

struct LabImportResult {
    std::string folder_path;
    std::string mode;
    std::uint64_t files_scanned = 0;
    std::uint64_t files_imported = 0;
    std::uint64_t files_archived = 0;
    // Files whose results were all stored before.
    std::uint64_t files_skipped_duplicate = 0;
    std::uint64_t results_imported = 0;
    std::uint64_t unmatched_patients_count = 0;
    std::vector<LabResultImportRow> imported_items;
    // One Czech sentence per trouble, led by the file name.
    std::vector<std::string> errors;
    std::string summary_message;

    void describe(Fields& f);
};

/// The argument, else the practice's setting; blank is none.
std::string lab_import_folder(const Db& db, const std::optional<std::string>& argument);

LabImportFolderStatus check_lab_import_folder(Call& call, std::optional<std::string> custom_path);
LabImportResult import_lab_results_dasta(Call& call, std::optional<std::string> mode,
                                         std::optional<std::string> custom_folder_path);

/// The state of a folder whose path is already known.
LabImportFolderStatus folder_status(const Db& db, const std::string& folder);

}  // namespace talvoran::laboratory
