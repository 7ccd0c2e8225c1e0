/*
 * Checks dates, times of day and birth numbers as people type them, and the stored and displayed
 * forms made from them. The readers differ in strictness on purpose of their results: some check
 * only the shape or the range of each part, others demand a real calendar day. Most answer
 * unreadable input with an empty optional, while parse_date_ymd_or_dmy fails with a sentence for
 * the user. Birth number cases pass the current year in, so their centuries do not shift with the
 * clock.
 */
#include <gmock/gmock.h>

#include <ctime>

#include "core/birth_number.h"
#include "core/dates.h"
#include "core/failure.h"
#include "support/sandbox.h"

namespace talvoran {
namespace {

using testing::Optional;

// Dotted dates are checked part by part, not against the calendar, so 31 February passes. Dashed
// text needs just a dash as its fifth character and is cut to ten bytes, hence "abcd-efghi"; a cut
// that would split a character gives nothing.
TEST(Dates, NormalizesTypedDatesToIso) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"1.2.2024", "2024-02-01"},         {" 01.02.2024 ", "2024-02-01"},
        {"+1.+2.2024", "2024-02-01"},       {"31.02.2024", "2024-02-31"},  // the database refuses it
        {"2024-02-01T10:00", "2024-02-01"}, {"abcd-efghij", "abcd-efghi"},
        {"ábcd-efghij", "ábcd-efgh"},  // the fifth character is the dash
        {"01.02.1899", std::nullopt},       {"1.2", std::nullopt},
        {"1. 2. 2024", std::nullopt},       {"0.2.2024", std::nullopt},
        {"1.13.2024", std::nullopt},        {"32.1.2024", std::nullopt},
        {"-1.2.2024", std::nullopt},        {"1.2.99999999999", std::nullopt},
        {"2024/02/01", std::nullopt},       {"2024-02-01.", std::nullopt},
        {"2024-02-1", std::nullopt},        {"   ", std::nullopt},
        {"žžžž-ž", std::nullopt},  // its tenth byte ends inside a character
    };
    for (const auto& [typed, iso] : cases) EXPECT_EQ(normalize_date_iso(typed), iso) << "typed '" << typed << "'";
}

TEST(Dates, WritesIsoDatesTheCzechWay) {
    EXPECT_EQ(iso_date_to_czech("2024-02-01"), "01.02.2024");
    // The parts are reordered as they stand, without adding zeros. Text that does not split into
    // three parts at its dashes comes back untouched, spaces included.
    EXPECT_EQ(iso_date_to_czech("2024-1-5"), "5.1.2024");
    for (const char* unchanged : {"01.02.2024", "2024-02", "", " 2024-02-01-x"}) {
        EXPECT_EQ(iso_date_to_czech(unchanged), unchanged);
    }
}

TEST(Dates, ReadsPeriodBoundsOrSaysHowToWriteThem) {
    for (const char* typed : {"2024-02-01", "1.2.2024", " 01.02.2024 ", "2024-2-1"}) {
        EXPECT_EQ(parse_date_ymd_or_dmy(typed), (Date{2024, 2, 1})) << typed;
    }
    // Here 30 February is refused, unlike in normalize_date_iso. The sentence quotes the input
    // untrimmed, so the leading space of " 2024-13-01" shows in it.
    for (const char* wrong : {"30.02.2024", " 2024-13-01", "", "1.2.x"}) {
        EXPECT_EQ(failure_of([&] { parse_date_ymd_or_dmy(wrong); }),
                  fmt::format("Neplatné datum '{}'. Zadejte DD.MM.RRRR.", wrong));
    }
}

