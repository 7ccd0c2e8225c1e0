/*
 * Reads and prints doubles; the lenient reader cleans its text and hands it to the strict one.
 */
#include "core/numbers.h"

#include <fmt/core.h>

#include <cmath>

#include "core/text.h"

namespace talvoran {

std::optional<double> parse_double(std::string_view text) {
    // `from_chars` accepts no plus sign. "+-5" keeps its plus and is therefore refused.
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> parse_decimal_lenient(std::string_view text) {
    // "1.234,5" becomes "1.234.5" and gives nothing.
    return parse_double(keep_number_chars(replace_all(text, ",", ".")));
}

std::string format_number_trimmed(double number) {
    std::string text = fmt::format("{:.3f}", number);
    while (text.ends_with('0')) text.pop_back();
    if (text.ends_with('.')) text.pop_back();
    // -0.0001 prints as "-0.000" and is trimmed to "-0".
    return text == "-0" ? "0" : text;
}

}  // namespace talvoran
