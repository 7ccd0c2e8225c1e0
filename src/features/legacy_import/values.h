#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The export's field texts as the values that the practice's columns take. A value that cannot be read becomes NULL
// or the column's default; it never stops the import. An empty optional is NULL.
namespace talvoran::legacy_import {

using Value = std::optional<std::string>;

/// Trimmed text without control characters other than tab and line ends, which become LF. "?" marks an invalid
/// value in the export and is NULL, as is nothing. `limit` counts UTF-16 units, as the older program did, and cuts at
/// a whole character; 0 means no limit.
Value text_value(std::string_view text, std::size_t limit = 0);
/// As `text_value`, but the fallback, uncut, instead of NULL.
std::string text_or(std::string_view text, std::string_view fallback = "", std::size_t limit = 0);

/// A decimal with "," or "." for its point and blanks anywhere, rounded to `max_decimals` places with halves to the
/// even neighbour; it keeps its own scale. Beyond `max_abs` (when above 0), or unreadable, it is the fallback.
Value number_value(std::string_view text, Value fallback = std::nullopt, std::string_view max_abs = "999999999.99",
                   int max_decimals = 4);
/// A whole number, rounded with halves to the even neighbour; beyond two thousand million it is the fallback.
Value integer_value(std::string_view text, Value fallback = std::nullopt);
/// "ano", "a", "1", "true", "x" and "u" are yes; "ne", "n", "0" and "false" no; anything else is the fallback.
bool flag_value(std::string_view text, bool fallback = false);

/// "YYYY-MM-DD" from day.month.year or year-month-day, with ".", "/", "-" or blanks between; a year of four digits,
/// 1901 to 2100. A day that its month lacks is no date.
std::optional<std::string> parse_date(std::string_view text);
Value date_value(std::string_view text, Value fallback = std::nullopt);
/// Why a text that holds something is no date, in words for the import's summary; nothing when it is one, or empty.
std::optional<std::string_view> why_not_a_date(std::string_view text);
/// Something other than nothing or the export's mark of an invalid value.
bool holds_value(std::string_view text);
/// "HH:MM:SS" from hours and minutes, and seconds when given.
Value time_value(std::string_view text);
/// "YYYY-MM-DD HH:MM:SS"; a time that cannot be read is midnight.
Value date_time_value(std::string_view text);

/// The older program's identifiers, unique per table: a second row that repeats one, in any letter case, gets "#2"
/// after it, a third "#3", all within 64 characters.
class LegacyIds {
public:
    Value unique(std::string_view table, std::string_view text);

private:
    std::map<std::string, std::set<std::string>, std::less<>> seen_;
};

/// Diagnosis codes met on the way, for the diagnosis codebook, in the order first met.
class DiagnosisHarvest {
public:
    void add(std::string_view code, std::string_view name = "");
    /// Each code with its name.
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
    std::map<std::string, std::size_t, std::less<>> positions_;
};

/// Letter case folded the Unicode way, for comparing field, file and identifier names.
std::string fold_case(std::string_view text);

}  // namespace talvoran::legacy_import
