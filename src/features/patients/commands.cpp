#include "features/patients/commands.h"

namespace talvoran::patients {

void add_commands(CommandTable&) {}

}  // namespace talvoran::patients
