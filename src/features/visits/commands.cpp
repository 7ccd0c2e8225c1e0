#include "features/visits/commands.h"

#include "features/visits/bundles.h"
#include "features/visits/deletions.h"
#include "features/visits/diagnoses.h"
#include "features/visits/item_saves.h"
#include "features/visits/upkeep.h"
#include "features/visits/visit_save.h"

namespace talvoran::visits {
namespace {

ZulpItemRow save_zulp_command(Call& call, SavePatientZulpInput input, const std::optional<SavePatientZulpInput>& read) {
    const Db db = call.db();
    ensure_visit_columns(db);
    return save_patient_zulp(db, std::move(input), read);
}

VisitProcedureRow save_procedure_command(Call& call, SavePatientProcedureInput input,
                                         const std::optional<SavePatientProcedureInput>& read) {
    const Db db = call.db();
    ensure_visit_columns(db);
    return save_patient_procedure(db, std::move(input), read);
}

}  // namespace

void add_commands(CommandTable& table) {
    table.add("create_patient_visit", create_patient_visit, {"input", "read"});
    table.add("save_patient_zulp", save_zulp_command, {"input", "read"});
    table.add("save_patient_procedure", save_procedure_command, {"input", "read"});
    table.add("delete_patient_visit", delete_patient_visit, {"visitId"});
    table.add("delete_patient_procedure", delete_patient_procedure, {"procedureId"});
    table.add("delete_patient_zulp", delete_patient_zulp, {"zulpId"});

    table.add("add_patient_diagnosis", add_patient_diagnosis, {"input"});
    table.add("delete_patient_diagnosis", delete_patient_diagnosis, {"diagnosisId"});
    table.add("set_primary_patient_diagnosis", set_primary_patient_diagnosis, {"patientId", "diagnosisId"});
    table.add("bulk_add_patient_diagnoses", bulk_add_patient_diagnoses, {"input"});

    table.add("get_procedure_bundles", get_procedure_bundles);
    table.add("save_procedure_bundle", save_procedure_bundle, {"input", "read"});
    table.add("delete_procedure_bundle", delete_procedure_bundle, {"bundleId", "read", "readItems"});
    table.add("save_procedure_bundle_item", save_procedure_bundle_item, {"input", "read"});
    table.add("delete_procedure_bundle_item", delete_procedure_bundle_item, {"itemId", "read"});
    table.add("apply_procedure_bundle_to_patient", apply_procedure_bundle_to_patient, {"input"});
}

}  // namespace talvoran::visits
