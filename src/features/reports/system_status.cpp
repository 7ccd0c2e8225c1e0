#include "features/reports/system_status.h"

#include "features/connection/system_status.h"

namespace talvoran::reports {
namespace {

connection::SystemStatus get_system_status(Call& call) {
    return connection::build_system_status(call.state());
}

}  // namespace

void add_system_status_commands(CommandTable& table) {
    table.add("get_system_status", get_system_status).no_stored_record();
    table.allow_outside_session("get_system_status");
}

}  // namespace talvoran::reports
