/*
 * Declares the function that registers the drug agency commands in a table.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::drug_agency {

void add_commands(CommandTable& table);

}  // namespace talvoran::drug_agency
