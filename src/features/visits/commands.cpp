#include "features/visits/commands.h"

namespace talvoran::visits {

void add_commands(CommandTable&) {}

}  // namespace talvoran::visits
