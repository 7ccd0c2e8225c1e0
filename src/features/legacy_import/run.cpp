#include "features/legacy_import/run.h"

#include <algorithm>
#include <iterator>

#include "core/failure.h"
#include "core/plural.h"
#include "core/text.h"
#include "db/data_generation.h"
#include "db/named_lock.h"
#include "db/pool.h"
#include "db/transaction.h"
#include "features/legacy_import/export_folder.h"
#include "features/legacy_import/interrupted_take_over.h"
#include "features/legacy_import/mapping.h"
#include "features/legacy_import/repairs.h"
#include "platform/files.h"
#include "platform/window.h"
#include "records/writer.h"

namespace talvoran::legacy_import {
namespace {

constexpr std::string_view conversion_failure = "Chyba při zpracování XML souborů z FileMakeru: ";

std::int64_t count_or_zero(const Db& db, std::string_view sql) {
    std::int64_t count = 0;
    (void)failure_of([&] { count = db.one<std::int64_t>(sql); });
    return count;
}

/// In the order that their references need.
std::vector<TableMapping> all_mappings() {
    std::vector<TableMapping> all = settings_mappings();
    std::ranges::move(codebook_mappings(), std::back_inserter(all));
    std::ranges::move(catalogue_mappings(), std::back_inserter(all));
    std::ranges::move(staff_mappings(), std::back_inserter(all));
    std::ranges::move(patient_mappings(), std::back_inserter(all));
    std::ranges::move(visit_mappings(), std::back_inserter(all));
    std::ranges::move(prescription_mappings(), std::back_inserter(all));
    std::ranges::move(sick_leave_mappings(), std::back_inserter(all));
    std::ranges::move(batch_mappings(), std::back_inserter(all));
    return all;
}

/// A table's line in the load's progress, as the older program printed it.
struct ProgressLine {
    std::string_view table;
    std::string_view label;
    /// Said only when the table received rows.
    bool only_with_rows = false;
    /// Told on the line before rather than on a line of its own.
    bool joins_previous = false;
    /// For a file that adds to a table another file filled.
    std::string_view file = {};
};

constexpr ProgressLine progress_lines[] = {
    {.table = "soubory_vykonu", .label = "soubory_vykonu: "},
    {.table = "soubory_vykonu_polozky", .label = ", polozky: ", .joins_previous = true},
    {.table = "jednodenni_pece", .label = "jednodenni_pece: "},
    {.table = "adresy_posouzeni_zs", .label = "adresy_posouzeni_zs: "},
    {.table = "pracoviste_vykony", .label = "pracoviste_vykony: "},
    {.table = "pacienti", .label = "pacienti_diabet: ", .only_with_rows = true, .file = "Diabet.xml"},
    {.table = "pacienti", .label = "pacienti: "},
    {.table = "pacient_kontakty", .label = "pacient_kontakty: "},
    {.table = "pacient_diagnozy", .label = "pacient_diagnozy: ", .only_with_rows = true},
    {.table = "registrace_kapitace", .label = "registrace_kapitace: "},
    {.table = "seznam_gravidit", .label = "seznam_gravidit: ", .only_with_rows = true},
    {.table = "stom_znacky", .label = "stom_znacky: ", .only_with_rows = true},
    {.table = "zubni_kriz", .label = "zubni_kriz: ", .only_with_rows = true},
    {.table = "texty", .label = "texty: ", .only_with_rows = true},
    {.table = "kalendar_udalosti", .label = "kalendar_udalosti: "},
    {.table = "navstevy", .label = "navstevy: "},
    {.table = "ambulantni_vykony", .label = "ambulantni_vykony: "},
    {.table = "ambulantni_zulp_zum", .label = "ambulantni_zulp_zum: "},
    {.table = "ockovani_isin", .label = "ockovani_isin: "},
    {.table = "recepty", .label = "recepty: "},
    {.table = "recept_polozky", .label = "recept_polozky: "},
    {.table = "neschopenky", .label = "neschopenky: "},
    {.table = "faktury", .label = "faktury: "},
    {.table = "davky", .label = "davky: "},
    {.table = "davka_doklady", .label = "davka_doklady: "},
    {.table = "davka_vykony", .label = "davka_vykony: "},
    {.table = "davka_diagnozy", .label = "davka_diagnozy: "},
    {.table = "davka_polozky_l", .label = "davka_polozky_l: "},
    {.table = "cis_mkn10", .label = "cis_mkn10 (harvested INSERT IGNORE): "},
};

/// Tells the window, line by line, how far the load has come. Several files of one table make one line.
class Progress {
public:
    explicit Progress(platform::Window& window) : window_(window) {}

