#pragma once

#include "commands/command_table.h"

namespace talvoran::connection {

void add_commands(CommandTable& table);

}  // namespace talvoran::connection
