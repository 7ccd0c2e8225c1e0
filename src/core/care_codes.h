#pragma once

#include <string>
#include <string_view>

namespace talvoran {

/// The diagnosis code at the start of a field typed together with its name: "j06.9 infekce" gives "J06.9".
std::string first_code_token(std::string_view text);
/// A specialty code; anything that is not one gives "001".
std::string three_char_code(std::string_view text);
/// The insurers' one-character code for a patient's kind of insurance.
std::string insurance_kind_code(std::string_view text);

}  // namespace talvoran
