/*
 * Checks the readers that turn typed billing text into amounts, dates and times, and the writer
 * that prints a decimal. Each test is a table of inputs with the exact result expected, and
 * streams the input so that a failing row can be told apart. The readers differ on bad input:
 * number readers fall back to zero, while the date and time readers give nothing.
 */
#include "features/billing/billing_values.h"

#include <gmock/gmock.h>

namespace talvoran::test {
namespace {

using billing::format_decimal_trimmed;
using billing::parse_date_text;
using billing::parse_decimal_amount;
using billing::parse_decimal_text;
using billing::parse_time_text;

TEST(BillingValues, DecimalTextsReadAsTypedOrZero) {
    // A text with both a dot and a comma, or with a no-break space between digits, reads as 0 as a
    // whole; no leading part such as 1.234 is kept.
    const std::pair<const char*, double> cases[] = {
        {" 1 234,5 ", 1234.5}, {"12,30", 12.3}, {"-3,5", -3.5},    {"+2", 2},  {"1e3", 1000}, {"", 0},    {"slovo", 0},
        {"1.234,50", 0},       {"1,234.50", 0}, {"1\u00a0234", 0}, {"inf", 0}, {"nan", 0},    {"+-1", 0},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_decimal_text(text), expected) << text;
}

// Amounts keep every cent that was typed, which a double would not.
TEST(BillingValues, AmountsAreExact) {
    EXPECT_EQ(parse_decimal_amount("0,1").to_string(2), "0.10");
    EXPECT_EQ(parse_decimal_amount("1 234 567 890,13").to_string(2), "1234567890.13");
    EXPECT_EQ(parse_decimal_amount("2e2").to_string(2), "200.00");
    EXPECT_EQ(parse_decimal_amount("x").to_string(2), "0.00");
}

TEST(BillingValues, DatesInEitherFormOrNothing) {
    // The day is held to 31 whatever the month, so 31.4.2024 passes as 2024-04-31, while 32.1.2024
    // gives nothing.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"2024-03-05", "2024-03-05"}, {"  2024-03-05 ", "2024-03-05"}, {"2024-3-5", std::nullopt},
        {"05.03.2024", "2024-03-05"}, {"5.3.2024", "2024-03-05"},      {"21. 12. 2026", "2026-12-21"},
        {"5.3.24", std::nullopt},     {"0.3.2024", std::nullopt},      {"5.13.2024", std::nullopt},
        {"32.1.2024", std::nullopt},  {"5.3.2024.", std::nullopt},     {"31.4.2024", "2024-04-31"},
        {"+5.3.+2024", "2024-03-05"}, {"-5.3.2024", std::nullopt},     {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_date_text(text), expected) << text;
}

TEST(BillingValues, TimesAreCappedAndPadded) {
    // Each part is capped on its own: 24:00 becomes 23:00:00 with its minutes kept, and 25:75:80
    // becomes 23:59:59. An unreadable part counts as zero once there are two or three parts.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"8:00", "08:00:00"},      {"8:00:30", "08:00:30"}, {"7:5", "07:05:00"},   {"25:75:80", "23:59:59"},
        {"x:30", "00:30:00"},      {":", "00:00:00"},       {"24:00", "23:00:00"}, {"8", std::nullopt},
        {"1:2:3:4", std::nullopt}, {"  ", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_time_text(text), expected) << text;
}

TEST(BillingValues, DecimalsAreWrittenWithTwoToFourPlaces) {
    const std::pair<double, const char*> cases[] = {
        {1.02, "1.02"}, {1.025, "1.025"}, {1.23456, "1.2346"}, {12, "12.00"},     {0.1, "0.10"},   {0, "0.00"},
        {1.5, "1.50"},  {-0.5, "-0.50"},  {3.14159, "3.1416"}, {2.00005, "2.00"}, {100, "100.00"},
    };
    for (const auto& [number, expected] : cases) EXPECT_EQ(format_decimal_trimmed(number), expected) << number;
}

}  // namespace
}  // namespace talvoran::test
