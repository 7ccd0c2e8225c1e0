#pragma once

#include "commands/command_table.h"

namespace talvoran {

/// Lets the page open a web address in the desktop's browser.
void add_external_address_commands(CommandTable& table);

}  // namespace talvoran
