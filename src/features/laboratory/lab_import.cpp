/*
 * Takes DASTA laboratory files from a folder into `laborator_vysledky` and tells what waits there.
 * The import lists the folder's .xml files by name and puts each through reading, parsing, storing
 * in one transaction and, if the setting asks for it, a move to `archiv`. Trouble with one file
 * becomes a line in `errors`, and the loop goes on with the next. The database decides what is
 * new: a result carries its fingerprint in `legacy_id`, and a duplicate key means that it is
 * stored already. Several workstations may share the folder, so the code expects files to vanish
 * between two steps.
 */
#include "features/laboratory/lab_import.h"

#include <fmt/core.h>

#include <algorithm>
#include <system_error>

#include "core/birth_number.h"
#include "core/dates.h"
#include "core/encodings.h"
#include "core/failure.h"
#include "core/plural.h"
#include "core/text.h"
#include "crypto/hashes.h"
#include "db/parameters.h"
#include "db/transaction.h"
#include "features/laboratory/dasta_file.h"
#include "platform/files.h"
#include "records/writer.h"
#include "schema/sick_leave_columns.h"

namespace talvoran::laboratory {

void LabImportFolderStatus::describe(Fields& f) {
    f.field("folderPath", folder_path);
    f.field("archiveAfterImport", archive_after_import);
    f.field("folderExists", folder_exists);
    f.field("pendingFilesCount", pending_files_count);
    f.field("pendingDs3Count", pending_ds3_count);
    f.field("pendingDs4Count", pending_ds4_count);
    f.field("pendingFileNames", pending_file_names);
}

void LabResultImportRow::describe(Fields& f) {
    f.field("labResultId", lab_result_id);
    f.field("patientId", patient_id);
    f.field("patientName", patient_name);
    f.field("birthNumber", birth_number);
    f.field("date", date);
    f.field("dastaVersion", dasta_version);
    f.field("senderName", sender_name);
    f.field("fileName", file_name);
}

void LabImportResult::describe(Fields& f) {
    f.field("folderPath", folder_path);
    f.field("mode", mode);
    f.field("filesScanned", files_scanned);
    f.field("filesImported", files_imported);
    f.field("filesArchived", files_archived);
    f.field("filesSkippedDuplicate", files_skipped_duplicate);
    f.field("resultsImported", results_imported);
    f.field("unmatchedPatientsCount", unmatched_patients_count);
    f.field("importedItems", imported_items);
    f.field("errors", errors);
    f.field("summaryMessage", summary_message);
}

namespace {

constexpr std::string_view no_folder = "Není nastavena složka pro import laboratorních výsledků.";
// Far above any laboratory's result file; what is larger is not read, so that no file can exhaust the memory.
constexpr std::size_t largest_lab_file = 32 << 20;

// Archiving is on unless the setting turns it off: a missing or blank value counts as on, and so
// does "no". Just "0" and "false", in upper or lower case and with spaces around, switch it off.
bool archives_after_import(const Db& db) {
    const std::string value = trim(get_parameter(db, "archivovat_xml_po_importu").value_or("1"));
    return !(value == "0" || equals_ignore_case(value, "false"));
}

bool is_xml_name(std::string_view name) {
    return name.size() >= 4 && equals_ignore_case(name.substr(name.size() - 4), ".xml");
}

/// Regular files directly in the folder, by name byte for byte; a link could lead to any file of the user's.
std::vector<fs::path> waiting_files(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    // The overloads with an error code do not throw. A folder that cannot be opened yields an
    // empty list, and an error midway ends the walk with the files found so far. Subfolders are
    // not entered, which keeps what lies in `archiv` from being imported again.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (is_xml_name(it->path().filename().string()) && platform::real_file_within(folder, it->path()))
            files.push_back(it->path());
    }
    // Directory iteration has no defined order; sorting makes the order of import, of the errors
    // and of the pending names repeatable.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return files;
}

/// Moves the file into `archiv` under a name that is free there. A hard link claims the name, so nothing that
/// another workstation put there at the same moment is overwritten.
void archive(const fs::path& file) {
    const fs::path folder = file.parent_path() / "archiv";
    platform::create_folders(folder);
    // The cuts below count on a name of at least four characters ending in ".xml", as
    // waiting_files ensures. "krev.XML" gives the stem "krev" and the extension "XML", so a second
    // file of that name becomes "krev_1.XML" and a third "krev_2.XML". The name ".xml" leaves an
    // empty stem, for which "lab" steps in.
    const std::string name = file.filename().string();
    std::string stem = name.substr(0, name.size() - 4);
    std::string extension = name.substr(name.size() - 3);
    if (stem.empty()) stem = "lab";
    if (extension.empty()) extension = "xml";
    for (int attempt = 0;; ++attempt) {
        const fs::path target = folder / (attempt == 0 ? name : fmt::format("{}_{}.{}", stem, attempt, extension));
        std::error_code error;
        // From here to the remove below, the same content has two names, so a failure in between
        // cannot lose the file.
        fs::create_hard_link(file, target, error);
        if (error == std::errc::file_exists) continue;
        if (error == std::errc::no_such_file_or_directory && !fs::exists(file)) return;  // another workstation took it
        if (error)
            throw Failure(fmt::format("nelze přesunout do archivu: {}", error.message()),
                          file_refusal(error.value(), target.string()));
        // remove returns false without an error when the file was already gone. Two workstations
        // may both have linked it, one as "krev.xml" and the other as "krev_1.xml"; the one whose
        // remove finds nothing drops its own link.
        if (!fs::remove(file, error) && !error) {
            fs::remove(target, error);  // another workstation archived it at the same moment: one copy is enough
            return;
        }
        if (error)
            throw Failure(fmt::format("nelze odstranit po archivaci: {}", error.message()),
                          file_refusal(error.value(), file.string()));
        return;
    }
}

struct Patient {
    std::int64_t id = 0;
    std::string name;
};

/// The one patient with these digits. A filler number, or one that several patients share, names nobody.
std::optional<Patient> match_patient(const Db& db, const std::string& birth_number) {
    // Without the check for empty digits, a result that carries no number would be looked up as ''
    // and could match a patient stored without one.
    const std::string digits = keep_ascii_digits(birth_number);
    if (digits.empty() || is_placeholder_birth_number(birth_number)) return std::nullopt;
    // Two rows are enough to tell a single match from several, so no more are fetched.
    const auto found = db.all<std::tuple<std::int64_t, std::string>>(
        "SELECT CAST(id AS SIGNED), TRIM(CONCAT(COALESCE(prijmeni, ''), ' ', COALESCE(jmeno, ''))) FROM pacienti "
        "WHERE rc_bez_lomitka = ? LIMIT 2",
        digits);
    if (found.size() != 1) return std::nullopt;
    return Patient{std::get<0>(found[0]), std::get<1>(found[0])};
}

// The birth number enters by its digits, so "123456/7890" and "1234567890" give the same
// fingerprint. File name and version stay out, hence the same result is recognised in another
// file. Values and text enter as rendered: a change to the JSON of an item or to result_text
// alters the fingerprint, and results imported earlier would then be stored a second time.
std::string fingerprint(const DastaPatient& patient, const DastaResult& result, const std::string& values,
                        const std::string& text) {
    constexpr char separator = '\x1f';
    std::string key;
    for (const std::string& part : {keep_ascii_digits(patient.birth_number), patient.name, patient.sender, result.date,
                                    result.time.value_or(""), values, text}) {
        // The separator keeps the borders between parts: without it "ab" and "c" would hash the
        // same as "a" and "bc".
        key += part;
        key += separator;
    }
    return "dasta:" + encode_hex(sha256(key));
}

struct StoredFile {
    std::vector<LabResultImportRow> rows;
    std::uint64_t unmatched_patients = 0;
};

/// All of the file's new results, or none.
StoredFile store_file(const Db& db, const DastaFile& file, const std::string& file_name) {
    // Rows are collected while the transaction is open but handed back after the commit. An
    // exception that leaves this function skips the commit and the return, so the caller does not
    // count results that were not kept.
    StoredFile stored;
    Transaction transaction(db);
    for (const auto& patient : file.patients) {
        // Matched once per patient, so all the patient's results in this file get the same owner.
        // Without a match they are stored with a NULL `pacient_id` and keep the number from the
        // file, by which link_orphan_lab_results can link them later.
        const auto match = match_patient(db, patient.birth_number);
        bool stored_any = false;
        for (const auto& result : patient.results) {
            const std::string values = to_json(result.items);
            const std::string text = result_text(result);
            // A date that the file does not name goes in as NULL, since an empty string is no
            // date.
            const std::optional<std::string> date =
                result.date.empty() ? std::nullopt : std::optional<std::string>(result.date);
            std::int64_t id = 0;
            try {
                // Truncation applies to the stored columns alone. The fingerprint takes the full
                // values, so two senders that differ only after character 255 still make two
                // results.
                id = db.insert("laborator_vysledky", {{"legacy_id", fingerprint(patient, result, values, text)},
                                                      {"pacient_id", match ? std::optional(match->id) : std::nullopt},
                                                      {"kategorie", "OBECNE"},
                                                      {"datum", date},
                                                      {"cas", result.time},
                                                      {"vysledek_text", text},
                                                      {"hodnoty_json", values},
                                                      {"dasta_verze", file.version},
                                                      {"soubor_nazev", truncate_chars(file_name, 255)},
                                                      {"rodne_cislo", truncate_chars(patient.birth_number, 20)},
                                                      {"jmeno_pacienta", truncate_chars(patient.name, 150)},
                                                      {"odesilatel", truncate_chars(patient.sender, 255)}});
            } catch (const DbError& error) {
                // `stored_any` stays false when each of the patient's results ends here, so a
                // repeated file adds nothing to the unmatched count.
                if (error.is_duplicate_key()) continue;  // stored before, maybe from another file or workstation
                throw;
            }
            stored_any = true;
            stored.rows.push_back(LabResultImportRow{
                .lab_result_id = id,
                .patient_id = match ? std::optional(match->id) : std::nullopt,
                .patient_name = match ? match->name
                                      : fmt::format("Nespárovaný pacient ({}, {})", patient.name, patient.birth_number),
                .birth_number = patient.birth_number,
                .date = result.date.empty() ? "" : iso_date_to_czech(result.date),
                .dasta_version = file.version,
                .sender_name = patient.sender,
                .file_name = file_name,
            });
        }
        // Counts patients, not results: an unmatched patient with three new results adds 1.
        if (stored_any && !match) ++stored.unmatched_patients;
    }
    transaction.commit();
    return stored;
}

// " ds3 " becomes "DS3". A missing mode or another word gives nothing, which the import takes as
// both versions.
std::optional<std::string> wanted_version(const std::optional<std::string>& mode) {
    const std::string value = to_upper(trim(mode.value_or("")));
    if (value == "DS3" || value == "DS4") return value;
    return std::nullopt;
}

std::string mode_label(const std::optional<std::string>& version) {
    if (version == "DS3") return "DASTA 3 (DS3)";
    if (version == "DS4") return "DASTA 4 (DS4)";
    return "DASTA 3 + DASTA 4";
}

}  // namespace

