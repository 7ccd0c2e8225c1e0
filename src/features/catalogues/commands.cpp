#include "features/catalogues/commands.h"

namespace talvoran::catalogues {

void add_commands(CommandTable&) {}

}  // namespace talvoran::catalogues
