/*
 * Reads the day typed into a report filter and brings it to one text form, falling back to the
 * caller's text when it cannot be read.
 */
#include "features/reports/report_days.h"

#include <fmt/format.h>

#include <cstdint>

#include "core/numbers.h"
#include "core/text.h"

namespace talvoran::reports {
std::optional<std::string> parse_report_day(std::string_view text) {
    text = trim_view(text);
    if (text.empty()) return std::nullopt;
    // Already a day as the database writes it.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') return std::string(text);
    // The Czech order of day, month, year: "5.3.2024" becomes "2024-03-05", the zeros being added
    // by the format below.
    const auto parts = split(text, '.');
    if (parts.size() != 3) return std::nullopt;
    const auto day = parse_integer<std::uint32_t>(parts[0]);
    const auto month = parse_integer<std::uint32_t>(parts[1]);
    const auto year = parse_integer<std::int32_t>(parts[2]);
    // The parsed numbers are optional, so their presence is tested before their ranges. Years
    // before 1900 give nothing.
    if (!day || !month || !year || *day < 1 || *day > 31 || *month < 1 || *month > 12 || *year < 1900) {
        return std::nullopt;
    }
    return fmt::format("{:04}-{:02}-{:02}", *year, *month, *day);
}

std::string report_day_or(const std::optional<std::string>& text, std::string_view fallback) {
    // A missing text and an unreadable one both end at the fallback.
    if (text) {
        if (auto day = parse_report_day(*text)) return std::move(*day);
    }
    return std::string(fallback);
}

}  // namespace talvoran::reports
