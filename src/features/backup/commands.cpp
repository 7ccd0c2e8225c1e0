#include "features/backup/commands.h"

namespace talvoran::backup {

void add_commands(CommandTable&) {}

}  // namespace talvoran::backup
