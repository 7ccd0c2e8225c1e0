#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/dates.h"

namespace talvoran {

struct BirthNumberFacts {
    std::optional<Date> birth_date;
    std::optional<std::string> sex;  // "M" or "Ž"
};

/// The stored form "YYMMDD/XXXX"; a foreign number stays as typed, cut to 20 characters.
std::string format_birth_number(std::string_view text);
BirthNumberFacts parse_birth_number(std::string_view text, int current_year = local_today().year);
/// A filler given to patients whose real number is unknown. Many people share one.
bool is_placeholder_birth_number(std::string_view text);

}  // namespace talvoran
