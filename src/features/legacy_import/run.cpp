#include "features/legacy_import/run.h"

#include <algorithm>
#include <iterator>

#include "core/failure.h"
#include "core/text.h"
#include "db/named_lock.h"
#include "db/transaction.h"
#include "features/backup/backup.h"
#include "features/legacy_import/export_folder.h"
#include "features/legacy_import/mapping.h"
#include "features/legacy_import/repairs.h"
#include "platform/files.h"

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

/// The load's own session: lenient about values, as the export is, and long-suffering about slow statements. The
/// uniqueness checks stay on, since without them colliding rows of an emptied table would vanish unreported.
void relax_session(const Db& db) {
    for (const std::string_view statement :
         {"SET SESSION net_read_timeout = 300", "SET SESSION net_write_timeout = 300", "SET SESSION wait_timeout = 600",
          "SET FOREIGN_KEY_CHECKS = 0", "SET SESSION sql_mode = ''"})
        (void)db.try_execute(statement);
}

void load(const Db& db, const fs::path& folder, const std::vector<TableMapping>& mappings) {
    on_failure("Chyba SQL při úpravě schématu: ", [&] {
        db.execute("DROP TABLE IF EXISTS `patients`");
        db.execute("DROP TABLE IF EXISTS `icz`");
        prepare_schema(db, mappings);
    });
    ImportContext context;
    Transaction transaction(db);
    for (const auto& mapping : mappings) {
        on_failure(fmt::format("Chyba SQL při čištění tabulky (DELETE FROM `{}`): ", mapping.table),
                   [&] { empty_table(db, mapping); });
        try {
            write_rows(db, folder, mapping, context);
        } catch (const ExportReadFailure& cause) {
            fail("{}{}", conversion_failure, cause.what());
        } catch (const std::runtime_error& cause) {
            fail("Chyba SQL při importu ({} `{}`...): {}", mapping.verb, mapping.table, cause.what());
        }
    }
    transaction.commit();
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
    // A count that cannot be taken must not pass for an empty database.
    const auto patients = on_failure("Chyba dotazu do MariaDB (pacienti): ",
                                     [&] { return db.one<std::int64_t>("SELECT COUNT(*) FROM `pacienti`"); });
    if (patients > 0 && !allow_overwrite)
        fail(
            "V databázi je již evidováno {} pacientů. Pro přepsání databáze novým importem zaškrtněte prosím "
            "souhlas s přepsáním stávajících dat.",
            patients);

    // Its session settings are the load's own, so the connection is closed rather than reused.
    db.close_after_use();
    relax_session(db);
    {
        // Backup and restore take the same lock: none of the three may run beside another.
        const NamedLock transfer(db, std::string(backup::whole_database_lock));
        load(db, folder, all_mappings());
    }
    db.forget_upkeep();
    const std::string codebooks = repair_imported_data(call, folder);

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
        "Import dat z FileMakeru ({}) byl úspěšně dokončen: {} pacientů, {} návštěv, {} výkonů, {} receptů, {} "
        "dokumentů ({} se souborem v DB), {} dávek a {} faktur.{}",
        result.folder_path, result.patients_count, result.visits_count, result.procedures_count,
        result.prescriptions_count, result.documents_count, result.documents_with_binary_count, result.batches_count,
        result.invoices_count, codebooks);
    return result;
}

}  // namespace talvoran::legacy_import
