/*
 * Registers the agency's commands in a command table, each with the name it is called by, its
 * handler and the names of its arguments. Four are marked as sending something about a
 * prescription or a patient, one as checking a user.
 */
#include "features/drug_agency/commands.h"

#include "features/drug_agency/connection_test.h"
#include "features/drug_agency/medication_record.h"
#include "features/drug_agency/prescription_cancel.h"
#include "features/drug_agency/prescription_send.h"
#include "features/drug_agency/status_check.h"

namespace talvoran::drug_agency {

void add_commands(CommandTable& table) {
    table.add("send_prescription_to_sukl", send_prescription_to_sukl, {"prescriptionId", "actorUsername"})
        .sends("prescription", "prescriptionId");
    table.add("cancel_prescription_in_sukl", cancel_prescription_in_sukl, {"prescriptionId", "reason", "actorUsername"})
        .sends("prescription", "prescriptionId");
    table
        .add("check_prescription_status_in_sukl", check_prescription_status_in_sukl,
             {"prescriptionId", "simulateDispense", "actorUsername"})
        .sends("prescription", "prescriptionId");
    table.add("get_patient_medication_record_sukl", get_patient_medication_record_sukl, {"input"})
        .sends("patient", "input.patientId");
    // The listed names stand for the handler's parameters after the Call: here userId is its
    // user_id.
    table.add("test_user_sukl_connection", test_user_sukl_connection, {"userId"}).checks("user", "userId");
}

}  // namespace talvoran::drug_agency
