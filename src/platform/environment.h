#pragma once

#include <optional>
#include <string>

namespace talvoran::platform {

std::optional<std::string> environment_variable(const char* name);
/// The trimmed value; a blank one counts as unset.
std::optional<std::string> non_blank_variable(const char* name);

/// Call first in `main`: a peer that hangs up must be an error of that one exchange, not the end of the program, and
/// where no locale is set the program takes C.UTF-8, for itself and for what it starts.
void prepare_process();
bool runs_as_superuser();
long process_id();

}  // namespace talvoran::platform
