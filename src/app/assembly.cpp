#include "app/assembly.h"

#include "features/backup/restore.h"
#include "features/catalogues/upkeep.h"
#include "features/codebooks/table_upkeep.h"
#include "features/connection/database_url.h"
#include "features/medical_reports/health_assessment.h"
#include "features/patients/sample_patient.h"
#include "features/printing/print_preview.h"
#include "features/updates/program_files.h"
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
    state->finish_interrupted_work = backup::finish_interrupted_restore;
    return state;
}

void before_window_opens() {
    updates::remove_old_executables();
    printing::apply_print_preview_defaults_at_start();
}

}  // namespace talvoran
