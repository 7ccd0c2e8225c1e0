#include "features/legacy_import/repairs.h"

#include <map>
#include <vector>

#include "core/document_names.h"
#include "core/failure.h"
#include "core/text.h"
#include "crypto/passwords.h"
#include "db/pool.h"
#include "features/billing/upkeep_flags.h"
#include "features/codebooks/codebook_sync.h"
#include "features/codebooks/diagnosis_names.h"
#include "features/codebooks/table_upkeep.h"
#include "features/legacy_import/values.h"
#include "features/vaccinations/vaccine_batch_sync.h"
#include "features/vaccinations/vaccine_codebook_sync.h"
#include "platform/files.h"
#include "platform/installation_settings.h"

namespace talvoran::legacy_import {
namespace {

void ensure_administrator(const Db& db) {
    if (db.one<std::int64_t>("SELECT COUNT(*) FROM `uzivatele` WHERE LOWER(`username`) = 'talvoran'") > 0) return;
    // Without an initial password the account admits nobody until one is set.
    const auto password = installation::initial_admin_password();
    (void)db.try_execute(
        "INSERT IGNORE INTO `uzivatele` (`username`, `password_hash`, `cele_jmeno`, `kategorie_role`, `pracoviste_id`) "
        "VALUES (?, ?, ?, ?, ?)",
        "talvoran", password ? hash_user_password(*password) : std::string(), "Správce systému (výchozí účet)",
        "Správce", 1);
}

/// The patient number that the older program put before a document's name ("S12_"), without leading zeros.
std::optional<std::string> patient_number_of(std::string_view name) {
    const std::string bare = strip_legacy_document_prefix(name);
    const std::string whole = trim(last_path_part(name));
    if (bare == whole) return std::nullopt;
    std::string digits = whole.substr(1, whole.find('_') - 1);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    return digits;
}

bool has_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot != std::string_view::npos && dot != 0 && !trim_view(name.substr(dot + 1)).empty();
}

/// The export folder joined with a stored path, or nothing when the path would lead out of the folder.
std::optional<fs::path> inside(const fs::path& folder, std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    const fs::path relative(path);
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return std::nullopt;
    const fs::path root = folder.lexically_normal();
    const fs::path joined = (folder / relative).lexically_normal();
    const fs::path within = joined.lexically_relative(root);
    if (within.empty() || *within.begin() == "..") return std::nullopt;
    return joined;
}

struct DocumentFiles {
    /// By the lower-cased name; a later file of the same key replaces the earlier.
    std::map<std::string, fs::path> by_name;
    /// By the lower-cased name without its patient number: every file, since only a single one may be taken.
    std::map<std::string, std::vector<fs::path>> by_bare_name;
};

DocumentFiles index_documents(const fs::path& folder) {
    DocumentFiles files;
    std::error_code error;
    if (!platform::is_folder(folder)) return files;
    fs::directory_iterator entries(folder, error);
    if (error) return files;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) break;
        std::error_code type_error;
        if (!fs::is_regular_file(entries->symlink_status(type_error)) || type_error) continue;
        const std::string name = entries->path().filename().string();
        files.by_name[fold_case(name)] = entries->path();
        files.by_bare_name[fold_case(strip_legacy_document_prefix(name))].push_back(entries->path());
    }
    return files;
}

/// The file of a stored path: in the documents folder by its name, at the path within the export, by its name in any
/// letter case, or, only when a single file fits and it names no other patient, by its name without the number. A link
/// of the export could lead to any file of the user's: none is taken.
std::optional<fs::path> find_document(const DocumentFiles& files, const fs::path& export_folder,
                                      const fs::path& documents_folder, const std::string& stored,
                                      const std::string& name, const std::string& bare) {
    const auto taken = [&](const fs::path& path) { return platform::real_file_within(export_folder, path); };
    if (auto file = taken(documents_folder / name)) return file;
    if (const auto path = inside(export_folder, stored)) {
        if (auto file = taken(*path)) return file;
    }
    if (const auto found = files.by_name.find(fold_case(name)); found != files.by_name.end()) {
        if (auto file = taken(found->second)) return file;
    }
    const auto found = files.by_bare_name.find(fold_case(bare));
    if (found == files.by_bare_name.end() || found->second.size() != 1) return std::nullopt;
    const auto number = patient_number_of(found->second.front().filename().string());
    if (number && number != patient_number_of(name)) return std::nullopt;
    return taken(found->second.front());
}

fs::path documents_folder_of(const fs::path& export_folder) {
    if (platform::is_folder(export_folder / "dokumenty")) return export_folder / "dokumenty";
    std::error_code error;
    for (fs::directory_iterator entries(export_folder, error); !error && entries != fs::directory_iterator();
         entries.increment(error)) {
        if (fold_case(entries->path().filename().string()) == "dokumenty" && platform::is_folder(entries->path()))
            return entries->path();
    }
    return export_folder / "dokumenty";
}

}  // namespace

