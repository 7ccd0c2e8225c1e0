#pragma once

#include <optional>
#include <string>
#include <string_view>

// Bytes travel in `std::string`, like texts.
namespace talvoran {

std::string encode_hex(std::string_view bytes);
std::string encode_base64(std::string_view bytes);
/// Takes the standard and the URL-safe alphabet, and skips white space and padding.
std::optional<std::string> decode_base64(std::string_view text);
/// A file uploaded by the interface, as a data URL or bare Base64.
std::string decode_data_url_base64(std::string_view text);
/// The trimmed text as the value of a URL query.
std::string percent_encode(std::string_view text);

}  // namespace talvoran
