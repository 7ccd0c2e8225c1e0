/*
 * Declares the function that registers the billing commands in a table.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::billing {

void add_commands(CommandTable& table);

}  // namespace talvoran::billing
