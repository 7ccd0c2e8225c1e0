/*
 * Gives the program's version as one compile-time text.
 */
#pragma once

#include <string_view>

namespace talvoran {

inline constexpr std::string_view program_version = "4.0.33";

}  // namespace talvoran
