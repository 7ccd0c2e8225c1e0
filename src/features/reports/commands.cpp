#include "features/reports/commands.h"

namespace talvoran::reports {

void add_commands(CommandTable&) {}

}  // namespace talvoran::reports
