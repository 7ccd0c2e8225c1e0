/*
 * Enters the prescription and compounding-template handlers into the command table under the names
 * by which they are called. An entry ties a name to a function and to the names of its arguments,
 * if it takes any. The chained calls then state which stored record the command saves or deletes,
 * or that it has none.
 */
#include "features/prescriptions/commands.h"

#include "features/patients/record_counts.h"

#include "features/prescriptions/prescribing_aids.h"
#include "features/prescriptions/prescription_save.h"

namespace talvoran::prescriptions {

void add_commands(CommandTable& table) {
    table.add("save_patient_prescription", save_patient_prescription, {"input", "read"})
        .saves("prescription", "input.id", prescription_compared_fields(), "FROM recepty WHERE id = ?")
        .compares_lines("items", prescription_item_compared_fields(), prescription_item_row, prescription_items_stored)
        .makes_from("patient", "input.patientId")
        .of_patient("input.patientId")
        .takes_lock(patients::record_counts_lock);
    table.add("delete_patient_prescription", delete_patient_prescription, {"prescriptionId"})
        .deletes("prescription", "prescriptionId");
    table.add("get_magistraliter_templates", get_magistraliter_templates).no_stored_record();
    // The compared fields are the very list that the handler itself compares by, so the table and
    // the save cannot drift apart.
    table.add("save_magistraliter_template", save_magistraliter_template, {"item", "read"})
        .saves("compounding_template", "item.id", compounding_template_compared_fields(),
               "FROM magistraliter_sablony WHERE id = ?");
    table.add("delete_magistraliter_template", delete_magistraliter_template, {"id"})
        .deletes("compounding_template", "id");
    table.add("get_clinic_frequent_prescriptions", get_clinic_frequent_prescriptions, {"limit"}).no_stored_record();
}

}  // namespace talvoran::prescriptions
