/*
 * Declares the function that registers the catalogue commands in a table.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::catalogues {

void add_commands(CommandTable& table);

}  // namespace talvoran::catalogues
