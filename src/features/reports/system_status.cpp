#include "features/reports/system_status.h"

#include "features/connection/system_status.h"

namespace talvoran::reports {
namespace {

/// `totals` false leaves the database's totals uncounted: the start and the login do not show them, and counting
/// whole tables takes the server a while.
connection::SystemStatus get_system_status(Call& call, std::optional<bool> totals) {
    return connection::build_system_status(call.state(), totals.value_or(true));
}

}  // namespace

void add_system_status_commands(CommandTable& table) {
    table.add("get_system_status", get_system_status, {"totals"}).no_stored_record();
    table.allow_outside_session("get_system_status");
}

}  // namespace talvoran::reports
