#pragma once

#include "commands/command_table.h"

namespace talvoran::updates {

void add_commands(CommandTable& table);

}  // namespace talvoran::updates
