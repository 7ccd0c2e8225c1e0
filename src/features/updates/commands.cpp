#include "features/updates/commands.h"

namespace talvoran::updates {

void add_commands(CommandTable&) {}

}  // namespace talvoran::updates
