#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "records/record.h"

namespace talvoran::legacy_import {

/// What an export folder holds, and whether the database already has patients. Changes nothing.
struct FmExportFolderCheck {
    std::string folder_path;
    bool folder_exists = false;
    bool has_patients_xml = false;
    std::uint64_t xml_files_count = 0;
    std::vector<std::string> xml_file_names;
    std::uint64_t documents_files_count = 0;
    std::int64_t existing_patients_count = 0;
    bool db_connected = false;
    /// The system's words where the folder exists but cannot be listed; empty otherwise.
    std::string unreadable_because;
    /// What the system's words tell, as a refusal's kind of a file or folder names it.
    std::string unreadable_kind;

    void describe(Fields& f) {
        f.record("FmExportFolderCheck");
        f.required("folderPath", folder_path);
        f.required("folderExists", folder_exists);
        f.required("hasPatientsXml", has_patients_xml);
        f.required("xmlFilesCount", xml_files_count);
        f.required("xmlFileNames", xml_file_names);
        f.required("documentsFilesCount", documents_files_count);
        f.required("existingPatientsCount", existing_patients_count);
        f.required("dbConnected", db_connected);
        f.required("unreadableBecause", unreadable_because);
        f.required("unreadableKind", unreadable_kind);
    }
};

/// The given folder trimmed, or the default export folder when nothing is left of it.
std::string export_folder_or_default(const std::optional<std::string>& given);
/// The folder's part of the check: its XML files and its document files.
FmExportFolderCheck examine_export_folder(const std::string& folder);

FmExportFolderCheck check_fm_export_folder(Call& call, const std::optional<std::string>& custom_path);
std::optional<std::string> pick_fm_export_folder(Call& call);

}  // namespace talvoran::legacy_import
