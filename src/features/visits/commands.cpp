/*
 * Registers the commands for visits, their procedures and material items, standing diagnoses and
 * procedure bundles. An entry ties a command name to its handler and argument names, and the calls
 * chained to it declare which record it saves or deletes, which records it is made from and whose
 * patient it concerns. Paths such as input.patientId point into the call's arguments. Saves that
 * guard against changes from another station also hand over their compared fields and the clause
 * that finds the stored row.
 */
#include "features/visits/commands.h"

#include "db/compared_save.h"
#include "features/patients/record_counts.h"

#include "features/visits/bundles.h"
#include "features/visits/deletions.h"
#include "features/visits/diagnoses.h"
#include "features/visits/item_saves.h"
#include "features/visits/upkeep.h"
#include "features/visits/visit_items.h"
#include "features/visits/visit_save.h"

namespace talvoran::visits {
namespace {

// The save works on a database handle, while the table's handlers take the call, so this adapter
// opens the one from the other.
ZulpItemRow save_zulp_command(Call& call, SavePatientZulpInput input, const std::optional<SavePatientZulpInput>& read) {
    const Db db = call.db();
    return save_patient_zulp(db, std::move(input), read);
}

// Adapts the procedure save in the same way, so that it can be registered with input and read as
// its arguments.
VisitProcedureRow save_procedure_command(Call& call, SavePatientProcedureInput input,
                                         const std::optional<SavePatientProcedureInput>& read) {
    const Db db = call.db();
    return save_patient_procedure(db, std::move(input), read);
}

}  // namespace

namespace {

/// A bundle's item as its row stores it: its compared fields read a list of items that names them from the codebooks.
const std::vector<ComparedField> bundle_item_columns = {
    {"code", "Kód", "kod"},
    {"name", "Název (prázdný: z číselníku)", "nazev"},
    {"quantity", "Množství", "mnozstvi"},
    {"unitPriceKc", "Cena za jednotku (Kč)", "cena_mj"},
    {"diagnosis", "Diagnóza", "diagnoza"},
};

}  // namespace

// The argument names follow the handler's parameters after the call, in order:
// delete_procedure_bundle takes bundleId, read and readItems. Reordering a handler's parameters
// means reordering its list here.
void add_commands(CommandTable& table) {
    // A visit is saved together with its lines, so procedures and zulpItems are each compared as a
    // list with their own fields and stored rows. This is the one entry here that declares the
    // record counts lock.
    table.add("create_patient_visit", create_patient_visit, {"input", "read"})
        .saves("visit", "input.id", visit_compared_fields(), "FROM navstevy WHERE id = ?")
        .compares_lines("procedures", visit_procedure_line_fields(), visit_procedure_line_row,
                        visit_procedure_lines_stored, visit_procedures_joining)
        .compares_lines("zulpItems", visit_material_line_fields(), visit_material_line_row, visit_material_lines_stored,
                        visit_materials_joining)
        .makes_from("patient", "input.patientId")
        .of_patient("input.patientId")
        .takes_lock(patients::record_counts_lock);
    // The clause takes one parameter, the id of the item. The patient and the visit are both
    // declared as sources, since an item can hang on either.
    table.add("save_patient_zulp", save_zulp_command, {"input", "read"})
        .saves("material", "input.id", material_compared_fields(), "FROM ambulantni_zulp_zum WHERE id = ?")
        .makes_from("patient", "input.patientId")
        .makes_from("visit", "input.visitId")
        .of_patient("input.patientId");
    table.add("save_patient_procedure", save_procedure_command, {"input", "read"})
        .saves("procedure", "input.id", procedure_compared_fields(), "FROM ambulantni_vykony WHERE id = ?")
        .makes_from("patient", "input.patientId")
        .makes_from("visit", "input.visitId")
        .of_patient("input.patientId");
    // The deletes of visits, procedures and material items go by id alone and pass no read state,
    // unlike those of bundles and their items.
    table.add("delete_patient_visit", delete_patient_visit, {"visitId"}).deletes("visit", "visitId");
    table.add("delete_patient_procedure", delete_patient_procedure, {"procedureId"})
        .deletes("procedure", "procedureId");
    table.add("delete_patient_zulp", delete_patient_zulp, {"zulpId"}).deletes("material", "zulpId");

    // No compared fields are declared, and the handler takes no read state: an edit writes its
    // code, name and note over what is stored.
    table.add("add_patient_diagnosis", add_patient_diagnosis, {"input"})
        .saves("diagnosis", "input.id")
        .makes_from("patient", "input.patientId")
        .of_patient("input.patientId");
    table.add("delete_patient_diagnosis", delete_patient_diagnosis, {"diagnosisId"})
        .deletes("diagnosis", "diagnosisId");
    // Declared as a save of the chosen diagnosis, though the handler rewrites the type of each
    // diagnosis that the patient has.
    table.add("set_primary_patient_diagnosis", set_primary_patient_diagnosis, {"patientId", "diagnosisId"})
        .saves("diagnosis", "diagnosisId")
        .of_patient("patientId");
    // The patients come as a list, so the entry names them as sources but declares no single
    // patient.
    table.add("bulk_add_patient_diagnoses", bulk_add_patient_diagnoses, {"input"})
        .makes_from("patient", "input.patientIds");

    table.add("get_procedure_bundles", get_procedure_bundles).no_stored_record();
    table.add("save_procedure_bundle", save_procedure_bundle, {"input", "read"})
        .saves("bundle", "input.id", bundle_compared_fields(), "FROM soubory_vykonu WHERE id = ?");
    table.add("delete_procedure_bundle", delete_procedure_bundle, {"bundleId", "read", "readItems"})
        .deletes("bundle", "bundleId");
    // The comparison reads an item through the list's own clause, while the write goes to the
    // plain table, so both sets of fields are handed over.
    table.add("save_procedure_bundle_item", save_procedure_bundle_item, {"input", "read"})
        .saves("bundle_item", "input.id", bundle_item_compared_fields(), bundle_item_row())
        .also_writes("soubory_vykonu_polozky", bundle_item_columns)
        .makes_from("bundle", "input.bundleId");
    table.add("delete_procedure_bundle_item", delete_procedure_bundle_item, {"itemId", "read"})
        .deletes("bundle_item", "itemId");
    // Applying a bundle saves no record named by the input; it makes new ones from a patient and a
    // bundle.
    table.add("apply_procedure_bundle_to_patient", apply_procedure_bundle_to_patient, {"input"})
        .makes_from("patient", "input.patientId")
        .makes_from("bundle", "input.bundleId");
}

}  // namespace talvoran::visits
