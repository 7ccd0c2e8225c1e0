#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvoran {

struct Date {
    int year = 1970;
    int month = 1;
    int day = 1;

    /// Nothing for a day that the calendar lacks.
    static std::optional<Date> from_ymd(int year, int month, int day);
    /// "2024-02-01"; one-digit months and days are read too.
    static std::optional<Date> parse_iso(std::string_view text);
    /// "1.2.2024"
    static std::optional<Date> parse_czech(std::string_view text);

    std::string iso() const;
    std::string czech() const;
    Date plus_days(int days) const;
    int days_since(const Date& earlier) const;

    friend auto operator<=>(const Date&, const Date&) = default;
};

/// A moment as the practice's wall clock shows it. The database's own clock runs in UTC.
struct LocalTime {
    Date date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    /// By a `strftime` pattern of numeric fields.
    std::string format(const char* pattern) const;
    std::string sql() const { return format("%Y-%m-%d %H:%M:%S"); }
    std::string czech() const { return format("%d.%m.%Y %H:%M:%S"); }
    /// "+01:00": the offset in force at this moment, not today's.
    std::string utc_offset() const;
};

LocalTime local_now();
Date local_today();
std::int64_t unix_time_ms();

/// A typed date in either form as "YYYY-MM-DD". Whether the month has that day is left to the database.
std::optional<std::string> normalize_date_iso(std::string_view text);
std::string iso_date_to_czech(std::string_view text);
/// Fails with a text that tells the user how to write a date.
Date parse_date_ymd_or_dmy(std::string_view text);

struct TimeTexts {
    std::string full;        // "08:05:00"
    std::string short_form;  // "08:05"
};

/// Hours and minutes only; the seconds become 00.
std::optional<std::string> normalize_time_to_hms(std::string_view text);
std::optional<TimeTexts> parse_time_hms(std::string_view text);
std::optional<std::string> time_with_seconds(std::string_view text);

}  // namespace talvoran
