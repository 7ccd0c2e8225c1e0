#include "features/laboratory/commands.h"

#include "features/laboratory/lab_import.h"
#include "features/laboratory/manual_results.h"
#include "features/laboratory/sample_files.h"

namespace talvoran::laboratory {

void add_commands(CommandTable& table) {
    table.add("check_lab_import_folder", check_lab_import_folder, {"customPath"});
    table.add("import_lab_results_dasta", import_lab_results_dasta, {"mode", "customFolderPath"});
    table.add("generate_sample_dasta_files", generate_sample_dasta_files, {"patientId"});
    table.add("pick_lab_import_folder", pick_lab_import_folder, {"initialPath"});
    table.add("save_patient_lab_result", save_patient_lab_result, {"input", "read"});
    table.add("delete_patient_lab_result", delete_patient_lab_result, {"labResultId"});
}

}  // namespace talvoran::laboratory
