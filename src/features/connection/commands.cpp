#include "features/connection/commands.h"

namespace talvoran::connection {

void add_commands(CommandTable&) {}

}  // namespace talvoran::connection
