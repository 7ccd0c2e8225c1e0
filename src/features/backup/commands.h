/*
 * Declares the function that registers the backup commands.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::backup {

void add_commands(CommandTable& table);

}  // namespace talvoran::backup
