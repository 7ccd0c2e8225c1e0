#include "features/reports/commands.h"

#include "features/reports/system_status.h"

namespace talvoran::reports {

void add_commands(CommandTable& table) {
    add_system_status_commands(table);
}

}  // namespace talvoran::reports
