/*
 * Declares the one entry point through which the account commands reach the command table.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::users {

void add_commands(CommandTable& table);

}  // namespace talvoran::users
