/*
 * Declares the one entry point through which the vaccination commands reach the command table.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::vaccinations {

void add_commands(CommandTable& table);

}  // namespace talvoran::vaccinations
