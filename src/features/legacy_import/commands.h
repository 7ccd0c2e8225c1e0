/*
 * Declares the one function that registers the legacy import's commands.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::legacy_import {

void add_commands(CommandTable& table);

}  // namespace talvoran::legacy_import
