#include "features/codebooks/commands.h"

namespace talvoran::codebooks {

void add_commands(CommandTable&) {}

}  // namespace talvoran::codebooks
