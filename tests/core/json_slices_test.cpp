/*
 * Checks functions that cut JSON text into pieces without changing it: runs of array elements, the
 * length of a leading bracketed value, and an object split in two by its keys. The results are
 * parsed again with nlohmann::json and compared with the source, so a cut in the wrong place shows
 * as a parse error or a difference. Text of the wrong shape gives an empty result instead of an
 * exception.
 */
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <string>

#include "core/json_slices.h"

namespace talvoran {
namespace {

using nlohmann::json;

/// The runs put back together as one array, each checked to be an array of its own.
json joined(const std::vector<std::string_view>& runs) {
    json all = json::array();
    for (const auto run : runs) {
        // A run is elements with commas between them but without outer brackets, so they are added
        // here. A run cut inside an element would make parse throw.
        const json part = json::parse("[" + std::string(run) + "]");
        for (const auto& element : part) all.push_back(element);
    }
    return all;
}

TEST(JsonArrayRuns, CutOnlyBetweenWholeElements) {
    // Commas, brackets, braces and escaped quotes inside texts and nested values must not cut.
    json rows = json::array();
    // Varying n mixes names and notes, so that cuts fall near many combinations of quotes,
    // backslashes and brackets.
    for (int n = 0; n < 500; ++n) {
        rows.push_back({{"id", n},
                        {"name", n % 3 ? "Nováková, Jana [\"Ája\"] {}" : "\\\"],["},
                        {"counts", {n, json::array(), json::object()}},
                        {"note", n % 7 ? json(nullptr) : json("a\\\\")}});
    }
    const std::string text = rows.dump();
    for (const std::size_t bytes : {1UL, 64UL, 1000UL, 20'000UL}) {
        const auto runs = json_array_runs(text, bytes);
        ASSERT_FALSE(runs.empty()) << bytes;
        EXPECT_EQ(joined(runs), rows) << bytes;
        // A run closes once it has reached the wanted size; the last one may be shorter because
        // the elements ran out.
        for (std::size_t n = 0; n + 1 < runs.size(); ++n) EXPECT_GE(runs[n].size(), bytes);
    }
    // A limit of one byte is met by each single element, while a limit as long as the whole text
    // is never reached before the end, which leaves one run.
    EXPECT_EQ(json_array_runs(text, 1).size(), rows.size());
    EXPECT_EQ(json_array_runs(text, text.size()).size(), 1U);
}

TEST(JsonArrayRuns, GiveNothingForWhatIsNotOneArray) {
    for (const std::string_view text :
         {"", "[]", "[ ]", "{\"a\":[1,2]}", "\"[1,2]\"", "[1,2", "[1,2]x", "[1,2]]", "[\"]"})
        EXPECT_THAT(json_array_runs(text, 1), testing::IsEmpty()) << text;
    // Whitespace after the closing bracket is allowed, though other trailing text is refused
    // above.
    EXPECT_THAT(json_array_runs("[1,2] \n", 1), testing::ElementsAre("1", "2"));
}

TEST(JsonBracketedLength, EndsAtItsOwnClosingBracket) {
    // A rows form's keys with a shared value whose text holds brackets and an escaped quote.
    const std::string_view keys = R"([{"note":"a] \"}[\\"},"id"],[1],[2])";
    // Brackets inside the string must not count, and the escaped backslash before the last quote
    // must not hide that the string ends there. The length stops before ",[1],[2]".
    EXPECT_EQ(keys.substr(0, json_bracketed_length(keys)), R"([{"note":"a] \"}[\\"},"id"])");
    EXPECT_EQ(json_bracketed_length("{}"), 2U);
    // Zero means the text does not begin with a bracket or brace, or never closes it.
    for (const std::string_view text : {"", "\"[1]\"", "1", "[1,[2]", "{\"a\":\"}\""})
        EXPECT_EQ(json_bracketed_length(text), 0U) << text;
}

TEST(JsonMembersApart, PartsAnObjectByItsKeysAndLosesNothing) {
    // Values of every kind, with brackets, commas and escaped quotes inside texts, and a key that only begins alike.
    const json card = {{"anamnesis", {{"id", 7}, {"note", "a}, \"b\": [1"}}},
                       {"visits", {{"#rows", {{"id", "date"}, {1, "1.2.2026"}}}}},
                       {"prescriptions", {{"#rows", {{"id", {{"note", "],{\\"}}}, {1}, {2}}}}},
                       {"prescriptionsCount", 2},
                       {"done", true},
                       {"gone", nullptr},
                       {"price", -1.5e3}};
    // An indent of -1 writes compact text and 1 spreads it over lines, so whitespace between keys
    // and values is covered too.
    for (const int indent : {-1, 1}) {
        const std::string text = card.dump(indent);
        const auto apart = json_members_apart(text, {"prescriptions", "done"});
        ASSERT_TRUE(apart.has_value()) << text;
        const json named = json::parse(apart->named), others = json::parse(apart->others);
        EXPECT_EQ(named, json({{"prescriptions", card["prescriptions"]}, {"done", true}}));
        // Merging the two parts must restore the card, which shows that no member was lost or
        // altered.
        json whole = others;
        whole.update(named);
        EXPECT_EQ(whole, card);
        EXPECT_FALSE(others.contains("prescriptions"));
        EXPECT_TRUE(others.contains("prescriptionsCount"));
    }
    // Without a matching key the named part is still a valid empty object, and the other part is
    // the source without its outer spaces.
    const auto none = json_members_apart(R"( {"a":1} )", {"b"});
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->named, "{}");
    EXPECT_EQ(none->others, R"({"a":1})");
}

TEST(JsonMembersApart, GivesNothingForWhatIsNotOneObject) {
    for (const std::string_view text : {"", "[1]", "\"{}\"", "{", "{\"a\":1", "{\"a\":}", "{\"a\" 1}", "{a:1}",
                                        "{\"a\":1}x", "{\"a\":1,}", "{\"a\":\"}"})
        EXPECT_FALSE(json_members_apart(text, {"a"}).has_value()) << text;
    // An empty object is a success with nothing in it, distinct from the refusals above.
    EXPECT_TRUE(json_members_apart("{}", {"a"}).has_value());
}

}  // namespace
}  // namespace talvoran
