/*
 * Declares the registration of the system parameter commands.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::settings {

void add_commands(CommandTable& table);

}  // namespace talvoran::settings
