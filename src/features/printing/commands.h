/*
 * Offers the one entry point that registers the printing commands.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::printing {

void add_commands(CommandTable& table);

}  // namespace talvoran::printing
