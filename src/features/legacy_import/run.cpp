#include "features/legacy_import/run.h"

#include <algorithm>
#include <iterator>

#include "core/failure.h"
#include "core/plural.h"
#include "core/text.h"
#include "db/data_generation.h"
#include "db/error.h"
#include "db/named_lock.h"
#include "db/pool.h"
#include "db/start_notices.h"
#include "db/stored_secrets.h"
#include "db/transaction.h"
#include "features/backup/server_causes.h"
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
constexpr std::string_view take_over_failed = "Převzetí dat staršího programu se nezdařilo";
constexpr std::string_view nothing_taken = "Nic nebylo převzato: data v databázi zůstala, jak byla.";

/// The refusal of a step that leaves the data as they were: what happened and what to do in Czech, the server's own
/// words after them.
Failure step_refusal(std::string_view step, const std::runtime_error& cause) {
    std::string said = cause.what();
    std::string advice;
    std::string detail;
    if (const auto* error = dynamic_cast<const DbError*>(&cause); error && error->code() != 0) {
        const backup::ServerCause known = backup::take_over_cause(error->code(), error->server_words(), {});
        said = !known.said.empty()         ? std::string(known.said)
               : error->is_duplicate_key() ? "dva záznamy by v tabulce měly stejnou hodnotu, která smí být jen jedna"
                                           : "databázový server příkaz převzetí odmítl";
        advice = known.advice;
        detail = error->server_words();
    }
    if (!said.ends_with('.')) said += '.';
    return Failure(with_detail(fmt::format("{} ({}): {} {}{}", take_over_failed, step, said, nothing_taken,
                                           advice.empty() ? "" : " " + advice),
                               detail));
}

/// Runs a step before the load's commit; its failure is told by `step_refusal`.
template <class Step>
decltype(auto) take_over_step(std::string_view step, Step&& run) {
    try {
        return std::forward<Step>(run)();
    } catch (const ExportReadFailure&) {
        throw;
    } catch (const std::runtime_error& cause) {
        throw step_refusal(step, cause);
    }
}

/// What a failure after the load's commit was, in Czech.
std::string told_cause(const std::exception& failure) {
    if (const auto* error = dynamic_cast<const DbError*>(&failure)) {
        const backup::ServerCause known = backup::take_over_cause(error->code(), error->server_words(), {});
        if (!known.said.empty()) return std::string(known.said);
    }
    return "databázový server poslední zápis převzetí nepřijal";
}

/// The commit whose outcome the server did not tell: whether the data are taken over, the next start says.
class CommitUnknown : public Failure {
public:
    using Failure::Failure;
};

/// What the take-over counts of the data it loaded, read in the load's own transaction.
struct LoadedCounts {
    std::int64_t patients = 0;
    std::int64_t visits = 0;
    std::int64_t procedures = 0;
    std::int64_t zulp = 0;
    std::int64_t prescriptions = 0;
    std::int64_t diagnoses = 0;
    std::int64_t documents = 0;
    std::int64_t documents_with_binary = 0;
    std::int64_t batches = 0;
    std::int64_t invoices = 0;

    void describe(Fields& f) {
        f.column_only("patients", patients);
        f.column_only("visits", visits);
        f.column_only("procedures", procedures);
        f.column_only("zulp", zulp);
        f.column_only("prescriptions", prescriptions);
        f.column_only("diagnoses", diagnoses);
        f.column_only("documents", documents);
        f.column_only("documents_with_binary", documents_with_binary);
        f.column_only("batches", batches);
        f.column_only("invoices", invoices);
    }
};

constexpr std::string_view counts_query = R"(
    SELECT CAST((SELECT COUNT(*) FROM `pacienti`) AS SIGNED) AS patients,
           CAST((SELECT COUNT(*) FROM `navstevy`) AS SIGNED) AS visits,
           CAST((SELECT COUNT(*) FROM `ambulantni_vykony`) AS SIGNED) AS procedures,
           CAST((SELECT COUNT(*) FROM `ambulantni_zulp_zum`) AS SIGNED) AS zulp,
           CAST((SELECT COUNT(*) FROM `recepty`) AS SIGNED) AS prescriptions,
           CAST((SELECT COUNT(*) FROM `pacient_diagnozy`) AS SIGNED) AS diagnoses,
           CAST((SELECT COUNT(*) FROM `dokumenty`) AS SIGNED) AS documents,
           CAST((SELECT COUNT(*) FROM `dokumenty` WHERE `obsah_binarni` IS NOT NULL AND OCTET_LENGTH(`obsah_binarni`) > 0)
                AS SIGNED) AS documents_with_binary,
           CAST((SELECT COUNT(*) FROM `davky`) AS SIGNED) AS batches,
           CAST((SELECT COUNT(*) FROM `faktury`) AS SIGNED) AS invoices)";

std::string told_counts(const LoadedCounts& counts) {
    return fmt::format("{}, {}, {}, {}, {} ({} se souborem v DB), {} a {}", counted(counts.patients, nouns::patient),
                       counted(counts.visits, nouns::visit), counted(counts.procedures, nouns::procedure),
                       counted(counts.prescriptions, nouns::prescription), counted(counts.documents, nouns::document),
                       counts.documents_with_binary, counted(counts.batches, nouns::batch),
                       counted(counts.invoices, nouns::invoice));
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
    LoadedCounts counts;
};

