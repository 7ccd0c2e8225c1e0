#include "features/cash/commands.h"

namespace talvoran::cash {

void add_commands(CommandTable&) {}

}  // namespace talvoran::cash
