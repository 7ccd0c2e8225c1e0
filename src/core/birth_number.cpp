#include "core/birth_number.h"

#include <fmt/core.h>

#include <algorithm>

#include "core/text.h"

namespace talvoran {

std::string format_birth_number(std::string_view text) {
    text = trim_view(text);
    const auto slash = text.find('/');
    const bool has_slash = slash != std::string_view::npos;
    const auto date = has_slash ? trim_view(text.substr(0, slash)) : text.substr(0, 6);
    const auto serial = has_slash ? trim_view(text.substr(slash + 1)) : text.substr(date.size());
    if (date.size() == 6 && is_all_digits(date) && (serial.size() == 3 || serial.size() == 4) &&
        is_all_digits(serial)) {
        return fmt::format("{}/{}", date, serial);
    }
    return truncate_chars(text, 20);
}

BirthNumberFacts parse_birth_number(std::string_view text, int current_year) {
    const std::string digits = keep_ascii_digits(text);
    if (digits.size() < 6) return {};
    const auto pair_at = [&](std::size_t at) { return (digits[at] - '0') * 10 + (digits[at + 1] - '0'); };
    const int year = pair_at(0);
    const int month_digits = pair_at(2);
    const int day_digits = pair_at(4);

    // Women have 50 added to the month, a day that ran out of serial numbers a further 20, foreigners 50 to the day.
    int month = 0;
    for (const int offset : {0, 20, 50, 70}) {
        if (month_digits > offset && month_digits <= offset + 12) month = month_digits - offset;
    }
    const int day = day_digits > 50 ? day_digits - 50 : day_digits;
    const int century = digits.size() == 9 || year > current_year % 100 ? 1900 : 2000;
    return {month == 0 || day > 31 ? std::nullopt : Date::from_ymd(century + year, month, day),
            month_digits > 50 ? "Ž" : "M"};
}

bool is_placeholder_birth_number(std::string_view text) {
    if (is_blank(text)) return true;
    const std::string digits = keep_ascii_digits(text);
    const std::string serial = digits.substr(std::min<std::size_t>(digits.size(), 6));
    return serial == "000" || serial == "999" || serial == "0000" || serial == "9999";
}

}  // namespace talvoran
