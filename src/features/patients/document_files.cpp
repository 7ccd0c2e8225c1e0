/*
 * Finds a document's bytes, its file name and its MIME type. A load takes the content from the
 * database row; where that is empty, it searches the export folders through ExportedDocuments,
 * reads the file and writes the bytes back to the row, so that later loads need no file. The
 * search goes from the strictest match to the loosest, and each path it answers has come through
 * real_file_within.
 */
#include "features/patients/document_files.h"

#include <algorithm>
#include <system_error>

#include "commands/outside_failures.h"
#include "core/document_names.h"
#include "core/text.h"
#include "platform/files.h"

namespace talvoran::patients {
namespace {

/// The "123" of "S123_zprava.pdf", or nothing when the name has no such prefix.
std::optional<std::string> export_number(const std::string& name) {
    const std::string stripped = strip_legacy_document_prefix(name);
    if (stripped == name) return std::nullopt;
    // The 2 stands for the "S" and the "_": "S123_zprava.pdf" has 15 characters and "zprava.pdf"
    // 10, so 15 - 10 - 2 = 3 characters are taken from index 1, "123".
    return name.substr(1, name.size() - stripped.size() - 2);
}

// A dot in first place starts a hidden name, not an extension, and nothing but blanks after the
// dot does not count: "a.pdf" passes, ".pdf" and "a." do not.
bool has_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot != std::string_view::npos && dot != 0 && !is_blank(name.substr(dot + 1));
}

}  // namespace

// The order is a precedence: the search goes from front to back and stops at the first folder that
// settles it.
std::vector<fs::path> document_export_folders() {
    // The predecessor's own folder on drive C: has no counterpart here.
    return {"export/dokumenty", "../export/dokumenty", "dokumenty", "../dokumenty"};
}

const std::vector<std::string>& ExportedDocuments::names_in(const fs::path& folder) {
    const auto known = listed_.find(folder);
    if (known != listed_.end()) return known->second;
    // The entry exists before the folder is read, so an unreadable folder is remembered as empty
    // and not tried again. Entries of a std::map stay in place when others are added, so
    // references handed out earlier remain valid.
    std::vector<std::string>& names = listed_[folder];
    std::error_code error;
    // With the error_code overloads a failure ends the loop instead of throwing, and the names
    // gathered until then are kept.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code unreadable;
        // symlink_status does not follow links, so a link is not a regular file here and stays out
        // of the list.
        if (fs::is_regular_file(entry->symlink_status(unreadable))) names.push_back(entry->path().filename().string());
    }
    return names;
}

std::optional<fs::path> ExportedDocuments::find(std::string_view stored_path) {
    const std::string path = trim(stored_path);
    if (path.empty()) return std::nullopt;
    // A stored path comes from the database, which a backup or another workstation may have filled: it is read only
    // where it really lies in an export folder. A bare name would otherwise be read from the working folder.
    if (path.find_first_of("/\\") != std::string::npos) {
        for (const fs::path& folder : document_export_folders()) {
            if (auto file = platform::real_file_within(folder, path)) return file;
        }
    }

    const std::string name = trim(last_path_part(path));
    const std::string stripped = strip_legacy_document_prefix(name);
    // Tested without the export's prefix; an empty name ends the search here too.
    if (!has_extension(stripped)) return std::nullopt;
    const std::string lower_name = ascii_lower(name);
    const std::string lower_stripped = ascii_lower(stripped);
    const auto number = export_number(name);

    for (const fs::path& folder : document_export_folders()) {
        if (!platform::is_folder(folder)) continue;
        // A link of the export could lead to any file of the user's: none is taken.
        const auto taken = [&](const std::string& file) { return platform::real_file_within(folder, folder / file); };
        // The exact spelling is tried first and needs no listing of the folder.
        if (auto file = taken(name)) return file;
        const auto& names = names_in(folder);
        const auto whole = std::ranges::find(names, lower_name, ascii_lower);
        // A match that differs only in ASCII case ends the search: what taken gives is the answer,
        // and later folders are not asked.
        if (whole != names.end()) return taken(*whole);
        // The export puts another patient's number before the same name: such a file is never taken for this one.
        std::vector<const std::string*> candidates;
        for (const std::string& entry : names) {
            if (ascii_lower(strip_legacy_document_prefix(entry)) == lower_stripped) candidates.push_back(&entry);
        }
        // Two files such as "S1_zprava.pdf" and "S2_zprava.pdf" leave the choice open, so this
        // folder gives nothing and the next is tried.
        if (candidates.size() != 1) continue;
        const auto candidate_number = export_number(*candidates.front());
        // For a stored "S123_zprava.pdf" a lone "zprava.pdf" is taken and a lone "S124_zprava.pdf"
        // is not. A stored name without a number refuses any numbered file.
        if (!candidate_number || candidate_number == number) return taken(*candidates.front());
    }
    return std::nullopt;
}