void load_document_files(const Db& db, const fs::path& export_folder, const fs::path& documents_folder) {
    const auto rows = db.all<std::tuple<std::int64_t, std::string>>(
        "SELECT CAST(`id` AS SIGNED), COALESCE(`cesta_k_souboru`, '') FROM `dokumenty` "
        "WHERE (`obsah_binarni` IS NULL OR OCTET_LENGTH(`obsah_binarni`) = 0) "
        "AND `cesta_k_souboru` IS NOT NULL AND `cesta_k_souboru` <> ''");
    if (rows.empty()) return;
    const DocumentFiles files = index_documents(documents_folder);
    // A statement longer than the server's packet would cost the connection, and with it the load's transaction.
    constexpr std::size_t statement_besides_content = 64 * 1024;
    const auto packet = static_cast<std::size_t>(db.one<std::int64_t>("SELECT @@SESSION.max_allowed_packet"));
    for (const auto& [id, stored] : rows) {
        const std::string name = trim(last_path_part(stored));
        const std::string bare = strip_legacy_document_prefix(name);
        if (!has_extension(bare)) continue;
        const auto file = find_document(files, export_folder, documents_folder, stored, name, bare);
        if (!file) {
            // Its name as the older program knew it, number included, so that the file can still be told apart.
            if (name != stored)
                (void)db.try_execute("UPDATE `dokumenty` SET `cesta_k_souboru` = ? WHERE `id` = ?", name, id);
            continue;
        }
        std::error_code error;
        const auto size = fs::file_size(*file, error);
        if (error || size == 0 || size + statement_besides_content > packet) continue;
        const auto content = platform::try_read_file(*file);
        if (!content || content->empty()) continue;
        (void)db.try_execute("UPDATE `dokumenty` SET `obsah_binarni` = ?, `cesta_k_souboru` = ? WHERE `id` = ?",
                             Blob{*content}, bare, id);
    }
}

/// The person who takes the data over logs in next with the password they know, not one from the older program: the
/// installation's administrator keeps its own. Says which password the administrator now has.
std::string keep_administrator_password(const Db& db, const std::optional<std::string>& kept) {
    if (kept &&
        db.try_execute("UPDATE `uzivatele` SET `password_hash` = ? WHERE LOWER(TRIM(`username`)) = 'talvoran'", *kept))
        return " Správce talvoran se přihlašuje dál svým dosavadním heslem; ostatní účty mají hesla ze staršího "
               "programu.";
    const auto hash = db.first<std::string>(
        "SELECT COALESCE(`password_hash`, '') FROM `uzivatele` WHERE LOWER(TRIM(`username`)) = 'talvoran' ORDER BY "
        "`id` LIMIT 1");
    if (hash && !trim(*hash).empty())
        return " Správce talvoran má heslo ze staršího programu, stejně jako ostatní převzaté účty.";
    return " Správce talvoran nemá heslo a nelze se jím přihlásit: přihlaste se účtem převzatým ze staršího programu.";
}

std::string complete_load(const Db& db, const fs::path& export_folder, const std::optional<std::string>& kept) {
    ensure_administrator(db);
    const std::string password = keep_administrator_password(db, kept);
    (void)db.try_execute(
        "UPDATE pacienti\n"
        "SET rodne_cislo = CONCAT(SUBSTRING(TRIM(rodne_cislo), 1, 6), '/', SUBSTRING(TRIM(rodne_cislo), 7))\n"
        "WHERE rodne_cislo NOT LIKE '%/%' AND TRIM(rodne_cislo) REGEXP '^[0-9]{9,10}$'");
    load_document_files(db, export_folder, documents_folder_of(export_folder));
    // The one-time billing repairs and every other upkeep step run again on the imported data.
    (void)db.try_execute("DELETE FROM `parametry` WHERE `klic` IN (?, ?, ?)", billing::composite_keys_flag.key,
                         billing::batch_headers_flag.key, billing::invoice_totals_flag.key);
    db.forget_upkeep();
    return password;
}

void mend_codebooks_offline(const Db& db) {
    (void)failure_of([&] { codebooks::ensure_vaccination_codebooks(db); });
    codebooks::mend_diagnosis_names(db);
}

std::string refresh_codebooks(Call& call) {
    // On a connection of the ordinary session: the load's own is lenient about values and checks no references.
    call.release_db();
    std::optional<Db> found;
    (void)failure_of([&] { found = call.db(); });
    if (!found)
        return " Veřejné číselníky se nepodařilo automaticky stáhnout z webu (" + std::string(database_not_connected) +
               ") – spusťte prosím Číselníky → Aktualizace číselníků.";
    const Db db = *found;

    std::string codebooks_text;
    if (const auto failure = failure_of([&] {
            codebooks_text =
                " Veřejné číselníky: " + codebooks::sync_external_codebooks(db, std::nullopt).summary_message;
        }))
        codebooks_text = " Veřejné číselníky se nepodařilo automaticky stáhnout z webu (" + *failure +
                         ") – spusťte prosím Číselníky → Aktualizace číselníků.";

    if (failure_of([&] { vaccinations::sync_uzis_ockovaci_latka(call, std::nullopt, std::nullopt); }))
        (void)failure_of([&] { codebooks::ensure_vaccination_codebooks(db); });
    (void)failure_of([&] { vaccinations::sync_sukl_vaccine_batches(call, std::nullopt, std::nullopt, std::nullopt); });

    // The names follow the codebook even when its refresh failed and the older program's codebook stands.
    codebooks::mend_diagnosis_names(db);
    return codebooks_text;
}

}  // namespace talvoran::legacy_import
