#include "features/clinical_card/commands.h"

namespace talvoran::clinical_card {

void add_commands(CommandTable&) {}

}  // namespace talvoran::clinical_card
