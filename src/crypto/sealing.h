#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace talvoran {

inline constexpr std::size_t sealing_key_size = 32;

/// AES-256-GCM: Base64 of nonce, ciphertext and tag.
std::string seal(std::string_view key, std::string_view secret);
/// Nothing when the key is another one or the text was altered.
std::optional<std::string> unseal(std::string_view key, std::string_view sealed);

}  // namespace talvoran
