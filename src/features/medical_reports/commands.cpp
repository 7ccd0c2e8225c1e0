#include "features/medical_reports/commands.h"

#include "features/medical_reports/health_assessment.h"
#include "features/medical_reports/npez_delete.h"
#include "features/medical_reports/npez_save.h"
#include "features/medical_reports/npez_service.h"

namespace talvoran::medical_reports {

void add_commands(CommandTable& table) {
    table.add("delete_patient_npez_document", delete_patient_npez_document, {"documentId", "patientId"});
    table.add("execute_npez_service", execute_npez_service, {"input"});
    table.add("save_patient_npez_document", save_patient_npez_document, {"input", "read"});
    table.add("get_patient_posouzeni_zs", get_patient_posouzeni_zs, {"patientId"});
    table.add("save_adresy_posouzeni_zs", save_adresy_posouzeni_zs, {"items"});
    table.add("save_patient_posouzeni_zs", save_patient_posouzeni_zs, {"input", "read"});
}

}  // namespace talvoran::medical_reports
