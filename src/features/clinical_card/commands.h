/*
 * Registers the commands that save and load a patient's card.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::clinical_card {

void add_commands(CommandTable& table);

}  // namespace talvoran::clinical_card
