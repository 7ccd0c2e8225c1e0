#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvoran {

class Json;

/// A value of a service's answer as text, for the log: a string as it is, anything else as its compact JSON.
/// A missing value stays missing.
std::optional<std::string> json_value_to_text(const Json* value);
/// Only a string, trimmed, or an integer within 64 bits; anything else is no text.
std::optional<std::string> json_string_to_text(const Json* value);

/// Some codebook files carry this value only in their column 41 (from 0), cut to 15 characters.
std::optional<std::string> fallback_from_column_41(std::optional<std::string> value,
                                                   const std::vector<std::string_view>& columns);

}  // namespace talvoran