    void tell(const std::string& line) {
        (void)failure_of([&] { window_.send_event("fm-import-progress", to_json(line)); });
    }

    void table_written(const TableMapping& mapping, std::int64_t rows) {
        if (mapping.file.empty() && !mapping.gathered) return;  // only the table's schema
        const auto line = std::ranges::find_if(progress_lines, [&](const ProgressLine& candidate) {
            return candidate.table == mapping.table &&
                   (candidate.file.empty() || equals_ignore_case(candidate.file, mapping.file));
        });
        if (line == std::end(progress_lines)) return;
        if (!parts_.empty() && parts_.back().line == line) {
            parts_.back().rows += rows;
            return;
        }
        if (!line->joins_previous) flush();
        parts_.push_back({line, rows});
    }

    /// Tells the line still being gathered.
    void flush() {
        if (parts_.empty()) return;
        if (!parts_.front().line->only_with_rows || parts_.front().rows > 0) {
            std::string text;
            for (const auto& part : parts_) text += fmt::format("{}{}", part.line->label, part.rows);
            tell(text);
        }
        parts_.clear();
    }

private:
    struct Part {
        const ProgressLine* line;
        std::int64_t rows;
    };
    platform::Window& window_;
    std::vector<Part> parts_;
};

/// The load's own session: lenient about values, as the export is, and long-suffering about slow statements. The
/// uniqueness checks stay on, since without them colliding rows of an emptied table would vanish unreported.
void relax_session(const Db& db) {
    for (const std::string_view statement :
         {"SET SESSION net_read_timeout = 300", "SET SESSION net_write_timeout = 300", "SET SESSION wait_timeout = 600",
          "SET FOREIGN_KEY_CHECKS = 0", "SET SESSION sql_mode = ''"})
        (void)db.try_execute(statement);
}

/// What the load did besides its rows, for the summary.
struct Loaded {
    Omissions omissions;
    std::string password;
};

/// Everything that the take-over changes in the data, committed at once: the rows, and what the data need after them.
Loaded load(const Db& db, const fs::path& folder, const std::vector<TableMapping>& mappings, Progress& progress,
            const std::optional<std::string>& administrator, const std::string& begun) {
    on_failure("Chyba SQL při úpravě schématu: ", [&] {
        db.execute("DROP TABLE IF EXISTS `patients`");
        db.execute("DROP TABLE IF EXISTS `icz`");
        prepare_schema(db, mappings);
        prepare_data_generation(db);
    });
    progress.tell("Veřejné číselníky VZP/SÚKL/ÚZIS přeskočeny (budou staženy čerstvé z webu po importu).");
    ImportContext context;
    Transaction transaction(db);
    // First, so that a station's save waits for the load and then finds other data.
    renew_data_generation(db);
    for (const auto& mapping : mappings) {
        on_failure(fmt::format("Chyba SQL při čištění tabulky (DELETE FROM `{}`): ", mapping.table),
                   [&] { empty_table(db, mapping); });
        try {
            progress.table_written(mapping, write_rows(db, folder, mapping, context));
        } catch (const ExportReadFailure& cause) {
            // The transaction is rolled back as this leaves.
            throw Failure(with_detail(fmt::format("{}{} Nic nebylo převzato: data v databázi zůstala, jak byla.",
                                                  conversion_failure, cause.said()),
                                      cause.detail()));
        } catch (const std::runtime_error& cause) {
            fail("Chyba SQL při importu ({} `{}`...): {}", mapping.verb, mapping.table, cause.what());
        }
    }
    progress.flush();
    Loaded loaded{.omissions = std::move(context.omissions)};
    on_failure("Chyba SQL při dokončení importu: ", [&] {
        loaded.password = complete_load(db, folder, administrator);
        note_take_over_loaded(db, begun);
    });
    transaction.commit();
    return loaded;
}

/// The built-in administrator's password hash, when the account has one.
std::optional<std::string> administrator_password(const Db& db) {
    std::optional<std::string> hash;
    (void)failure_of([&] {
        hash = db.first<std::string>(
            "SELECT COALESCE(`password_hash`, '') FROM `uzivatele` WHERE LOWER(TRIM(`username`)) = 'talvoran' ORDER "
            "BY `id` LIMIT 1");
    });
    if (hash && trim(*hash).empty()) hash.reset();
    return hash;
}

}  // namespace

FmImportResult import_fm_export(Call& call, const std::string& folder_path, bool allow_overwrite) {
    FmImportResult result{.folder_path = export_folder_or_default(folder_path)};
    const fs::path folder = result.folder_path;
    if (!platform::is_folder(folder)) fail("Zadaná složka s exportem neexistuje: {}", result.folder_path);
    if (!find_ignoring_case(folder, "Pacienti.xml"))
        fail(
            "Ve vybrané složce ({}) nebyl nalezen soubor Pacienti.xml. Zkontrolujte prosím, že jste vybrali správnou "
            "složku s XML exportem z programu Talvoran 3.",
            result.folder_path);
    const Db db = call.db();
    const auto administrator = administrator_password(db);
    // Backup and restore take the same lock: none of the three may run beside another, and the count below stays true
    // until the load.
    const NamedLock transfer(db, std::string(whole_database_lock));
    // A count that cannot be taken must not pass for an empty database.
    const auto patients = on_failure("Chyba dotazu do MariaDB (pacienti): ",
                                     [&] { return db.one<std::int64_t>("SELECT COUNT(*) FROM `pacienti`"); });
    if (patients > 0 && !allow_overwrite)
        fail(
            "V databázi {} již {} {}. Pro přepsání databáze novým importem zaškrtněte prosím souhlas s přepsáním "
            "stávajících dat.",
            plural_form(patients, {"je", "jsou", "je"}), plural_form(patients, {"evidován", "evidováni", "evidováno"}),
            counted(patients, nouns::patient));

    // Long rows and documents need a larger packet than servers start with. A server that allows more keeps that,
    // and an account without the right keeps what the server has.
    (void)db.try_execute("SET GLOBAL max_allowed_packet = GREATEST(@@GLOBAL.max_allowed_packet, 67108864)");
    // This station's session ends with the take-over, as with a restore.
    call.state().session_data.change([](std::optional<std::string>& began_on) { began_on.reset(); });
    // Whoever finds the note, once this program died, finishes from it.
    const std::string begun = take_over_begun(result.folder_path);
    on_failure("Chyba SQL při zahájení importu: ", [&] { note_take_over_begun(db, begun); });
    std::string password;
    try {
        // A connection takes the packet size when it opens. Its session settings are the load's own, so it is closed
        // rather than reused.
        const Db loading =
            on_failure("Nelze získat databázové spojení pro import: ", [&] { return db.pool().acquire_new(); });
        loading.close_after_use();
        relax_session(loading);
        Progress progress(call.window());
        Loaded loaded = load(loading, folder, all_mappings(), progress, administrator, begun);
        result.omissions = loaded.omissions.list();
        password = std::move(loaded.password);
    } catch (...) {
        // Told by this answer.
        (void)failure_of([&] { clear_take_over_note(db); });
        throw;
    }
    db.forget_upkeep();
    const std::string codebooks = refresh_codebooks(call);
    (void)failure_of([&] { clear_take_over_note(call.db()); });

    result.patients_count = count_or_zero(db, "SELECT COUNT(*) FROM `pacienti`");
    result.visits_count = count_or_zero(db, "SELECT COUNT(*) FROM `navstevy`");
    result.procedures_count = count_or_zero(db, "SELECT COUNT(*) FROM `ambulantni_vykony`");
    result.zulp_count = count_or_zero(db, "SELECT COUNT(*) FROM `ambulantni_zulp_zum`");
    result.prescriptions_count = count_or_zero(db, "SELECT COUNT(*) FROM `recepty`");
    result.diagnoses_count = count_or_zero(db, "SELECT COUNT(*) FROM `pacient_diagnozy`");
    result.documents_count = count_or_zero(db, "SELECT COUNT(*) FROM `dokumenty`");
    result.documents_with_binary_count = count_or_zero(
        db, "SELECT COUNT(*) FROM `dokumenty` WHERE `obsah_binarni` IS NOT NULL AND OCTET_LENGTH(`obsah_binarni`) > 0");
    result.batches_count = count_or_zero(db, "SELECT COUNT(*) FROM `davky`");
    result.invoices_count = count_or_zero(db, "SELECT COUNT(*) FROM `faktury`");
    result.summary_message = fmt::format(
        "Import dat z FileMakeru ({}) byl úspěšně dokončen: {}, {}, {}, {}, {} ({} se souborem v DB), {} a {}.{}{}{}",
        result.folder_path, counted(result.patients_count, nouns::patient), counted(result.visits_count, nouns::visit),
        counted(result.procedures_count, nouns::procedure), counted(result.prescriptions_count, nouns::prescription),
        counted(result.documents_count, nouns::document), result.documents_with_binary_count,
        counted(result.batches_count, nouns::batch), counted(result.invoices_count, nouns::invoice), password,
        result.omissions.empty() ? "" : " Co nebylo převzato nebo zůstalo prázdné, uvádí přehled.", codebooks);
    return result;
}

}  // namespace talvoran::legacy_import