// An empty return value stands for "no folder"; callers test for it before they look at the disk.
std::string lab_import_folder(const Db& db, const std::optional<std::string>& argument) {
    if (argument && !is_blank(*argument)) return trim(*argument);
    return trim(get_parameter(db, "cesta_import_lab_xml").value_or(""));
}

LabImportFolderStatus folder_status(const Db& db, const std::string& folder) {
    LabImportFolderStatus status;
    status.folder_path = folder;
    status.archive_after_import = archives_after_import(db);
    status.folder_exists = !folder.empty() && platform::is_folder(folder);
    if (!status.folder_exists) return status;
    for (const auto& file : waiting_files(folder)) {
        ++status.pending_files_count;
        status.pending_file_names.push_back(file.filename().string());
        // A file that cannot be read or exceeds the limit leaves `bytes` empty. It still counts as
        // pending, but under neither version: one DS3 file, one DS4 file and one unreadable file
        // give the counts 3, 1 and 1.
        std::optional<std::string> bytes;
        (void)failure_of([&] { bytes = platform::read_file_at_most(file, largest_lab_file); });
        const auto version = bytes ? dasta_version_of(*bytes) : std::nullopt;
        if (version == "DS3") ++status.pending_ds3_count;
        if (version == "DS4") ++status.pending_ds4_count;
    }
    return status;
}

