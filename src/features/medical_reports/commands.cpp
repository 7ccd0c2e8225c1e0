#include "features/medical_reports/commands.h"

namespace talvoran::medical_reports {

void add_commands(CommandTable&) {}

}  // namespace talvoran::medical_reports
