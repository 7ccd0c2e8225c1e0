/*
 * Reads numbers, dates and times as people type them and writes them in one fixed form. Numbers
 * are first normalized and then have to parse to the last character; failing that, the number
 * readers return zero. The date and time readers return nothing when the shape is wrong, so a
 * caller can tell a missing date but not a missing number from zero.
 */
#include "features/billing/billing_values.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/numbers.h"
#include "core/text.h"

namespace talvoran::billing {
namespace {

/// Blanks around and between the thousands go, a comma becomes a point.
std::string normalized_number(std::string_view text) {
    // "1 234,50" becomes "1234.50". A point used for thousands stays, so "1.234,50" turns into
    // "1.234.50" and is later rejected as a number.
    std::string normal = replace_all(trim_view(text), " ", "");
    for (char& c : normal) {
        if (c == ',') c = '.';
    }
    return normal;
}

std::optional<double> parse_number(const std::string& normal) {
    std::string_view digits = normal;
    // `from_chars` takes no leading plus, so it is removed here; the check after it keeps "+-5"
    // from being read as -5.
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('-')) return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Requiring the end of the text rejects "12 Kč", and `isfinite` rejects "inf" and "nan", which
    // `from_chars` accepts.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

template <class Number>
std::optional<Number> parse_part(std::string_view part) {
    if (part.starts_with('+')) {
        part.remove_prefix(1);
        if (part.starts_with('-')) return std::nullopt;
    }
    Number value{};
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
    return value;
}

}  // namespace

double parse_decimal_text(std::string_view text) {
    return parse_number(normalized_number(text)).value_or(0);
}

Decimal parse_decimal_amount(std::string_view text) {
    const std::string normal = normalized_number(text);
    const auto number = parse_number(normal);
    // The double serves as the test of validity, so both number readers accept the same texts.
    if (!number) return {};
    std::string_view plain = normal;
    if (plain.starts_with('+')) plain.remove_prefix(1);
    // Plain digits are taken exactly; only an exponent goes through the double.
    if (const auto exact = Decimal::parse(plain)) return *exact;
    return Decimal::from_double(*number);
}

std::optional<std::string> parse_date_text(std::string_view text) {
    const std::string_view trimmed = trim_view(text);
    if (trimmed.empty()) return std::nullopt;
    // Text in the ISO layout is returned as it stands; the ranges below apply to the Czech form,
    // where "5. 3. 2024" gives 2024-03-05.
    if (trimmed.size() == 10 && trimmed[4] == '-' && trimmed[7] == '-') return std::string(trimmed);
    const auto parts = split(trimmed, '.');
    if (parts.size() != 3) return std::nullopt;
    // The usual Czech form has a blank after each point.
    const auto day = parse_part<std::uint32_t>(trim_view(parts[0]));
    const auto month = parse_part<std::uint32_t>(trim_view(parts[1]));
    const auto year = parse_part<std::int32_t>(trim_view(parts[2]));
    if (!day || !month || !year) return std::nullopt;
    // The lower bound also turns away two-digit years.
    if (*year < 1900 || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    return fmt::format("{:04}-{:02}-{:02}", *year, *month, *day);
}

std::optional<std::string> parse_time_text(std::string_view text) {
    const std::string_view trimmed = trim_view(text);
    if (trimmed.empty()) return std::nullopt;
    const auto parts = split(trimmed, ':');
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    // Missing or unreadable parts become 0 and large ones are capped: "25:70" gives 23:59:00.
    const auto read = [&](std::size_t i, std::uint32_t cap) -> std::uint32_t {
        if (i >= parts.size()) return 0;
        const auto value = parse_part<std::uint32_t>(parts[i]);
        return value ? std::min(*value, cap) : 0;
    };
    return fmt::format("{:02}:{:02}:{:02}", read(0, 23), read(1, 59), read(2, 59));
}

std::string format_decimal_trimmed(double number) {
    std::string text = fmt::format("{:.4f}", number);
    while (text.ends_with('0')) text.pop_back();
    // After the zeros are cut, 1.125 keeps its three decimals, while 1.5 has fewer than two and is
    // formatted again as 1.50.
    const auto point = text.find('.');
    if (point != std::string::npos && text.size() - point - 1 >= 2) return text;
    return fmt::format("{:.2f}", number);
}

}  // namespace talvoran::billing
