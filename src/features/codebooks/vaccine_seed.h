#pragma once

#include <cstddef>
#include <string_view>

namespace talvoran::codebooks {

inline constexpr std::size_t vaccine_seed_rows = 112;
extern const std::string_view vaccine_seed_statement;

}  // namespace talvoran::codebooks
