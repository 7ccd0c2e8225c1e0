#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talvoran::reports {

/// A day typed into a report filter as "YYYY-MM-DD", or nothing. Never fails: a report opens its period instead.
std::optional<std::string> parse_report_day(std::string_view text);

/// The report's day, or `fallback` when the text gives none.
std::string report_day_or(const std::optional<std::string>& text, std::string_view fallback);

}  // namespace talvoran::reports
