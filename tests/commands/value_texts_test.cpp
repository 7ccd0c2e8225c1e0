/*
 * Checks three helpers behind commands: turning JSON values into optional texts, taking a
 * replacement from a row of columns, and wording failures of outside steps. The first two answer
 * with an empty optional when there is nothing to give, so a result of "null" and no result are
 * different outcomes. The failure texts are prefixes ending in ": ", which on_failure puts before
 * the cause.
 */
#include <gmock/gmock.h>

#include "commands/outside_failures.h"
#include "commands/value_texts.h"
#include "platform/files.h"
#include "records/json.h"

namespace talvoran::test {
namespace {

// The first conversion keeps JSON spelling, so 4.0 stays "4.0". The second takes trimmed strings
// and integers but refuses 18446744073709551615, which no signed 64-bit integer holds.
TEST(ValueTextsTest, JsonValuesBecomeTextsForTheLogOrForAField) {
    const Json answer = parse_json(R"({"s": " ab c ", "i": 42, "f": 4.5, "w": 4.0, "n": null, "t": true,
                                       "l": [1, "x"], "o": {"k": 1}, "u": 18446744073709551615})");
    const struct {
        std::string key;
        std::optional<std::string> as_value, as_string;
    } cases[] = {
        {"s", " ab c ", "ab c"},
        {"i", "42", "42"},
        {"f", "4.5", std::nullopt},
        {"w", "4.0", std::nullopt},
        {"n", "null", std::nullopt},
        {"t", "true", std::nullopt},
        {"l", R"([1,"x"])", std::nullopt},
        {"o", R"({"k":1})", std::nullopt},
        {"u", "18446744073709551615", std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json_value_to_text(answer.find(c.key)), c.as_value) << c.key;
        EXPECT_EQ(json_string_to_text(answer.find(c.key)), c.as_string) << c.key;
    }
}

TEST(ValueTextsTest, Column41StandsInForAMissingValue) {
    std::vector<std::string_view> columns(42, "x");
    // The text is trimmed before it is cut to 15 characters (21 bytes), so the space after the
    // third word stays.
    columns[41] = "  Žlutý kůň úpěl ďábelské ódy  ";
    EXPECT_EQ(fallback_from_column_41(std::nullopt, columns), "Žlutý kůň úpěl ");
    EXPECT_EQ(fallback_from_column_41("vlastní", columns), "vlastní");
    columns[41] = " \t ";
    EXPECT_EQ(fallback_from_column_41(std::nullopt, columns), std::nullopt);
    // With 41 columns left the last index is 40, so column 41 must not be read.
    columns.pop_back();
    EXPECT_EQ(fallback_from_column_41(std::nullopt, columns), std::nullopt);
}

TEST(ValueTextsTest, AFailedOutsideStepNamesWhatItWasDoingAndThenTheCause) {
    const fs::path missing = "/nonexistent/zprava.pdf";
    EXPECT_EQ(
        failure_of([&] { on_failure(reading_document_file(missing), [&] { return platform::read_file(missing); }); }),
        "Nelze přečíst soubor z disku (/nonexistent/zprava.pdf): No such file or directory");
    EXPECT_EQ(launching_device_program("EKG", "/opt/ekg/ekg --pacient 7"),
              "Nepodařilo se spustit ovládací program přístroje 'EKG' (/opt/ekg/ekg --pacient 7): ");
    EXPECT_EQ(overwriting_backup_zip("/zalohy/praxe.zip"), "Nelze přepsat existující ZIP soubor (/zalohy/praxe.zip): ");
}

}  // namespace
}  // namespace talvoran::test