TEST(Dates, ReadsTimesOfDay) {
    EXPECT_THAT(normalize_time_to_hms(" 8 : 5 "), Optional(std::string("08:05:00")));
    // Seconds are dropped, not rounded or refused.
    EXPECT_THAT(normalize_time_to_hms("10:30:45"), Optional(std::string("10:30:00")));
    for (const char* wrong : {"24:00", "10", "", "10:60", "-1:00", "a:b"}) {
        EXPECT_EQ(normalize_time_to_hms(wrong), std::nullopt) << wrong;
    }

    using Pair = std::optional<std::pair<std::string, std::string>>;
    // Flattens the parsed time into a pair so that both of its forms are compared at once.
    const auto pair = [](std::string_view text) -> Pair {
        const auto time = parse_time_hms(text);
        if (!time) return std::nullopt;
        return std::pair(time->full, time->short_form);
    };
    EXPECT_EQ(pair("8:5"), Pair({"08:05:00", "08:05"}));
    // Unreadable seconds count as zero, but a number out of range such as 75 refuses the whole
    // time. Spaces are accepted around the text, not beside the colon.
    EXPECT_EQ(pair("08:05:x"), Pair({"08:05:00", "08:05"}));
    EXPECT_EQ(pair(" 23:59:59 "), Pair({"23:59:59", "23:59"}));
    for (const char* wrong : {" 8: 5", "10:30:75", "24:00", "10", "", "8 :5"}) EXPECT_EQ(pair(wrong), std::nullopt);

    EXPECT_THAT(time_with_seconds(" 08:30 "), Optional(std::string("08:30:00")));
    // Seconds are added to trimmed text of the shape "08:30"; "8:30" is one character short and
    // "12345" has no colon, so both pass through unchanged.
    EXPECT_THAT(time_with_seconds("8:30"), Optional(std::string("8:30")));
    EXPECT_THAT(time_with_seconds("08:30:00"), Optional(std::string("08:30:00")));
    EXPECT_THAT(time_with_seconds("12345"), Optional(std::string("12345")));
    EXPECT_EQ(time_with_seconds("  "), std::nullopt);
}

TEST(Dates, CountsCalendarDays) {
    EXPECT_EQ((Date{2024, 2, 28}).plus_days(1), (Date{2024, 2, 29}));
    // 31 days reach 31 January and the other 29 reach 29 February, so both the year's end and the
    // leap day are crossed.
    EXPECT_EQ((Date{2023, 12, 31}).plus_days(60), (Date{2024, 2, 29}));
    EXPECT_EQ((Date{2024, 3, 1}).plus_days(-1), (Date{2024, 2, 29}));
    EXPECT_EQ((Date{2025, 1, 1}).days_since(Date{2024, 1, 1}), 366);
    EXPECT_EQ(Date::from_ymd(2023, 2, 29), std::nullopt);
    EXPECT_EQ(Date::parse_czech("29.02.2024"), (Date{2024, 2, 29}));
    EXPECT_EQ(Date::parse_iso("2024-02-30"), std::nullopt);
}

// The offset must come from the zone's rules for the stored date, not from today's offset; Prague
// has +01:00 in January and +02:00 in July.
TEST(Dates, LocalTimeKnowsTheOffsetOfItsOwnDay) {
    {
        test::Sandbox sandbox;
        sandbox.set_variable("TZ", "Europe/Prague");
        // The C library keeps the zone it has read, so it must be told to read TZ again after the
        // change.
        tzset();
        const LocalTime winter{{2024, 1, 15}, 10, 5, 9};
        const LocalTime summer{{2024, 7, 15}, 23, 59, 0};
        EXPECT_EQ(winter.utc_offset(), "+01:00");
        EXPECT_EQ(summer.utc_offset(), "+02:00");
        EXPECT_EQ(winter.sql(), "2024-01-15 10:05:09");
        EXPECT_EQ(summer.czech(), "15.07.2024 23:59:00");
        EXPECT_EQ(winter.format("%d.%m.%Y"), "15.01.2024");
    }
    // Runs after the sandbox's scope has ended, so that later tests do not keep the Prague zone
    // read inside it.
    tzset();
}