std::string mime_type_for_extension(std::string_view file_name, std::string_view type) {
    const auto dot = file_name.rfind('.');
    // The file name's extension wins over the type, which counts only where the name has no dot.
    // Lower case matches the table's keys: "zprava.PDF" looks up "pdf".
    const std::string key = to_lower(trim_view(dot == std::string_view::npos ? type : file_name.substr(dot + 1)));
    static const std::map<std::string, std::string, std::less<>> types{
        {"pdf", "application/pdf"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"bmp", "image/bmp"},
        {"webp", "image/webp"},
        {"svg", "image/svg+xml"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"rtf", "application/rtf"},
        {"txt", "text/plain; charset=utf-8"},
        {"log", "text/plain; charset=utf-8"},
        {"csv", "text/plain; charset=utf-8"},
        {"xml", "application/xml"},
        {"htm", "text/html; charset=utf-8"},
        {"html", "text/html; charset=utf-8"},
    };
    const auto found = types.find(key);
    return found == types.end() ? "application/octet-stream" : found->second;
}

// The conditions sit in the UPDATE itself, so no other write can slip in between check and change.
// Comparing as BINARY makes even a change of case count as a changed path. Where no row matches,
// nothing is written and nothing is reported.
void keep_found_content(const Db& db, std::int64_t document_id, std::string_view stored_path, std::string_view bytes) {
    db.execute(
        "UPDATE dokumenty SET obsah_binarni = ?, cesta_k_souboru = ? WHERE id = ? AND "
        "(obsah_binarni IS NULL OR OCTET_LENGTH(obsah_binarni) = 0) AND "
        "CAST(COALESCE(cesta_k_souboru, '') AS BINARY) = CAST(? AS BINARY)",
        Blob{std::string(bytes)}, strip_legacy_document_prefix(stored_path), document_id, stored_path);
}

LoadedDocument load_patient_document(const Db& db, std::int64_t document_id, std::string_view gone) {
    using Stored = std::tuple<std::string, std::string, std::string, std::optional<std::string>>;
    auto stored = db.on_failure("Chyba při načítání dokumentu z DB: ")
                      .first<Stored>(
                          "SELECT COALESCE(nazev, 'Dokument'), COALESCE(cesta_k_souboru, ''), "
                          "COALESCE(typ_dokumentu, ''), obsah_binarni FROM dokumenty WHERE id = ?",
                          document_id);
    if (!stored) fail_gone("{}", gone);
    // The names refer into `stored`; only the content is moved out below, so path and type stay
    // usable to the end.
    auto& [name, path, type, content] = *stored;
    LoadedDocument document{.name = name, .doc_type = type, .bytes = std::move(content).value_or("")};

    // NULL and zero-length content are treated alike, as content still to be found.
    if (document.bytes.empty()) {
        const auto file = resolve_document_export_folder(path);
        if (!file) {
            fail(
                "Binární obsah tohoto dokumentu není v databázi ani v podsložce export/dokumenty/ nalezen. "
                "Uložte vyexportované soubory do export/dokumenty/ nebo soubor nahrajte tlačítkem Upravit.");
        }
        document.bytes = on_failure(reading_document_file(*file), [&] { return platform::read_file(*file); });
        // An empty file is not written back, as the row would still count as having no content.
        if (!document.bytes.empty()) {
            // The content is answered even when it cannot be kept; the next load looks again.
            // Named again, as clang 14 captures no structured binding.
            failure_of([&, &path = path] { keep_found_content(db, document_id, path, document.bytes); });
        }
    }

    // "S123_zprava.pdf" gives "zprava.pdf"; with no path, the name "Nález" and the type "PDF" give
    // "Nález.pdf"; with neither path nor type, the name stands alone.
    if (!is_blank(path)) {
        document.file_name = strip_legacy_document_prefix(path);
    } else if (!is_blank(type)) {
        document.file_name = fmt::format("{}.{}", name, to_lower(trim_view(type)));
    } else {
        document.file_name = name;
    }
    return document;
}

}  // namespace talvoran::patients
