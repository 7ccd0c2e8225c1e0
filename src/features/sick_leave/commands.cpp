#include "features/sick_leave/commands.h"

namespace talvoran::sick_leave {

void add_commands(CommandTable&) {}

}  // namespace talvoran::sick_leave
