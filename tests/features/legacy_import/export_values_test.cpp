/*
 * Pins down how the raw texts of an export become database values: each converter takes a text and
 * returns the normalized form, or nothing or a given fallback when the text cannot be read. Most
 * checks are tables of input and expected output. LegacyIds and DiagnosisHarvest are different, as
 * they remember earlier calls, so the order of the calls in their tests is part of what is
 * checked.
 */
#include <gmock/gmock.h>

#include "features/legacy_import/values.h"

namespace talvoran::legacy_import {
namespace {

using testing::ElementsAre;
using testing::Pair;

TEST(ExportValues, TextsAreTrimmedCutAndInvalidMarksAreNull) {
    EXPECT_EQ(text_value("  Novák \r\n"), "Novák");
    EXPECT_EQ(text_value("?"), std::nullopt);
    // The control character and the blanks go before the comparison, so this too is just "?".
    EXPECT_EQ(text_value(" \x01? "), std::nullopt);
    EXPECT_EQ(text_value(""), std::nullopt);
    EXPECT_EQ(text_value("a\r\nb\rc\td\x02"), "a\nb\nc\td");
    // The limit counts characters, not bytes: "Žluť" takes six bytes in UTF-8.
    EXPECT_EQ(text_value("Žluťoučký", 4), "Žluť");
    // A character beyond the basic plane counts twice and is never split.
    EXPECT_EQ(text_value("ab\U0001F600c", 3), "ab");
    EXPECT_EQ(text_or("?", "O'Brien"), "O'Brien");
}

TEST(ExportValues, NumbersRoundInDecimalWithHalvesToEven) {
    // Numbers keep four places and integers none. 0.123450 is an exact half and goes to the even
    // 0.1234, while 0.123451 is past the half and gives 0.1235. The range differs as well:
    // 1000000000 is refused as a number yet passes as an integer, and 3000000000 fails as both.
    const struct {
        std::string_view text;
        std::optional<std::string> number;
        std::optional<std::string> integer;
    } cases[] = {
        {"1,5", "1.5", "2"},
        {"2,5", "2.5", "2"},
        {"3,5", "3.5", "4"},
        {"1 234,50", "1234.50", "1234"},
        {",25", "0.25", "0"},
        {"-,5", "-0.5", "0"},
        {"0.123450", "0.1234", "0"},
        {"0.123451", "0.1235", "0"},
        {"(12)", "-12", "-12"},
        {"1e3", "1000", "1000"},
        {"abc", std::nullopt, std::nullopt},
        {"1.2.3", std::nullopt, std::nullopt},
        {"1000000000", std::nullopt, "1000000000"},
        {"3000000000", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& [text, number, integer] : cases) {
        EXPECT_EQ(number_value(text), number) << text;
        EXPECT_EQ(integer_value(text), integer) << text;
    }
    EXPECT_EQ(number_value("x", "0"), "0");
    EXPECT_EQ(number_value("1.005", std::nullopt, "0", 2), "1.00");
}

TEST(ExportValues, FlagsKnowTheCzechWords) {
    for (const std::string_view yes : {"ano", " A ", "1", "TRUE", "x", "u"}) EXPECT_TRUE(flag_value(yes)) << yes;
    // The fallback here is true, so a false result can come only from the word itself.
    for (const std::string_view no : {"ne", "N", "0", "false"}) EXPECT_FALSE(flag_value(no, true)) << no;
    EXPECT_TRUE(flag_value("možná", true));
    EXPECT_FALSE(flag_value(""));
}

TEST(ExportValues, DatesAndTimes) {
    const struct {
        std::string_view text;
        std::optional<std::string> date;
    } dates[] = {
        {"5.3.2019", "2019-03-05"},  {"2019-03-05", "2019-03-05"},
        {"5/3/2019", "2019-03-05"},  {" 5. 3. 2019 ", "2019-03-05"},
        {"29.2.2020", "2020-02-29"}, {"05032019", std::nullopt},
        {"5.3.19", std::nullopt},    {"1.1.1900", std::nullopt},
        {"1.1.2101", std::nullopt},  {"31.2.2019", std::nullopt},
        {"29.2.2019", std::nullopt}, {"1.13.2019", std::nullopt},
        {"?", std::nullopt},
    };
    for (const auto& [text, date] : dates) EXPECT_EQ(parse_date(text), date) << text;
    EXPECT_EQ(date_value("x", "1970-01-01"), "1970-01-01");

    EXPECT_EQ(time_value("8:05"), "08:05:00");
    EXPECT_EQ(time_value("8:05:07"), "08:05:07");
    // Unreadable seconds cost only themselves, whereas an hour out of range voids the whole time.
    EXPECT_EQ(time_value("8:05:xx"), "08:05:00");
    EXPECT_EQ(time_value("25:00"), std::nullopt);
    EXPECT_EQ(time_value("8"), std::nullopt);
    EXPECT_EQ(date_time_value("5.3.2019 8:05"), "2019-03-05 08:05:00");
    // The date decides: with a readable date a bad or absent time becomes midnight, but without a
    // date there is no value.
    EXPECT_EQ(date_time_value("5.3.2019 ráno"), "2019-03-05 00:00:00");
    EXPECT_EQ(date_time_value("5.3.2019"), "2019-03-05 00:00:00");
    EXPECT_EQ(date_time_value("ráno"), std::nullopt);
}

TEST(ExportValues, LegacyIdsStayUniquePerTable) {
    LegacyIds ids;
    EXPECT_EQ(ids.unique("pacienti", " abc "), "abc");
    // Ids that differ only in letter case collide, yet each keeps its own spelling before the
    // suffix.
    EXPECT_EQ(ids.unique("pacienti", "ABC"), "ABC#2");
    EXPECT_EQ(ids.unique("pacienti", "abc"), "abc#3");
    EXPECT_EQ(ids.unique("navstevy", "abc"), "abc");
    EXPECT_EQ(ids.unique("pacienti", "?"), std::nullopt);
    const std::string long_id(70, 'x');
    EXPECT_EQ(ids.unique("texty", long_id), std::string(64, 'x'));
    // The suffix has to fit within the 64 characters, so the id is cut to 62 to make room for
    // "#2".
    EXPECT_EQ(ids.unique("texty", long_id), std::string(62, 'x') + "#2");
}

TEST(ExportValues, HarvestKeepsFirstOrderAndTheLastName) {
    DiagnosisHarvest harvest;
    harvest.add(" j06.9 ");
    harvest.add("I10", "Hypertenze");
    // The code was met first as " j06.9 ", so it keeps the first place and only gains a name. The
    // nameless add after it does not take that name away.
    harvest.add("J06.9", "Akutní infekce");
    harvest.add("J06.9");
    harvest.add("?");
    harvest.add("ABCDEFGHIJK", "příliš dlouhý");
    EXPECT_THAT(harvest.entries(), ElementsAre(Pair("J06.9", "Akutní infekce"), Pair("I10", "Hypertenze")));
}

}  // namespace
}  // namespace talvoran::legacy_import
