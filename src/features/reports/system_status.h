/*
 * Declares the registration of the command that reports the system's status.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::reports {

void add_system_status_commands(CommandTable& table);

}  // namespace talvoran::reports