/// Everything that the take-over changes in the data, committed at once: the rows, and what the data need after them.
Loaded load(const Db& db, const fs::path& folder, const std::vector<TableMapping>& mappings, Progress& progress,
            const std::optional<std::string>& administrator, const std::string& begun) {
    take_over_step("úprava schématu", [&] {
        db.execute("DROP TABLE IF EXISTS `patients`");
        db.execute("DROP TABLE IF EXISTS `icz`");
        prepare_schema(db, mappings);
        prepare_data_generation(db);
    });
    progress.tell("Veřejné číselníky VZP/SÚKL/ÚZIS přeskočeny (budou staženy čerstvé z webu po importu).");
    ImportContext context;
    Transaction transaction(db);
    take_over_step("zahájení", [&] {
        // First, so that a station's save waits for the load and then finds other data.
        renew_data_generation(db);
        // The service passwords are sealed under it; it stays only with them.
        add_secret_key(db);
        // What a start found of earlier work, and has not told yet, is not true of these data.
        drop_start_notices(db);
    });
    for (const auto& mapping : mappings) {
        take_over_step(fmt::format("čištění tabulky {}", mapping.table), [&] { empty_table(db, mapping); });
        try {
            take_over_step(fmt::format("zápis tabulky {}{}", mapping.table,
                                       mapping.file.empty() ? "" : fmt::format(" ze souboru {}", mapping.file)),
                           [&] { progress.table_written(mapping, write_rows(db, folder, mapping, context)); });
        } catch (const ExportReadFailure& cause) {
            // The transaction is rolled back as this leaves.
            throw Failure(
                with_detail(fmt::format("{}{} {}", conversion_failure, cause.said(), nothing_taken), cause.detail()));
        }
    }
    progress.flush();
    Loaded loaded{.omissions = std::move(context.omissions)};
    take_over_step("dokončení", [&] {
        loaded.password = complete_load(db, folder, administrator);
        note_take_over_loaded(db, begun);
        loaded.counts = db.one<LoadedCounts>(counts_query);
    });
    try {
        transaction.commit();
    } catch (const DbError& error) {
        // The server may have made the commit before the connection went.
        if (!error.is_connection_lost()) throw step_refusal("zápis převzatých dat", error);
        throw CommitUnknown(with_detail(
            "Převzetí dat staršího programu se nedokončilo: spojení s databázovým serverem se přerušilo při zápisu "
            "převzatých dat. Zda databáze obsahuje převzatá data, nebo data před převzetím, řekne program při "
            "příštím spuštění.",
            error.server_words()));
    }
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
    const NamedLock transfer(db, std::string(whole_database_lock), whole_database_lock_wait);
    // Another station's restore or take-over may have replaced the data while this one waited for the lock: a session
    // replaces only the data that it logged in on.
    if (const auto began_on = call.state().session_data.get()) {
        const bool replaced =
            take_over_step("ověření dat, na kterých stanice pracuje", [&] { return replaced_since(db, *began_on); });
        if (replaced) fail_as(RefusalKind::data_replaced, data_replaced);
    }
    // A count that cannot be taken must not pass for an empty database.
    const auto patients = take_over_step("zjištění počtu pacientů v databázi",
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
    try {
        note_take_over_begun(db, begun);
    } catch (const DbError& error) {
        throw step_refusal("zahájení", error);
    }
    Loaded loaded;
    // From here until the take-over ends every other station's write is refused, told as a take-over's; the load
    // clears the mark with the data that it commits. Its own notes are cleared past the mark.
    const Db own = db.replacing_the_data();
    std::optional<ReplacingData> replacing;
    try {
        replacing.emplace(db, Replacement::take_over);
    } catch (const std::runtime_error& error) {
        (void)failure_of([&] { clear_take_over_note(own); });
        throw step_refusal("zahájení", error);
    }
    try {
        // A connection takes the packet size when it opens. Its session settings are the load's own, so it is closed
        // rather than reused.
        const Db loading = take_over_step("otevření spojení pro převzetí", [&] { return db.pool().acquire_new(); });
        loading.close_after_use();
        relax_session(loading);
        Progress progress(call.window());
        loaded = load(loading, folder, all_mappings(), progress, administrator, begun);
    } catch (const CommitUnknown&) {
        // The note tells the next start which data the practice has.
        throw;
    } catch (...) {
        // Told by this answer.
        (void)failure_of([&] { clear_take_over_note(own); });
        throw;
    }
    db.forget_upkeep();
    result.omissions = loaded.omissions.list();
    const LoadedCounts& counts = loaded.counts;
    result.patients_count = counts.patients;
    result.visits_count = counts.visits;
    result.procedures_count = counts.procedures;
    result.zulp_count = counts.zulp;
    result.prescriptions_count = counts.prescriptions;
    result.diagnoses_count = counts.diagnoses;
    result.documents_count = counts.documents;
    result.documents_with_binary_count = counts.documents_with_binary;
    result.batches_count = counts.batches;
    result.invoices_count = counts.invoices;

    std::string codebooks;
    try {
        codebooks = refresh_codebooks(call);
        clear_take_over_note(call.db());
    } catch (const std::exception& error) {
        // While the note stays, the next start finishes the take-over and says what the practice has.
        throw Failure(with_detail(
            fmt::format("Data staršího programu {} se načetla: {}. Převzetí se však nepodařilo uzavřít, protože {}; "
                        "co se s daty stalo, řekne program při příštím spuštění.",
                        begun, told_counts(counts), told_cause(error)),
            error.what()));
    }
    result.summary_message = fmt::format(
        "Import dat z FileMakeru ({}) byl úspěšně dokončen: {}.{}{}{}", result.folder_path, told_counts(counts),
        loaded.password, result.omissions.empty() ? "" : " Co nebylo převzato nebo zůstalo prázdné, uvádí přehled.",
        codebooks);
    return result;
}

}  // namespace talvoran::legacy_import
