/*
 * Offers the single call that enters sick-leave commands in a table.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::sick_leave {

void add_commands(CommandTable& table);

}  // namespace talvoran::sick_leave
