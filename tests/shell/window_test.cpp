#include <gmock/gmock.h>
#include <unistd.h>

#include "desktop.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "records/reader.h"
#include "records/writer.h"
#include "shell/window_state.h"
#include "support/database_server.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/timing.h"
#include "window_fixture.h"

namespace talvoran::test {
namespace {

using nlohmann::json;
using shell::SavedWindowState;

constexpr char title[] = "Talvoran – Ambulantní informační systém";

class ProgramWindowTest : public WindowTest {
protected:
    using WindowTest::close;

    /// Closes the window as the user would, and waits for the program to end.
    void close(platform::Process& program, const std::string& window) {
        desktop->close(window);
        const auto outcome = program.finish(window_end_wait);
        EXPECT_FALSE(outcome.timed_out);
        EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    }

    /// The window once its page has loaded: the view replaces the first native window when the page first draws.
    std::string window_with_page() const {
        attach();
        return desktop->window_titled(title);
    }

    std::optional<SavedWindowState> saved() const {
        const auto text = platform::try_read_file(shell::window_state_path());
        return text ? try_from_json_text<SavedWindowState>(*text) : std::nullopt;
    }
};

TEST_F(ProgramWindowTest, AnswersThePageThroughTheBridge) {
    sandbox.stand_in("xdg-open");
    const auto program = start();
    const auto page = attach();

    EXPECT_EQ(page->evaluate("talvoran.invoke('open_external_url', {url: ' https://www.example.cz/ '})"), true);
    EXPECT_THAT(sandbox.arguments_of("xdg-open"), testing::ElementsAre("https://www.example.cz/"));
    EXPECT_EQ(page->evaluate("talvoran.invoke('open_external_url', {url: 'file:///etc/passwd'}).catch(String)"),
              "Povoleno je pouze otevírání webových adres http(s)://");
    EXPECT_EQ(page->evaluate("talvoran.invoke('Open_external_url', {}).catch(String)"),
              "Command Open_external_url not found");
    // Replies come back to their own calls, whatever order they end in.
    EXPECT_EQ(page->evaluate("Promise.all([1, 2, 3, 4, 5, 6, 7, 8].map((n) => "
                             "talvoran.invoke(n % 2 ? 'open_external_url' : 'no_such_command', "
                             "{url: 'mailto:' + n}).catch((error) => error + n)))"),
              json::parse(R"([
                  "Povoleno je pouze otevírání webových adres http(s)://1", "Command no_such_command not found2",
                  "Povoleno je pouze otevírání webových adres http(s)://3", "Command no_such_command not found4",
                  "Povoleno je pouze otevírání webových adres http(s)://5", "Command no_such_command not found6",
                  "Povoleno je pouze otevírání webových adres http(s)://7", "Command no_such_command not found8"])"));

    // The page shows what the status command answers, once the start-up connect has given up: after what it means
    // in Czech, as its detail.
    wait_until("the page shows the connection status", [&] {
        const json shown = page->evaluate("document.getElementById('status').textContent");
        const json answered =
            page->evaluate("talvoran.invoke('get_system_status').then((status) => status.dbMessage, String)");
        return shown.is_string() && answered.is_string() && answered != "Inicializace připojení k MariaDB..." &&
               shown.get<std::string>().ends_with(answered.get<std::string>());
    });
}

// A list of some 5 MB crosses in parts of 1 MiB, the first sent while the rest is still converted.
TEST_F(ProgramWindowTest, HandsALongListOverWholeAndInItsOrder) {
    database = DatabaseServer::shared().create_empty_database();
    const auto program = start();
    const auto page = attach();
    set_administrator(*page);
    log_in(*page);
    db().execute(
        "INSERT INTO pacienti (prijmeni, jmeno, rodne_cislo, pojistovna_kod, poznamka_seznam) "
        "SELECT CONCAT('Pacient', LPAD(seq, 5, '0')), 'Jan', CONCAT('80', LPAD(seq, 8, '0')), '111', "
        "REPEAT('poznámka „v uvozovkách“ ', 8) FROM seq_1_to_6000");
    EXPECT_EQ(page->evaluate("talvoran.invoke('get_patients').then((rows) => [rows.length, rows[0].lastName, "
                             "rows[5999].lastName, new Set(rows.map((row) => row.id)).size, rows[77].note])"),
              json::array({6000, "Pacient00001", "Pacient06000", 6000,
                           "poznámka „v uvozovkách“ poznámka „v uvozovkách“ poznámka „v uvozovkách“ poznámka "
                           "„v uvozovkách“ poznámka „v uvozovkách“ poznámka „v uvozovkách“ poznámka „v uvozovkách“ "
                           "poznámka „v uvozovkách“ "}));
    // Shown again, the list is asked for anew and drawn whole.
    page->evaluate("press('#menu-calendar')");
    wait_for(*page, "!!document.getElementById('calendar')");
    page->evaluate("press('#menu-patients')");
    wait_for(*page, "document.getElementById('patient-count')?.textContent === '6000 z 6000'");
    WindowTest::close(*program);
}

TEST_F(ProgramWindowTest, HandsEventsToThePageBeforeTheReply) {
    // Without the server's programs the installation asks for the packages, and the stand-in refuses.
    sandbox.stand_in("pkexec", "echo 'Požadavek byl zamítnut.' >&2; exit 1");
    platform::create_folders(sandbox.home() / "tools");
    fs::create_symlink("/bin/mv", sandbox.home() / "tools/mv");  // for the stand-in
    const auto program =
        start({{"PATH", (sandbox.home() / "bin").string() + ":" + (sandbox.home() / "tools").string()}});
    const auto page = attach();
    const json outcome = page->evaluate(R"(new Promise((resolve) => {
        const percents = [];
        talvoran.on('mariadb-install-progress', (progress) => percents.push(progress.percent));
        talvoran.invoke('install_mariadb_silent', {})
            .then(() => resolve(['no failure', percents]), (error) => resolve([error, percents]));
    }))");
    EXPECT_THAT(outcome[0].get<std::string>(), testing::EndsWith("heslem správce počítače): Požadavek byl zamítnut."));
    EXPECT_EQ(outcome[1], json::array({4, 50}));
    EXPECT_THAT(sandbox.arguments_of("pkexec"), testing::Contains("apt-get"));
}

