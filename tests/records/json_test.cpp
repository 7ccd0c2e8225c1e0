#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <string_view>

#include "records/json.h"

namespace talvoran::test {
namespace {

TEST(JsonValueTextTest, GivesTheTextOfAnOutsideValue) {
    const Json document =
        parse_json(R"({"quoted": " [\"A\"] ", "unknown": "?", "blank": "  ", "list": ["a", " ", " b", 1],
        "none": [], "number": 12, "flag": true, "object": {"k": 1}, "null": null})");
    const struct {
        std::string_view key;
        std::optional<std::string> text;
    } cases[] = {{"quoted", "A"},        {"unknown", std::nullopt}, {"blank", std::nullopt}, {"list", "a, b"},
                 {"none", std::nullopt}, {"number", "12"},          {"flag", "true"},        {"object", R"({"k":1})"},
                 {"null", std::nullopt}, {"missing", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(json_value_text(document.find(c.key)), c.text) << c.key;
}

}  // namespace
}  // namespace talvoran::test
