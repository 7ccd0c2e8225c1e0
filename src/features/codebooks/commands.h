/*
 * Declares the one entry point that registers the codebook commands.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::codebooks {

void add_commands(CommandTable& table);

}  // namespace talvoran::codebooks
