/*
 * Declares the function that registers the visit commands in a table.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::visits {

void add_commands(CommandTable& table);

}  // namespace talvoran::visits
