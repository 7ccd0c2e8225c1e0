#include "features/vaccinations/commands.h"

namespace talvoran::vaccinations {

void add_commands(CommandTable&) {}

}  // namespace talvoran::vaccinations