LabImportFolderStatus check_lab_import_folder(Call& call, std::optional<std::string> custom_path) {
    const Db db = call.db();
    return folder_status(db, lab_import_folder(db, custom_path));
}

LabImportResult import_lab_results_dasta(Call& call, std::optional<std::string> mode,
                                         std::optional<std::string> custom_folder_path) {
    const Db db = call.db();
    LabImportResult result;
    result.folder_path = lab_import_folder(db, custom_folder_path);
    // A missing folder fails the whole command, while trouble with a single file further down is
    // collected and does not stop the others.
    if (result.folder_path.empty()) fail("{}", no_folder);
    if (!platform::is_folder(result.folder_path)) {
        fail("Složka pro import laboratorních výsledků neexistuje: {}", result.folder_path);
    }
    const auto version = wanted_version(mode);
    result.mode = mode_label(version);
    const bool archiving = archives_after_import(db);

    const auto files = waiting_files(result.folder_path);
    // Taken before any filter, so files that fail or have the unwanted version are included.
    result.files_scanned = files.size();
    for (const auto& path : files) {
        const std::string name = path.filename().string();
        const auto report = [&](std::string_view cause) {
            result.errors.push_back(fmt::format("Soubor {}: {}", name, cause));
        };
        std::optional<std::string> bytes;
        const auto unreadable = failure_of([&] { bytes = platform::read_file_at_most(path, largest_lab_file); });
        if (unreadable) {
            std::error_code error;
            if (!fs::exists(path, error)) continue;  // archived meanwhile by another workstation
            report("soubor nelze přečíst");
            continue;
        }
        // Empty bytes without a failure mean that the file is over the limit. In the message, 32
        // << 20 bytes shifted back by 20 print as 32 MB.
        if (!bytes) {
            report(fmt::format("soubor je větší než {} MB, jaký laboratoř neposílá; nebyl načten a zůstává ve složce",
                               largest_lab_file >> 20));
            continue;
        }
        std::optional<DastaFile> file;
        if (const auto failure = failure_of([&] { file.emplace(read_dasta_file(*bytes)); })) {
            report(*failure);
            continue;
        }
        // The version comes from the parsed file, so a damaged file is reported whatever the mode.
        // A readable file of the other version is passed over without an error and stays in the
        // folder.
        if (version && file->version != *version) continue;
        // Checked before storing: a file without results would otherwise come back with no rows,
        // be counted as a duplicate and be archived.
        const bool has_results = std::any_of(file->patients.begin(), file->patients.end(),
                                             [](const DastaPatient& p) { return !p.results.empty(); });
        if (!has_results) {
            report("soubor neobsahuje žádný výsledek");
            continue;
        }
        StoredFile stored;
        // The `continue` after a failure skips archiving, so the file stays in the folder and the
        // next import tries it again.
        if (const auto failure = failure_of([&] { stored = store_file(db, *file, name); })) {
            report(fmt::format("výsledky nelze uložit: {}", *failure));
            continue;
        }
        // No new row means that all the file's results were stored before. A file with one new
        // result among five counts as imported and adds 1 to the results.
        if (stored.rows.empty()) {
            ++result.files_skipped_duplicate;
        } else {
            ++result.files_imported;
        }
        result.results_imported += stored.rows.size();
        result.unmatched_patients_count += stored.unmatched_patients;
        std::move(stored.rows.begin(), stored.rows.end(), std::back_inserter(result.imported_items));
        // Archiving must follow the commit, so that a file leaves the folder only once its results
        // are stored. Duplicates are moved too: a file whose move failed is met as a duplicate by
        // the next import, which tries the move again.
        if (archiving) {
            if (const auto failure = failure_of([&] { archive(path); })) {
                report(*failure);
            } else {
                ++result.files_archived;
            }
        }
    }
    // The forms after "z" are genitive, hence "1 souboru" but "2 souborů", unlike those of the
    // results.
    const auto results = std::int64_t(result.results_imported);
    result.summary_message =
        fmt::format("{} {} z {} (duplicitních souborů: {}, nespárovaných pacientů: {}, chyb: {}).",
                    plural_form(results, {"Importován", "Importovány", "Importováno"}),
                    counted(results, {"výsledek", "výsledky", "výsledků"}),
                    counted(std::int64_t(result.files_imported), {"souboru", "souborů", "souborů"}),
                    result.files_skipped_duplicate, result.unmatched_patients_count, result.errors.size());
    return result;
}

}  // namespace talvoran::laboratory
