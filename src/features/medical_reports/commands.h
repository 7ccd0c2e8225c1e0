/*
 * Offers the one entry point that puts the commands of this feature into a command table.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::medical_reports {

void add_commands(CommandTable& table);

}  // namespace talvoran::medical_reports
