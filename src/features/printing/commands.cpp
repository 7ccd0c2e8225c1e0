#include "features/printing/commands.h"

namespace talvoran::printing {

void add_commands(CommandTable&) {}

}  // namespace talvoran::printing
