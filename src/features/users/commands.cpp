#include "features/users/commands.h"

namespace talvoran::users {

void add_commands(CommandTable&) {}

}  // namespace talvoran::users
