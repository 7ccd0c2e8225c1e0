#include "app/assembly.h"

#include "core/text.h"
#include "features/backup/restore.h"
#include "features/billing/batch_creation.h"
#include "features/billing/batch_preferences.h"
#include "features/billing/insurer_check.h"
#include "features/cash/receipt_tables.h"
#include "features/catalogues/upkeep.h"
#include "features/codebooks/drug_search.h"
#include "features/codebooks/table_upkeep.h"
#include "features/connection/database_url.h"
#include "features/legacy_import/interrupted_take_over.h"
#include "features/medical_reports/health_assessment.h"
#include "features/patients/documents.h"
#include "features/patients/patient_card_fields.h"
#include "features/patients/patient_list.h"
#include "features/patients/patient_list_at_login.h"
#include "features/patients/record_counts.h"
#include "features/patients/sample_patient.h"
#include "features/printing/print_preview.h"
#include "features/updates/program_files.h"
#include "features/users/workplaces.h"
#include "features/visits/upkeep.h"
#include "platform/temporary_copies.h"
#include "schema/schema.h"

namespace talvoran {
namespace {

/// The areas' own tables and defaults, run after the migrations.
AreaUpkeep area_upkeep() {
    AreaUpkeep areas;
    areas.after_migration.push_back(catalogues::run_catalogue_upkeep);
    areas.after_migration.push_back(codebooks::ensure_transport_codebook);
    areas.after_migration.push_back(codebooks::ensure_vaccination_codebooks);
    areas.after_migration.push_back(medical_reports::ensure_assessment_addresses_table);
    // A migration may move counted rows.
    areas.after_migration.push_back(patients::count_all_records);
    for (auto* step :
         {billing::prepare_batch_creation, billing::ensure_user_choice_columns, cash::ensure_cash_receipt_structure,
          patients::ensure_rich_text_columns, users::ensure_user_ui_columns, visits::ensure_visit_columns}) {
        areas.of_older_versions.push_back(step);
    }
    areas.seed_demo = patients::seed_sample_patient;
    return areas;
}

}  // namespace

std::unique_ptr<AppState> build_app_state(std::vector<std::string> arguments) {
    auto state = std::make_unique<AppState>();
    state->arguments = std::move(arguments);
    state->database.change([&](DatabaseState& database) {
        database.url = connection::build_database_url(connection::load_db_config(state->arguments));
    });
    state->prepare_database = [](const Db& db) {
        std::size_t applied = 0;
        db.run_once("schema", [&] { applied = run_schema_migrations(db, area_upkeep()).applied_count; });
        return applied;
    };
    state->create_schema = [](const Db& db, unsigned version) { create_schema(db, version, area_upkeep()); };
    state->finish_interrupted_work = [](AppState& app, const Db& db) {
        std::vector<std::string> told;
        for (const auto& finish : {backup::finish_interrupted_restore, legacy_import::finish_interrupted_take_over}) {
            if (std::string notice = finish(app, db); !notice.empty()) told.push_back(std::move(notice));
        }
        return join(told, " ");
    };
    state->finish_cut_swap = backup::finish_swap_cut_short;
    // Counting every patient's records takes a while on a large practice: the login screen does not wait for it.
    state->after_connect = patients::ensure_record_counts;
    // Reading the agency's drug list takes a while too; the first keystroke of the prescriptions' search needs it.
    state->read_ahead = codebooks::hold_agency_drugs;
    // A session's first screen is the patient list: it is read while the login's password is checked.
    state->read_while_login_checks = patients::read_list_while_login_checks;
    return state;
}

void claim_temporary_folders() {
    for (const std::string_view folder : {patients::opened_documents_folder, billing::checker_work_folder}) {
        // A folder that cannot be had now fails the work that needs it, with its reason.
        (void)failure_of([&] { platform::claimed_temp_dir(folder); });
    }
    for (const std::string_view folder :
         {patients::opened_documents_folder, billing::checker_work_folder, backup::restore_work_folder}) {
        platform::remove_earlier_shared_temp_dir(folder);
    }
}

void before_window_opens() {
    updates::remove_old_executables();
    printing::apply_print_preview_defaults_at_start();
}

}  // namespace talvoran
