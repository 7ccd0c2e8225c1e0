#include "features/drug_agency/commands.h"

namespace talvoran::drug_agency {

void add_commands(CommandTable&) {}

}  // namespace talvoran::drug_agency
