/*
 * Hashes passwords with Argon2id and checks typed ones against what is stored. Both functions trim
 * the typed text in the same way, so blanks around it make no difference. The form of the stored
 * text decides how it is checked: an Argon2 text by the library, other non-empty text as a clear
 * password, with a verdict of its own.
 */
#include "crypto/passwords.h"

#include <argon2.h>

#include <cstdint>

#include "core/failure.h"
#include "core/text.h"
#include "crypto/hashes.h"
#include "crypto/random.h"

namespace talvoran {

std::string hash_user_password(std::string_view typed) {
    const std::string_view password = trim_view(typed);
    // These costs are written into the encoded text along with the salt, and verification reads
    // them from there. Changing them leaves hashes already stored usable.
    constexpr std::uint32_t passes = 2;
    constexpr std::uint32_t memory_kib = 19 * 1024;
    constexpr std::uint32_t lanes = 1;
    constexpr std::size_t hash_size = 32;
    const std::string salt = random_bytes(16);
    // With these settings the text takes 97 characters and a closing zero; a longer salt or hash
    // needs this room checked again.
    char encoded[256];
    const int status = argon2id_hash_encoded(passes, memory_kib, lanes, password.data(), password.size(), salt.data(),
                                             salt.size(), hash_size, encoded, sizeof encoded);
    if (status != ARGON2_OK) fail("Heslo se nepodařilo zabezpečit: {}", argon2_error_message(status));
    return encoded;
}

PasswordVerdict verify_user_password(std::string_view typed, const std::string& stored) {
    typed = trim_view(typed);
    // Without this an empty stored password would go on to the digest comparison and match an
    // empty typed one.
    if (stored.empty()) return PasswordVerdict::refused;
    if (stored.starts_with("$argon2")) {
        const bool matches = argon2id_verify(stored.c_str(), typed.data(), typed.size()) == ARGON2_OK;
        return matches ? PasswordVerdict::accepted : PasswordVerdict::refused;
    }
    // Comparing digests keeps the time taken from telling how much of the password was right.
    return sha256(typed) == sha256(stored) ? PasswordVerdict::accepted_from_clear_text : PasswordVerdict::refused;
}

}  // namespace talvoran
