/*
 * Declares the function that registers the invoice feature's commands.
 */
#pragma once

#include "commands/command_table.h"

namespace talvoran::invoices {

void add_commands(CommandTable& table);

}  // namespace talvoran::invoices
