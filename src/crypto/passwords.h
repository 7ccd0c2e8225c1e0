#pragma once

#include <string>
#include <string_view>

namespace talvoran {

enum class PasswordVerdict {
    refused,
    accepted,
    /// Right, but stored unhashed by an older database: the caller replaces it by its hash.
    accepted_from_clear_text,
};

// Passwords are trimmed before they are hashed or compared, as the account screens trim them when they are set.

/// Argon2id in its encoded text form.
std::string hash_user_password(std::string_view typed);
PasswordVerdict verify_user_password(std::string_view typed, const std::string& stored);

}  // namespace talvoran
