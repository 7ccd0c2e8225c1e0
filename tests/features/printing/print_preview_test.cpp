#include <fmt/core.h>
#include <gmock/gmock.h>

#include "features/printing/print_preview.h"
#include "platform/files.h"
#include "records/json.h"
#include "records/writer.h"
#include "support/sandbox.h"

namespace talvoran::test {
namespace {

using printing::apply_webview_print_preview_defaults;

constexpr std::string_view a4_state =
    R"({"isHeaderFooterEnabled":false,"isLandscapeEnabled":false,"mediaSize":{"custom_display_name":"A4",)"
    R"("height_microns":297000,"is_default":true,"name":"ISO_A4","vendor_id":"9","width_microns":210000},)"
    R"("scalingType":0,"version":2})";

class PrintPreviewTest : public testing::Test {
protected:
    PrintPreviewTest() {
        sandbox.set_variable("LOCALAPPDATA", (sandbox.home() / "local").string());
        sandbox.set_variable("APPDATA", (sandbox.home() / "roaming").string());
    }

    fs::path profile(const char* root, const char* folder, std::string_view content) const {
        return sandbox.write(fs::path(root) / folder / "EBWebView/Default/Preferences", content);
    }

    static std::string state_in(const fs::path& file) {
        const Json document = parse_json(platform::read_file(file));
        return *document["printing"]["print_preview_sticky_settings"]["appState"].as<std::string>();
    }

    Sandbox sandbox;
};

TEST_F(PrintPreviewTest, SetsA4PortraitInEveryProfileAndKeepsTheRest) {
    const fs::path empty = profile("local", "cz.talvoran.ais", "{}");
    const fs::path kept = profile("roaming", "TalvoranAIS",
                                  R"({"zoom": 1, "printing": {"print_preview_sticky_settings": {"appState":
                                      "{\"marginsType\": 1, \"isLandscapeEnabled\": true}"}}})");
    const fs::path replaced = profile("roaming", "cz.talvoran.ambulance",
                                      R"({"printing":{"print_preview_sticky_settings":{"appState":{"a":1}}}})");
    apply_webview_print_preview_defaults();

    EXPECT_EQ(platform::read_file(empty),
              fmt::format(R"({{"printing":{{"print_preview_sticky_settings":{{"appState":{}}}}}}})",
                          to_json(Json(std::string(a4_state)))));
    EXPECT_THAT(state_in(kept), testing::StartsWith(R"({"isHeaderFooterEnabled":false,"isLandscapeEnabled":false,)"
                                                    R"("marginsType":1,"mediaSize":)"));
    EXPECT_THAT(platform::read_file(kept), testing::EndsWith(R"(},"zoom":1})"));
    EXPECT_EQ(state_in(replaced), a4_state);

    // A second edit writes the same bytes again.
    const std::string once = platform::read_file(kept);
    apply_webview_print_preview_defaults();
    EXPECT_EQ(platform::read_file(kept), once);
}

TEST_F(PrintPreviewTest, LeavesAloneWhatItCannotEdit) {
    const std::vector<std::string> untouched = {
        "[]", "no json", R"({"printing": 5})", R"({"printing": {"print_preview_sticky_settings": []}})",
        R"({"printing": {"print_preview_sticky_settings": {"appState": "[1]"}}})"};
    for (const std::string& content : untouched) {
        const fs::path file = profile("local", "TalvoranAIS", content);
        apply_webview_print_preview_defaults();
        EXPECT_EQ(platform::read_file(file), content);
    }
    // Nothing at all to edit is no failure either.
    fs::remove_all(sandbox.home() / "local");
    apply_webview_print_preview_defaults();
}

}  // namespace
}  // namespace talvoran::test
