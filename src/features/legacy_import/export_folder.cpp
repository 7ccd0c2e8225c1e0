/*
 * Looks into an export folder before an import and lets the person choose one. The check takes the
 * given or default folder, lists its XML files, counts its documents, and then adds what the
 * database tells about existing patients. Directory reading goes through error codes, so an
 * unreadable entry or folder shows up as missing or as a message in the result.
 */
#include "features/legacy_import/export_folder.h"

#include "commands/refusal_reply.h"

#include <algorithm>

#include "core/failure.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/window.h"

namespace talvoran::legacy_import {
namespace {

constexpr std::string_view documents_folder_name = "dokumenty";

// An entry whose type cannot be read counts as no regular file and is passed over.
bool is_regular_file(const fs::directory_entry& entry) {
    std::error_code ignored;
    return entry.is_regular_file(ignored);
}

/// The documents folder, whatever the case of its name.
std::optional<fs::path> documents_folder(const fs::path& folder) {
    std::error_code error;
    // The error is tested before each step, so a folder that cannot be listed ends the search as
    // if it held no documents folder.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->is_directory(ignored) && equals_ignore_case(it->path().filename().string(), documents_folder_name))
            return it->path();
    }
    return std::nullopt;
}

// Looks only at direct entries, not into subfolders, and a listing that breaks off gives the count
// reached so far.
std::uint64_t count_documents(const fs::path& folder) {
    std::uint64_t count = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string extension = it->path().extension().string();
        // A link is not counted: the import does not take it.
        std::error_code ignored;
        // The extension must hold something after its dot: scan.pdf leaves pdf and counts, while
        // "scan." leaves nothing and does not.
        if (fs::is_regular_file(it->symlink_status(ignored)) && !extension.empty() &&
            !trim(extension.substr(1)).empty())
            ++count;
    }
    return count;
}

}  // namespace

std::string export_folder_or_default(const std::optional<std::string>& given) {
    return trim_non_empty(given.value_or("")).value_or(platform::legacy_export_dir().string());
}

FmExportFolderCheck examine_export_folder(const std::string& folder) {
    FmExportFolderCheck check{.folder_path = folder, .folder_exists = platform::is_folder(folder)};
    // A missing folder returns with the zero counts and empty list of a fresh check.
    if (!check.folder_exists) return check;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        check.unreadable_because = error.message();
        check.unreadable_kind = refusal_kind_name(file_refusal(error.value()).kind);
    }
    // After a failed open the error is still set, so this loop is passed over and the reason
    // stored above stays.
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        if (!is_regular_file(*it)) continue;
        const std::string name = it->path().filename().string();
        if (to_lower(name).ends_with(".xml")) check.xml_file_names.push_back(name);
        if (equals_ignore_case(name, "Pacienti.xml")) check.has_patients_xml = true;
    }
    // Directory order is unspecified; sorting gives the same list for the same files.
    std::ranges::sort(check.xml_file_names);
    check.xml_files_count = check.xml_file_names.size();
    if (const auto documents = documents_folder(folder)) check.documents_files_count = count_documents(*documents);
    return check;
}

// Without a database the patient count stays 0, so read it together with db_connected.
FmExportFolderCheck check_fm_export_folder(Call& call, const std::optional<std::string>& custom_path) {
    FmExportFolderCheck check = examine_export_folder(export_folder_or_default(custom_path));
    check.db_connected = call.has_database();
    if (check.db_connected) {
        // A failed count shows as none: the check itself never fails.
        (void)failure_of(
            [&] { check.existing_patients_count = call.db().one<std::int64_t>("SELECT COUNT(*) FROM `pacienti`"); });
    }
    return check;
}

// The dialog starts in the default export folder, else in its parent, else with an empty start
// path. No choice and a path of only blanks both give nullopt.
std::optional<std::string> pick_fm_export_folder(Call& call) {
    fs::path start;
    if (platform::is_folder(platform::legacy_export_dir()))
        start = platform::legacy_export_dir();
    else if (platform::is_folder(platform::legacy_export_parent_dir()))
        start = platform::legacy_export_parent_dir();
    const std::string title = "Vyberte složku s vyexportovanými XML soubory z programu Talvoran 3 (např. " +
                              platform::legacy_export_dir().string() + ")";
    return on_failure("Nelze otevřít dialog výběru složky: ", [&]() -> std::optional<std::string> {
        const auto path =
            call.window().ask_for_path({.kind = platform::FileDialog::choose_folder, .title = title, .start = start});
        if (!path) return std::nullopt;
        return trim_non_empty(path->string());
    });
}

}  // namespace talvoran::legacy_import
