/*
 * Gathers the report commands: one call passes the same table to the six groups in turn, so a new
 * group of commands needs its own call here to be registered.
 */
#include "features/reports/commands.h"

#include "features/reports/calendar.h"
#include "features/reports/patient_counts.h"
#include "features/reports/period_patients.h"
#include "features/reports/period_statistics.h"
#include "features/reports/system_status.h"
#include "features/reports/visit_fields.h"

namespace talvoran::reports {

void add_commands(CommandTable& table) {
    add_system_status_commands(table);
    add_period_statistics_commands(table);
    add_patient_counts_commands(table);
    add_calendar_commands(table);
    add_visit_fields_commands(table);
    add_period_patients_commands(table);
}

}  // namespace talvoran::reports
