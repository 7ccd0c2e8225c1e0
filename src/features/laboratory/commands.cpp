/*
 * Registers the laboratory commands, binding each name to its handler, to the names of its
 * arguments and to a declaration of the records or files it concerns. The handlers live in the
 * included headers; nothing runs here beyond filling the table.
 */
#include "features/laboratory/commands.h"

#include "features/laboratory/lab_import.h"
#include "features/laboratory/manual_results.h"
#include "features/laboratory/sample_files.h"

namespace talvoran::laboratory {

void add_commands(CommandTable& table) {
    table.add("check_lab_import_folder", check_lab_import_folder, {"customPath"}).no_stored_record();
    table.add("import_lab_results_dasta", import_lab_results_dasta, {"mode", "customFolderPath"}).no_stored_record();
    table.add("generate_sample_dasta_files", generate_sample_dasta_files, {"patientId"})
        .writes_file("patient", "patientId");
    table.add("pick_lab_import_folder", pick_lab_import_folder, {"initialPath"}).no_stored_record();
    // The dotted paths start from the argument names in the braces, so renaming "input" means
    // changing the paths too.
    table.add("save_patient_lab_result", save_patient_lab_result, {"input", "read"})
        .saves("lab_result", "input.id", lab_result_compared_fields(), "FROM laborator_vysledky WHERE id = ?")
        .makes_from("patient", "input.patientId")
        .of_patient("input.patientId");
    table.add("delete_patient_lab_result", delete_patient_lab_result, {"labResultId"})
        .deletes("lab_result", "labResultId");
}

}  // namespace talvoran::laboratory
