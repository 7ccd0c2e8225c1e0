#include "features/legacy_import/commands.h"

namespace talvoran::legacy_import {

void add_commands(CommandTable&) {}

}  // namespace talvoran::legacy_import
