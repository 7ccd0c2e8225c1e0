#include "features/laboratory/commands.h"

namespace talvoran::laboratory {

void add_commands(CommandTable&) {}

}  // namespace talvoran::laboratory
