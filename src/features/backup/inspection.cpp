/*
 * Inspects a chosen backup archive without restoring it, and opens the dialogs that choose where a
 * backup is saved or read from. The inspection goes from the file to the archive's entries, then
 * to the dump and last to the manifest, and throws at the first thing that rules a restore out.
 * With a connection the dump is measured against the server and the practice's tables; without
 * one, general limits apply and those comparisons are left out.
 */
#include "features/backup/inspection.h"

#include "core/failure.h"
#include "core/text.h"
#include "features/backup/dump_survey.h"
#include "features/backup/restore.h"
#include "features/backup/zip_archive.h"
#include "features/connection/database_url.h"
#include "platform/files.h"
#include "platform/window.h"
#include "records/reader.h"

namespace talvoran::backup {
namespace {

constexpr std::size_t manifest_limit = 1 << 20;

// Gives what follows the last slash: "a/b.sql" becomes "b.sql", and a folder entry ending in a
// slash gives an empty name.
std::string base_name(const std::string& entry) {
    const auto slash = entry.rfind('/');
    return slash == std::string::npos ? entry : entry.substr(slash + 1);
}

// An empty path stands for no suggestion: no folder given, a blank one, or one that does not
// exist.
fs::path start_folder(const std::optional<std::string>& default_dir) {
    if (!default_dir) return {};
    const std::string folder = trim(*default_dir);
    return !folder.empty() && platform::is_folder(folder) ? fs::path(folder) : fs::path();
}

std::optional<std::string> chosen(const std::optional<fs::path>& path) {
    if (!path) return std::nullopt;
    return trim_non_empty(path->string());
}

}  // namespace

std::optional<DbBackupManifest> manifest_of(const ZipReader& reader, const std::vector<std::string>& names) {
    for (const auto& name : names) {
        // The first entry with this name in any folder, in any letter case, decides; if it cannot
        // be read, later ones are not tried.
        if (!equals_ignore_case(base_name(name), manifest_entry)) continue;
        std::optional<std::string> text;
        // The failure is dropped on purpose: `text` then stays empty, and the manifest counts as
        // absent.
        failure_of([&] { text = reader.read_small(name, manifest_limit); });
        if (!text || !is_valid_utf8(*text)) return std::nullopt;
        return try_from_json_text<DbBackupManifest>(without_byte_order_marks(*text));
    }
    return std::nullopt;
}

DbBackupInspection inspect_backup_zip(Call& call, const std::string& zip_path_text) {
    const std::string zip_path = trim(zip_path_text);
    if (!platform::is_file(zip_path)) fail("Zadaný soubor zálohy neexistuje: {}", zip_path);
    DbBackupInspection inspection{.zip_path = zip_path};
    std::error_code size_error;
    const std::uintmax_t size = fs::file_size(zip_path, size_error);
    // A size that cannot be read is reported as 0 and does not end the inspection.
    inspection.file_size_bytes = size_error ? 0 : size;
    // Taken from the configured address, so it is filled in without a connection too.
    inspection.active_database_name = connection::parse_database_url(call.state().database.get().url).database;

    std::optional<ZipReader> reader;
    on_failure("Nelze otevřít ZIP soubor zálohy: ", [&] { reader.emplace(zip_path); });
    const auto names = reader->names();
    // As the restore takes it, so that both judge the same dump.
    const auto entry = on_failure("Nelze otevřít ZIP soubor zálohy: ", [&] { return dump_entry_of(names); });
    inspection.sql_entry_name = entry.value_or("");
    // A damaged archive is told as such before anything in it is judged.
    on_failure("Nelze otevřít ZIP soubor zálohy: ", [&] {
        for (const std::string& name : names) {
            // The content is discarded; reading to the end is what brings damage to light. The
            // dump is skipped because the survey reads it whole anyway.
            if (name != inspection.sql_entry_name) reader->read(name, reader->unpacking_bound(name));
        }
    });
    // Has to come before the survey, which dereferences `entry`.
    if (inspection.sql_entry_name.empty()) {
        fail("Nelze otevřít ZIP soubor zálohy: Vybraný ZIP archiv neobsahuje žádný databázový soubor (.sql).");
    }
    // The dump is read as the restore's first reading reads it, against the same server where there is one.
    const std::optional<Db> db = call.has_database() ? std::optional(call.db()) : std::nullopt;
    const std::string database = client_login(call.state()).database;
    // Without a database the reader gets an empty function, so no columns are looked up for an
    // INSERT that does not name them.
    const DumpSurvey survey = survey_dump(
        *reader, *entry, db ? reading_bounds(*db) : reading_bounds_without_server(),
        db ? std::function([&](const std::string& table) { return columns_of(*db, database, table); }) : nullptr);
    // Damage is reported ahead of a refusal, which garbage in the text may have caused.
    if (survey.stopped.damage) fail("Nelze otevřít ZIP soubor zálohy: {}", *survey.stopped.damage);
    // The reason may or may not end with a full stop; one is added only where it is missing, so
    // that the closing sentence follows properly.
    if (survey.stopped.refusal)
        fail("Ze zálohy nelze obnovit: {}{} Databáze zůstala beze změny.", *survey.stopped.refusal,
             survey.stopped.refusal->ends_with('.') ? "" : ".");
    // The journal's version too, from the same reading, in the restore's words.
    if (db) {
        if (const auto refused = journal_refusal(call.state(), survey))
            throw Failure(led_by("Ze zálohy nelze obnovit: ", *refused));
    }
    // Reached only by a dump that passed every check above, so the list of tables is complete.
    if (db) inspection.tables_not_in_backup = practice_tables_not_in(*db, database, survey);
    // A missing or unreadable manifest refuses nothing; it only leaves `has_manifest` false.
    inspection.manifest = manifest_of(*reader, names);
    inspection.has_manifest = inspection.manifest.has_value();
    return inspection;
}

std::optional<std::string> pick_backup_save_path(Call& call, const std::optional<std::string>& default_dir) {
    // Worked out before the guarded call, so a failure here is not reported as one of the dialog.
    const fs::path proposed = proposed_backup_path(call.state(), default_dir);
    return on_failure("Nelze otevřít dialog pro uložení zálohy: ", [&] {
        return chosen(call.window().ask_for_path({.kind = platform::FileDialog::save_file,
                                                  .title = "Uložit zálohu databáze Talvoran AIS (.zip)",
                                                  .start = proposed,
                                                  .filters = {"ZIP archiv zálohy (*.zip)"}}));
    });
}

std::optional<std::string> pick_backup_open_path(Call& call, const std::optional<std::string>& default_dir) {
    return on_failure("Nelze otevřít dialog pro výběr zálohy: ", [&] {
        return chosen(call.window().ask_for_path({.kind = platform::FileDialog::open_file,
                                                  .title = "Vyberte ZIP soubor se zálohou databáze Talvoran AIS",
                                                  .start = start_folder(default_dir),
                                                  .filters = {"ZIP archiv zálohy (*.zip)", "Všechny soubory (*)"}}));
    });
}

}  // namespace talvoran::backup
