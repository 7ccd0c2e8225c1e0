#include "features/billing/commands.h"

namespace talvoran::billing {

void add_commands(CommandTable&) {}

}  // namespace talvoran::billing
