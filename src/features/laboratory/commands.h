/*
 * Declares the function that enters the laboratory commands in a command table.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::laboratory {

void add_commands(CommandTable& table);

}  // namespace talvoran::laboratory