// Ten bare digits get a slash after the sixth, and spaces around a slash go. Eleven digits or
// other separators stay as typed, and the result is cut to 20 characters.
TEST(BirthNumbers, FormatsTheStoredForm) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"7851011234", "785101/1234"},
        {"785101 / 123", "785101/123"},
        {"785101-1234", "785101-1234"},
        {"78510", "78510"},
        {" 785101/12345", "785101/12345"},
        {"AB12345", "AB12345"},
        {" ", ""},
        {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst"},
        {"78510112345", "78510112345"},
        {"785101/12/34", "785101/12/34"},
    };
    for (const auto& [typed, stored] : cases) EXPECT_EQ(format_birth_number(typed), stored) << typed;
}

// A month above 50 means "Ž". Months may carry 20, 50 or 70 extra and days 50 extra: 788212 has
// month 82 - 70 = 12, and 780181 has day 81 - 50 = 31. With ten digits, years up to 26 fall in the
// 2000s and later ones in the 1900s. The sex is told even when the date is impossible, and
// characters other than digits are skipped, so six digits among letters are enough.
TEST(BirthNumbers, TellSexAndBirthDate) {
    struct Case {
        std::string_view number;
        std::optional<Date> birth_date;
        std::optional<std::string> sex;
    };
    // The current year is taken to end in 26.
    const Case cases[] = {
        {"785101/1234", Date{1978, 1, 1}, "Ž"},
        {"780121/123", Date{1978, 1, 21}, "M"},
        {"050101/1234", Date{2005, 1, 1}, "M"},
        {"050101/123", Date{1905, 1, 1}, "M"},  // nine digits are always of the last century
        {"260101/1234", Date{2026, 1, 1}, "M"},
        {"270101/1234", Date{1927, 1, 1}, "M"},
        {"787101/1234", Date{1978, 1, 1}, "Ž"},
        {"788212/1234", Date{1978, 12, 12}, "Ž"},
        {"782201/1234", Date{1978, 2, 1}, "M"},
        {"780151/1234", Date{1978, 1, 1}, "M"},
        {"780181/1234", Date{1978, 1, 31}, "M"},
        {"781301/1234", std::nullopt, "M"},
        {"784101/1234", std::nullopt, "M"},
        {"785001/1234", std::nullopt, "M"},
        {"786301/1234", std::nullopt, "Ž"},
        {"789101/1234", std::nullopt, "Ž"},
        {"780230/1234", std::nullopt, "M"},
        {"780100/1234", std::nullopt, "M"},
        {"780132/1234", std::nullopt, "M"},
        {"780182/1234", std::nullopt, "M"},
        {"000229/1234", Date{2000, 2, 29}, "M"},
        {"x78a51b01", Date{1978, 1, 1}, "Ž"},
        {"78510", std::nullopt, std::nullopt},
    };
    for (const auto& [number, birth_date, sex] : cases) {
        const auto facts = parse_birth_number(number, 2026);
        EXPECT_EQ(facts.birth_date, birth_date) << number;
        EXPECT_EQ(facts.sex, sex) << number;
    }
    EXPECT_EQ(parse_birth_number("785101/1234", 2026).birth_date->iso(), "1978-01-01");
    EXPECT_EQ(parse_birth_number("785101/1234", 2026).birth_date->czech(), "01.01.1978");
}

// A number is a placeholder when it is empty or when the digits after the sixth are all zeros or
// all nines. That ending must have three or four digits, so "78510100" with two and "785101/00000"
// with five count as real.
TEST(BirthNumbers, RecognisePlaceholders) {
    for (const char* placeholder : {"", "  ", "000000/000", "785101/0000", "785101/9999", "785101999", " 7851010000"}) {
        EXPECT_TRUE(is_placeholder_birth_number(placeholder)) << placeholder;
    }
    for (const char* real : {"785101/1234", "78510100", "785101/1000", "abc", "785101/00000", "785101/990"}) {
        EXPECT_FALSE(is_placeholder_birth_number(real)) << real;
    }
}

}  // namespace
}  // namespace talvoran
