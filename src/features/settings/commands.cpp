/*
 * Registers the commands that list the system parameters and save one, the latter with the fields
 * and row selection for comparing stored values.
 */
#include "features/settings/commands.h"

#include "features/settings/system_parameters.h"

namespace talvoran::settings {

void add_commands(CommandTable& table) {
    table.add("get_system_parameters", get_system_parameters).no_stored_record();
    table.add("update_system_parameter", update_system_parameter, {"input", "read"})
        .saves("parameter", "input.key", parameter_compared_fields(), "FROM parametry WHERE klic = ?");
}

}  // namespace talvoran::settings
