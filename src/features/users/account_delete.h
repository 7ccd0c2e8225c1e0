#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"

namespace talvoran::users {

/// Only an administrator, and never the own account. A missing id is no error.
void delete_app_user(Call& call, std::string actor_username, std::int64_t user_id);
/// Remembers the user's last quick visit report; a preference whose loss harms nothing, so it never fails.
void save_user_quick_visit_report(Call& call, std::optional<std::int64_t> user_id, std::optional<std::string> username,
                                  std::string quick_report);

}  // namespace talvoran::users
