#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "commands/app_state.h"
#include "commands/call.h"
#include "features/patients/patient_list_row.h"

namespace talvoran::patients {

/// The patient list, which a session's first screen asks for at once, read on a connection of its own while the
/// login's password is checked, and kept for that screen only once the login holds. What it gives is told whether
/// the login held; if not, nothing read is kept.
std::function<void(bool held)> read_list_while_login_checks(AppState& state);

/// The list read at this session's login, sent to the page in parts as `get_patients` sends it: the first ask after
/// the login takes it, where it is of the data that the session began on. Nothing where there is none to take, or
/// where it failed before a part went (then the list is read again).
std::optional<std::vector<PatientListRow>> take_list_read_at_login(Call& call);

}  // namespace talvoran::patients