TEST_F(ProgramWindowTest, ShowsNoOtherPage) {
    const auto program = start();
    const auto page = attach();

    page->evaluate("location.href = 'https://www.example.cz/'; null");
    page->evaluate("location.href = 'file:///etc/passwd'; null");
    page->evaluate("window.open('https://www.example.cz/'); null");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(page->evaluate("location.href"), page_url);
    EXPECT_THAT(DevTools::pages(debugging_port), testing::ElementsAre(page_url));
    EXPECT_EQ(page->evaluate("typeof talvoran.invoke"), "function");
}

// The system's end of a session or its shutdown ends the program as a closed window does: in order, with exit status
// 0, and under the address sanitizer with its leaks counted.
TEST_F(ProgramWindowTest, EndsInOrderWhenTheSystemAsks) {
    const auto program = start();
    window_with_page();
    program->ask_to_stop();
    const auto outcome = program->finish(window_end_wait);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
}

TEST_F(ProgramWindowTest, ComesBackWhereItWasLeft) {
    // First start: nothing saved, so the window is made as its definition says.
    auto program = start();
    std::string window = window_with_page();
    EXPECT_EQ(desktop->geometry_of(window).width, 1440);
    EXPECT_EQ(desktop->geometry_of(window).height, 880);
    desktop->run("xdotool", {"windowsize", window, "1100", "720", "windowmove", window, "150", "90"});
    wait_until("the new size is saved", [&] {
        const auto state = saved();
        return state && state->width == 1100 && state->height == 720 && state->x == 149;
    });
    const WindowGeometry left = desktop->geometry_of(window);
    EXPECT_EQ(left, (WindowGeometry{150, 90, 1100, 720}));
    close(*program, window);

    program = start();
    window = window_with_page();
    wait_until("the window is back", [&] { return desktop->geometry_of(window) == left; });
    EXPECT_FALSE(desktop->is_maximized(window));
    close(*program, window);

    // Maximized, it keeps the normal geometry for later.
    SavedWindowState state = saved().value();
    state.maximized = true;
    // Written in a layout other than the program's, so that its own save of the maximized window is seen: the window
    // is closed once the program knows it maximized, not when the window manager has drawn it so.
    const std::string written = to_json(state, JsonLayout::compact);
    platform::write_file(shell::window_state_path(), written);
    program = start();
    window = window_with_page();
    wait_until("the window is maximized", [&] { return desktop->is_maximized(window); });
    wait_until("the program saves the window maximized", [&] {
        const auto text = platform::try_read_file(shell::window_state_path());
        return text && *text != written && saved() && saved()->maximized;
    });
    close(*program, window);
    EXPECT_EQ(saved(), state);
}

TEST_F(ProgramWindowTest, ComesOntoTheScreenWhenTheSavedPlaceIsGone) {
    platform::create_folders(shell::window_state_path().parent_path());
    platform::write_file(shell::window_state_path(),
                         R"({"x":4000,"y":60,"width":1100,"height":720,"maximized":false})");
    const auto program = start();
    const std::string window = window_with_page();
    // A second monitor was unplugged: the window comes onto the one there is, at its size.
    wait_until("the window is on the screen", [&] {
        const WindowGeometry placed = desktop->geometry_of(window);
        return placed.width == 1100 && placed.height == 720 && placed.x >= 0 && placed.x + placed.width <= 1920;
    });
    EXPECT_FALSE(desktop->is_maximized(window));
    close(*program, window);
}

