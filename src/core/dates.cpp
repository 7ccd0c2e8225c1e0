#include "core/dates.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "core/failure.h"
#include "core/numbers.h"
#include "core/text.h"

namespace talvoran {
namespace {

namespace chrono = std::chrono;

chrono::year_month_day civil(const Date& date) {
    return chrono::year(date.year) / date.month / date.day;
}

std::optional<std::array<int, 3>> three_numbers(std::string_view text, char separator) {
    const auto parts = split(text, separator);
    if (parts.size() != 3) return std::nullopt;
    std::array<int, 3> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const auto number = parse_integer<int>(parts[i]);
        if (!number) return std::nullopt;
        numbers[i] = *number;
    }
    return numbers;
}

std::tm broken_down(const LocalTime& time) {
    return {.tm_sec = time.second,
            .tm_min = time.minute,
            .tm_hour = time.hour,
            .tm_mday = time.date.day,
            .tm_mon = time.date.month - 1,
            .tm_year = time.date.year - 1900,
            .tm_isdst = -1};
}

std::optional<TimeTexts> time_texts(std::string_view hour_text, std::string_view minute_text, unsigned second) {
    const auto hour = parse_integer<unsigned>(hour_text);
    const auto minute = parse_integer<unsigned>(minute_text);
    if (!hour || !minute || *hour >= 24 || *minute >= 60 || second >= 60) return std::nullopt;
    return TimeTexts{fmt::format("{:02}:{:02}:{:02}", *hour, *minute, second),
                     fmt::format("{:02}:{:02}", *hour, *minute)};
}

}  // namespace

std::optional<Date> Date::from_ymd(int year, int month, int day) {
    const Date date{year, month, day};
    const bool in_range = year >= 0 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
    if (!in_range || !civil(date).ok()) return std::nullopt;
    return date;
}

std::optional<Date> Date::parse_iso(std::string_view text) {
    const auto numbers = three_numbers(text, '-');
    return numbers ? from_ymd((*numbers)[0], (*numbers)[1], (*numbers)[2]) : std::nullopt;
}

std::optional<Date> Date::parse_czech(std::string_view text) {
    const auto numbers = three_numbers(text, '.');
    return numbers ? from_ymd((*numbers)[2], (*numbers)[1], (*numbers)[0]) : std::nullopt;
}

std::string Date::iso() const {
    return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

std::string Date::czech() const {
    return fmt::format("{:02}.{:02}.{:04}", day, month, year);
}

Date Date::plus_days(int days) const {
    const chrono::year_month_day later = chrono::sys_days(civil(*this)) + chrono::days(days);
    return {int(later.year()), static_cast<int>(unsigned(later.month())), static_cast<int>(unsigned(later.day()))};
}

int Date::days_since(const Date& earlier) const {
    return static_cast<int>((chrono::sys_days(civil(*this)) - chrono::sys_days(civil(earlier))).count());
}

std::string LocalTime::format(const char* pattern) const {
    const std::tm parts = broken_down(*this);
    char text[128];
    return {text, std::strftime(text, sizeof text, pattern, &parts)};
}

std::string LocalTime::utc_offset() const {
    std::tm parts = broken_down(*this);
    std::mktime(&parts);
    const long minutes = std::labs(parts.tm_gmtoff) / 60;
    return fmt::format("{}{:02}:{:02}", parts.tm_gmtoff < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

std::int64_t unix_time_ms() {
    return chrono::duration_cast<chrono::milliseconds>(chrono::system_clock::now().time_since_epoch()).count();
}

LocalTime local_now() {
    const std::int64_t milliseconds = unix_time_ms();
    const std::time_t seconds = milliseconds / 1000;
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return {{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday},
            parts.tm_hour,
            parts.tm_min,
            parts.tm_sec,
            static_cast<int>(milliseconds % 1000)};
}

Date local_today() {
    return local_now().date;
}

std::optional<std::string> normalize_date_iso(std::string_view text) {
    text = trim_view(text);
    if (contains(text, ".")) {
        const auto parts = split(text, '.');
        if (parts.size() != 3) return std::nullopt;
        const auto day = parse_integer<std::uint32_t>(parts[0]);
        const auto month = parse_integer<std::uint32_t>(parts[1]);
        const auto year = parse_integer<std::uint32_t>(parts[2]);
        if (!day || !month || !year || *year < 1900 || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
            return std::nullopt;
        }
        return fmt::format("{:04}-{:02}-{:02}", *year, *month, *day);
    }
    if (text.size() < 10) return std::nullopt;
    std::string_view rest = text;
    for (int i = 0; i < 4; ++i) take_char(rest);
    if (!rest.starts_with('-') || !is_valid_utf8(text.substr(0, 10))) return std::nullopt;
    return std::string(text.substr(0, 10));
}

std::string iso_date_to_czech(std::string_view text) {
    const auto parts = split(text, '-');
    return parts.size() == 3 ? fmt::format("{}.{}.{}", parts[2], parts[1], parts[0]) : std::string(text);
}

Date parse_date_ymd_or_dmy(std::string_view text) {
    if (const auto date = Date::parse_iso(trim_view(text))) return *date;
    if (const auto date = Date::parse_czech(trim_view(text))) return *date;
    fail("Neplatné datum '{}'. Zadejte DD.MM.RRRR.", text);
}

std::optional<std::string> normalize_time_to_hms(std::string_view text) {
    const auto parts = split(text, ':');
    const auto time = parts.size() < 2 ? std::nullopt : time_texts(trim_view(parts[0]), trim_view(parts[1]), 0);
    return time ? std::optional(time->full) : std::nullopt;
}

std::optional<TimeTexts> parse_time_hms(std::string_view text) {
    const auto parts = split(trim_view(text), ':');
    if (parts.size() < 2) return std::nullopt;
    return time_texts(parts[0], parts[1], parts.size() > 2 ? parse_integer<unsigned>(parts[2]).value_or(0) : 0);
}

std::optional<std::string> time_with_seconds(std::string_view text) {
    auto time = trim_non_empty(text);
    if (time && time->size() == 5 && contains(*time, ":")) *time += ":00";
    return time;
}

}  // namespace talvoran
