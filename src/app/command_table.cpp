/*
 * Puts together the one table of commands that the page can call. Every area registers its own
 * commands through a function named add_commands, and the namespace in front tells which area is
 * meant. An area's commands are in the table only if its header is included and its function
 * called here.
 */
#include "app/assembly.h"
#include "app/external_address.h"
#include "features/backup/commands.h"
#include "features/billing/commands.h"
#include "features/cash/commands.h"
#include "features/catalogues/commands.h"
#include "features/clinical_card/commands.h"
#include "features/codebooks/commands.h"
#include "features/connection/commands.h"
#include "features/drug_agency/commands.h"
#include "features/invoices/commands.h"
#include "features/laboratory/commands.h"
#include "features/legacy_import/commands.h"
#include "features/medical_reports/commands.h"
#include "features/patients/commands.h"
#include "features/prescriptions/commands.h"
#include "features/printing/commands.h"
#include "features/reports/commands.h"
#include "features/settings/commands.h"
#include "features/sick_leave/commands.h"
#include "features/updates/commands.h"
#include "features/users/commands.h"
#include "features/vaccinations/commands.h"
#include "features/visits/commands.h"

namespace talvoran {

CommandTable build_command_table() {
    // All areas add to this same local table, which is then handed to the caller by value; nothing
    // is kept here between calls.
    CommandTable table;
    connection::add_commands(table);
    users::add_commands(table);
    codebooks::add_commands(table);
    settings::add_commands(table);
    catalogues::add_commands(table);
    patients::add_commands(table);
    visits::add_commands(table);
    prescriptions::add_commands(table);
    drug_agency::add_commands(table);
    sick_leave::add_commands(table);
    vaccinations::add_commands(table);
    medical_reports::add_commands(table);
    laboratory::add_commands(table);
    clinical_card::add_commands(table);
    billing::add_commands(table);
    invoices::add_commands(table);
    cash::add_commands(table);
    printing::add_commands(table);
    reports::add_commands(table);
    backup::add_commands(table);
    legacy_import::add_commands(table);
    updates::add_commands(table);
    add_external_address_commands(table);
    return table;
}

}  // namespace talvoran
