#include "features/settings/commands.h"

namespace talvoran::settings {

void add_commands(CommandTable&) {}

}  // namespace talvoran::settings
