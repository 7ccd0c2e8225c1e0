/*
 * Declares add_commands, which takes the caller's CommandTable by mutable reference.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::patients {

void add_commands(CommandTable& table);

}  // namespace talvoran::patients
