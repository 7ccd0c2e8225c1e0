/*
 * Declares the function that registers the cash commands.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::cash {

void add_commands(CommandTable& table);

}  // namespace talvoran::cash
