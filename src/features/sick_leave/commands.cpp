/*
 * Registers the sick-leave commands, tying each public name to its handler, its argument names and
 * a note of what it does to stored records. The handlers live in the neighbouring sources; nothing
 * runs here but the registration.
 */
#include "features/sick_leave/commands.h"

#include "features/sick_leave/active_list.h"
#include "features/sick_leave/bulk_extension.h"
#include "features/sick_leave/certificate_save.h"
#include "features/sick_leave/decision_numbers.h"
#include "features/sick_leave/service_actions.h"

namespace talvoran::sick_leave {

void add_commands(CommandTable& table) {
    // The dotted paths lead into the named arguments, so renaming an argument means changing its
    // paths too.
    table.add("save_patient_sick_leave", save_patient_sick_leave, {"input", "read"})
        .saves("sick_leave", "input.id", sick_leave_compared_fields(), "FROM neschopenky WHERE id = ?")
        .makes_from("patient", "input.patientId")
        .of_patient("input.patientId");
    // The names stand in the order of the handler's parameters after the call.
    table
        .add("generate_sick_leave_decision_number", generate_sick_leave_decision_number,
             {"workplaceId", "issueDate", "pnType", "actorUsername"})
        .no_stored_record();
    table.add("get_active_sick_leaves", get_active_sick_leaves).no_stored_record();
    table.add("delete_patient_sick_leave", delete_patient_sick_leave, {"patientId", "sickLeaveId"})
        .deletes("sick_leave", "sickLeaveId")
        .of_patient("patientId");
    // The id list may be empty, which the handler takes as all running certificates.
    table.add("bulk_extend_sick_leaves", bulk_extend_sick_leaves, {"input"}).saves("sick_leave", "input.sickLeaveIds");
    table.add("execute_cssz_epn_service", execute_cssz_epn_service, {"input"})
        .sends("sick_leave", "input.sickLeaveId")
        .of_patient("input.patientId");
}

}  // namespace talvoran::sick_leave
