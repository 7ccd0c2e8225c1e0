#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers are read and written without the C locale, which the window's toolkit takes from the environment.
namespace talvoran {

/// The whole text as an integer with an optional sign; nothing is trimmed.
template <std::integral Integer = std::int64_t>
std::optional<Integer> parse_integer(std::string_view text) {
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    Integer value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

/// The whole text as a finite number with a decimal point; nothing is trimmed.
std::optional<double> parse_double(std::string_view text);
/// A number as people type it: "1,5 kg" is 1.5.
std::optional<double> parse_decimal_lenient(std::string_view text);
/// At most three decimals, without trailing zeros.
std::string format_number_trimmed(double number);

}  // namespace talvoran
