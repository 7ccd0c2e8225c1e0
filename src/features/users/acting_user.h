#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/db.h"

namespace talvoran::users {

/// The user who asks a command to change accounts.
struct ActingUser {
    std::int64_t id = 0;
    bool is_admin = false;
};

/// Looks the login up, trimmed and without regard to case. A blank or unknown one is refused.
ActingUser find_acting_user(const Db& db, std::string_view actor_username);

/// Whether the account that a login or full name names may delete patients. A login wins over another account's full
/// name, which its owner can edit; an unknown name may not. A failed lookup is thrown.
bool may_delete_patients(const Db& db, std::string_view login_or_full_name);

}  // namespace talvoran::users