// A bare system sets no locale: the program takes one that writes its title as the window manager reads it.
TEST_F(ProgramWindowTest, IsTitledInCzechWhereNoLocaleIsSet) {
    std::map<std::string, std::optional<std::string>> locale = {{"LANG", {}}, {"LANGUAGE", {}}};
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        if (variable.starts_with("LC_")) locale[std::string(variable.substr(0, variable.find('=')))];
    }
    for (auto& [name, value] : locale) {
        value = platform::environment_variable(name.c_str());
        sandbox.set_variable(name, std::nullopt);
    }
    const auto program = start();
    // Only the program goes without: the tools that read its title keep the test's own locale.
    for (const auto& [name, value] : locale) sandbox.set_variable(name, value);

    const std::string window = window_with_page();
    const std::string quoted = std::string(" = \"") + title + "\"";
    EXPECT_THAT(desktop->run("xprop", {"-id", window, "WM_NAME", "_NET_WM_NAME", "_NET_WM_VISIBLE_NAME"}),
                testing::AllOf(testing::HasSubstr("WM_NAME(COMPOUND_TEXT)" + quoted),
                               testing::HasSubstr("_NET_WM_NAME(UTF8_STRING)" + quoted),
                               testing::HasSubstr("_NET_WM_VISIBLE_NAME(UTF8_STRING)" + quoted)));
    close(*program, window);
}

/// A screen smaller than the window's usual size, as a small laptop's.
class SmallScreenTest : public ProgramWindowTest {
protected:
    static void SetUpTestSuite() { desktop = new Desktop(1024, 640); }

    /// The whole window, frame included, lies on the screen.
    void expect_on_screen(const std::string& window) const {
        WindowGeometry inner;
        const auto on_screen = [&] {
            inner = desktop->geometry_of(window);
            return inner.x >= 0 && inner.y > 0 && inner.x + inner.width <= desktop->width() &&
                   inner.y + inner.height <= desktop->height();
        };
        // The window manager places it as the program asks, with no bound of its own.
        const auto gave_up = failure_of([&] { wait_until("the whole window is on the screen", on_screen); });
        EXPECT_EQ(gave_up, std::nullopt) << inner.x << "," << inner.y << " " << inner.width << "x" << inner.height;
    }
};

TEST_F(SmallScreenTest, OpensMaximizedWhereTheUsualSizeDoesNotFit) {
    auto program = start();
    std::string window = window_with_page();
    wait_until("the window is maximized", [&] { return desktop->is_maximized(window); });
    expect_on_screen(window);
    // The page fills what the screen gives it, less the title bar, and does not scroll as a whole.
    const auto page = attach();
    EXPECT_EQ(page->evaluate("innerWidth"), 1024);
    EXPECT_LT(page->evaluate("innerHeight").get<int>(), 640);
    EXPECT_EQ(page->evaluate("document.scrollingElement.scrollWidth <= innerWidth && "
                             "document.scrollingElement.scrollHeight <= innerHeight"),
              true);
    close(*program, window);

    // A size remembered from a larger screen comes back maximized here.
    platform::write_file(shell::window_state_path(),
                         R"({"x":300,"y":100,"width":1440,"height":880,"maximized":false})");
    program = start();
    window = window_with_page();
    wait_until("the window is maximized", [&] { return desktop->is_maximized(window); });
    expect_on_screen(window);
    close(*program, window);
}

// Without a screen, or with one that does not answer, the start says in Czech what the program needs, and nothing of
// Qt's own words about its plugins.
TEST(WindowStartTest, EndsWithTheStartFailureWithoutAScreen) {
    Sandbox sandbox;
    for (const auto& [display, said] : std::initializer_list<std::pair<std::string, std::string>>{
             {"", "nebyl nalezen žádný grafický displej (proměnná DISPLAY ani WAYLAND_DISPLAY není nastavena)"},
             {":4999", "ke grafickému displeji „:4999“ se nepodařilo připojit"}}) {
        const auto outcome = platform::run_process(
            {.path = built_program("talvoran"), .environment = {{"DISPLAY", display}, {"WAYLAND_DISPLAY", ""}}},
            window_end_wait);
        EXPECT_EQ(outcome.exit_code, 101) << display;
        EXPECT_THAT(outcome.errors, testing::StartsWith("Chyba při spouštění aplikace Talvoran: " + said)) << display;
        EXPECT_THAT(outcome.errors,
                    testing::HasSubstr("Talvoran je okenní program: spusťte jej v grafickém prostředí"));
        EXPECT_THAT(outcome.errors, testing::Not(testing::HasSubstr("plugin")));
        EXPECT_EQ(outcome.output, "");
    }
    // Nor are the working folders made for a window that never opened.
    EXPECT_TRUE(fs::is_empty(fs::temp_directory_path()));
}

// X servers keep their lock and socket in the system's temporary folder, whoever runs them.
TEST(DesktopTest, LeavesNoLockFileOrSocketBehind) {
    std::string number;
    std::optional<std::string> holder;
    {
        const Desktop desktop(640, 480);
        number = desktop.display().substr(1);
        holder = platform::try_read_file("/tmp/.X" + number + "-lock");
        ASSERT_TRUE(holder);
    }
    // Another test's screen may take the number at once: it writes its lock before its socket.
    const bool socket_left = platform::path_exists("/tmp/.X11-unix/X" + number);
    const auto lock = platform::try_read_file("/tmp/.X" + number + "-lock");
    EXPECT_NE(lock, holder);
    if (!lock) {
        EXPECT_FALSE(socket_left);
    }
}

}  // namespace
}  // namespace talvoran::test
