#include "features/prescriptions/commands.h"

namespace talvoran::prescriptions {

void add_commands(CommandTable&) {}

}  // namespace talvoran::prescriptions
