/*
 * Registers the six commands of this feature with the command table, tying each wire name and its
 * argument names to a handler. The chained calls declare which table and record a command touches
 * and which fields its save compares. The compared fields come from the same functions that the
 * health assessment handlers use.
 */
#include "features/medical_reports/commands.h"

#include "db/compared_save.h"

#include "features/medical_reports/health_assessment.h"
#include "features/medical_reports/npez_delete.h"
#include "features/medical_reports/npez_save.h"
#include "features/medical_reports/npez_service.h"

namespace talvoran::medical_reports {

namespace {

// Lists only the two texts, as the handler itself sets `id` and `poradi`.
const std::vector<ComparedField> address_columns = {{"popis", "Název adresáta", "popis"},
                                                    {"adresa", "Adresa adresáta", "adresa"}};

}  // namespace

void add_commands(CommandTable& table) {
    // The argument names stand in the order of the handler's parameters, document first, then
    // patient.
    table.add("delete_patient_npez_document", delete_patient_npez_document, {"documentId", "patientId"})
        .deletes("medical_report", "documentId")
        .of_patient("patientId");
    table.add("execute_npez_service", execute_npez_service, {"input"}).sends("medical_report", "input.documentId");
    table.add("save_patient_npez_document", save_patient_npez_document, {"input", "read"})
        .saves("medical_report", "input.id", npez_compared_fields(), "FROM npez_posudky_zadanky WHERE id = ?")
        .makes_from("patient", "input.patientId")
        .of_patient("input.patientId");
    table.add("get_patient_posouzeni_zs", get_patient_posouzeni_zs, {"patientId"}).no_stored_record();
    // The save reads this declaration back through `call.declared("items")`, so the name must
    // match there.
    table.add("save_adresy_posouzeni_zs", save_adresy_posouzeni_zs, {"items", "read"})
        .compares_list("items", address_compared_fields(), "FROM adresy_posouzeni_zs WHERE id = ?",
                       "FROM adresy_posouzeni_zs ORDER BY poradi ASC, id ASC")
        .also_writes("adresy_posouzeni_zs", address_columns, "items")
        .no_stored_record();
    table.add("save_patient_posouzeni_zs", save_patient_posouzeni_zs, {"input", "read"})
        .saves("patient", "input.patientId", finding_compared_fields(), "FROM pacienti WHERE id = ?");
}

}  // namespace talvoran::medical_reports
