#include <gmock/gmock.h>

#include <limits>

#include "core/failure.h"
#include "platform/files.h"
#include "shell/window_state.h"
#include "support/sandbox.h"

namespace talvoran::test {
namespace {

using shell::Rectangle;
using shell::SavedWindowState;
using shell::WindowSnapshot;

TEST(WindowStateFileTest, ReadsWhatItWritesAndRefusesTheRest) {
    const SavedWindowState expected{.x = -8, .y = 30, .width = 1000, .height = 700, .maximized = true};
    for (const char* accepted : {
             R"({"x":-8,"y":30,"width":1000,"height":700,"maximized":true})",
             "{\n\t\"maximized\" : true, \"height\":700,\r\n\"width\":1000,\"y\":30,\"x\":-8}  \n",
             R"({"x":-8,"y":30,"width":1000,"height":700,"maximized":true,"monitor":{"name":"DP-1"}})",
             R"([-8, 30, 1000, 700, true])",
         }) {
        EXPECT_EQ(shell::parse_saved_window_state_json(accepted), expected) << accepted;
    }
    for (const char* refused : {
             R"({"x":-8,"y":30,"width":1000,"height":700})",
             R"({"x":-8,"x":-8,"y":30,"width":1000,"height":700,"maximized":true})",
             R"({"x":-8,"y":30,"width":-1,"height":700,"maximized":true})",
             R"({"x":2147483648,"y":30,"width":1000,"height":700,"maximized":true})",
             R"({"x":-8,"y":30,"width":4294967296,"height":700,"maximized":true})",
             R"({"x":-8.0,"y":30,"width":1000,"height":700,"maximized":true})",
             R"({"x":-8,"y":30,"width":1000,"height":700,"maximized":1})",
             R"([-8, 30, 1000, 700])",
             R"([-8, 30, 1000, 700, true, 1])",
             R"({"x":-8,"y":30,"width":1000,"height":700,"maximized":true} x)",
             "",
         }) {
        EXPECT_THROW(shell::parse_saved_window_state_json(refused), Failure) << refused;
    }
}

TEST(WindowStateFileTest, WritesTheIndentedFormUnderTheUsersFolder) {
    Sandbox sandbox;
    sandbox.set_variable("APPDATA", (sandbox.home() / "roaming").string());
    EXPECT_EQ(shell::window_state_path(), sandbox.home() / "roaming/TalvoranAIS/window_state.json");
    EXPECT_EQ(shell::load_window_state(), std::nullopt);

    shell::write_window_state({.x = 5, .y = -60, .width = 1200, .height = 800, .maximized = false});
    EXPECT_EQ(platform::read_file(shell::window_state_path()),
              "{\n  \"x\": 5,\n  \"y\": -60,\n  \"width\": 1200,\n  \"height\": 800,\n  \"maximized\": false\n}");
    EXPECT_EQ(shell::load_window_state(), (SavedWindowState{5, -60, 1200, 800, false}));

    platform::write_file(shell::window_state_path(), R"({"x":5})");
    EXPECT_EQ(shell::load_window_state(), std::nullopt);

    sandbox.set_variable("APPDATA", " ");
    EXPECT_EQ(shell::window_state_path(), sandbox.home() / ".config/TalvoranAIS/window_state.json");
}

TEST(WindowStateFileTest, IgnoresAFolderThatCannotBeMade) {
    Sandbox sandbox;
    platform::write_file(sandbox.home() / "taken", "");
    sandbox.set_variable("APPDATA", (sandbox.home() / "taken").string());
    shell::write_window_state({});
    EXPECT_EQ(shell::load_window_state(), std::nullopt);
}

TEST(WindowSaveRuleTest, KeepsTheLastNormalGeometryThatIsWorthKeeping) {
    const Rectangle normal{.x = 40, .y = 30, .width = 1000, .height = 700};
    const SavedWindowState kept{.x = 40, .y = 30, .width = 1000, .height = 700, .maximized = false};
    struct Case {
        const char* what;
        WindowSnapshot window;
        bool writes;
        SavedWindowState expected;
    };
    const Case cases[] = {
        {"normal", {.normal = {-9999, -9999, 600, 400}}, true, {-9999, -9999, 600, 400, false}},
        {"minimized", {.minimized = true, .maximized = true, .normal = {0, 0, 800, 600}}, false, kept},
        {"maximized", {.maximized = true, .normal = {0, 0, 1920, 1080}}, true, {40, 30, 1000, 700, true}},
        {"too narrow", {.normal = {0, 0, 599, 900}}, true, kept},
        {"too low", {.normal = {0, 0, 900, 399}}, true, kept},
        {"too far left", {.normal = {-10000, 0, 900, 700}}, true, kept},
        {"too far up", {.normal = {0, -10000, 900, 700}}, true, kept},
        {"beyond 32 bits", {.normal = {std::int64_t{1} << 31, 0, 900, 700}}, true, kept},
    };
    for (const Case& test : cases) {
        SavedWindowState state = kept;
        EXPECT_EQ(shell::remember_window(state, test.window), test.writes) << test.what;
        EXPECT_EQ(state, test.expected) << test.what;
    }
    SavedWindowState first{};
    ASSERT_TRUE(shell::remember_window(first, {.maximized = true, .normal = normal}));
    EXPECT_EQ(first, (SavedWindowState{100, 60, 1440, 880, true}));
}

TEST(WindowRestoreRuleTest, AppliesARectangleThatIsBigEnoughAndOnAMonitor) {
    const std::vector<Rectangle> two_monitors{{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}};
    struct Case {
        SavedWindowState state;
        bool applies;
    };
    const Case cases[] = {
        {{100, 60, 1440, 880}, true},
        {{100, 60, 799, 880}, false},
        {{100, 60, 1440, 499}, false},
        {{100, -20, 800, 500}, true},
        {{100, -21, 800, 500}, false},
        {{1800, 60, 800, 500}, true},   // 120 wide on the first, and also on the second
        {{-680, 60, 800, 500}, true},   // 120 wide on the first
        {{-681, 60, 800, 500}, false},  // 119 wide
        {{100, 1000, 800, 500}, true},  // 80 high on the first
        {{100, 1001, 800, 500}, false},
        {{2000, -220, 800, 500}, true},
        {{5000, 60, 800, 500}, false},  // a monitor that was unplugged
        {{std::numeric_limits<std::int32_t>::max(), 0, std::numeric_limits<std::uint32_t>::max(), 500}, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(shell::fits_on_monitors(test.state, two_monitors), test.applies)
            << test.state.x << "," << test.state.y << " " << test.state.width << "x" << test.state.height;
    }
    EXPECT_TRUE(shell::fits_on_monitors({5000, 5000, 800, 500}, {}));
    EXPECT_FALSE(shell::fits_on_monitors({0, 0, 799, 500}, {}));
}

TEST(WindowPlacementTest, OpensInsideTheScreensThereAreNow) {
    const std::vector<Rectangle> laptop{{0, 0, 1366, 728}};
    const std::vector<Rectangle> small{{0, 0, 1024, 640}};
    const std::vector<Rectangle> two_monitors{{0, 0, 1920, 1050}, {1920, 0, 1280, 1024}};
    const shell::FrameMargins frame{4, 30, 4, 4};
    struct Case {
        const char* what;
        std::optional<SavedWindowState> saved;
        std::vector<Rectangle> screens;
        shell::WindowPlacement expected;
    };
    const Case cases[] = {
        {"first start on a large screen: the window manager places it",
         std::nullopt,
         two_monitors,
         {false, {100, 60, 1440, 880}, false}},
        {"first start on a laptop: maximized, and a normal size that fits",
         std::nullopt,
         laptop,
         {true, {0, 0, 1358, 694}, true}},
        {"first start on a 1024 x 640 screen", std::nullopt, small, {true, {0, 0, 1016, 606}, true}},
        {"a saved place that fits stays",
         SavedWindowState{150, 90, 1100, 720, false},
         two_monitors,
         {true, {150, 90, 1100, 720}, false}},
        {"on the second monitor",
         SavedWindowState{2000, 100, 1000, 700, true},
         two_monitors,
         {true, {2000, 100, 1000, 700}, true}},
        {"hanging over the screen's right edge",
         SavedWindowState{1800, 500, 1000, 700, false},
         {{0, 0, 1920, 1050}},
         {true, {912, 316, 1000, 700}, false}},
        {"on a monitor that was unplugged",
         SavedWindowState{2000, 100, 1000, 600, false},
         {{0, 0, 1920, 1050}},
         {true, {912, 100, 1000, 600}, false}},
        {"larger than the screen there is now",
         SavedWindowState{100, 60, 1440, 880, false},
         small,
         {true, {0, 0, 1016, 606}, true}},
        {"too small to restore: the default size",
         SavedWindowState{300, 200, 700, 450, false},
         two_monitors,
         {false, {100, 60, 1440, 880}, false}},
        {"no screen known: as saved",
         SavedWindowState{5000, 60, 1000, 600, false},
         {},
         {true, {5000, 60, 1000, 600}, false}},
    };
    for (const Case& test : cases) {
        const auto placed = shell::place_window(test.saved, test.screens, frame);
        EXPECT_EQ(placed.place, test.expected.place) << test.what;
        EXPECT_EQ(placed.maximized, test.expected.maximized) << test.what;
        if (!placed.place) continue;
        EXPECT_EQ(placed.normal.x, test.expected.normal.x) << test.what;
        EXPECT_EQ(placed.normal.y, test.expected.normal.y) << test.what;
        EXPECT_EQ(placed.normal.width, test.expected.normal.width) << test.what;
        EXPECT_EQ(placed.normal.height, test.expected.normal.height) << test.what;
    }
}

}  // namespace
}  // namespace talvoran::test
