/*
 * Declares the function that registers this feature's commands in a table.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::prescriptions {

void add_commands(CommandTable& table);

}  // namespace talvoran::prescriptions
