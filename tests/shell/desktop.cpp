#include "desktop.h"

#include <unistd.h>

#include <regex>

#include "core/failure.h"
#include "core/numbers.h"
#include "core/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "support/stale_folders.h"
#include "support/timing.h"

namespace talvoran::test {
namespace {

/// The first display number from `from` on whose lock file and socket are not there, nor its abstract socket, which
/// a server whose files lie in another temporary folder (as outside a chroot) holds.
int free_display(int from) {
    const std::string abstract = platform::read_file("/proc/net/unix");
    for (int number = from;; ++number) {
        if (!platform::path_exists(fmt::format("/tmp/.X{}-lock", number)) &&
            !platform::path_exists(fmt::format("/tmp/.X11-unix/X{}", number)) &&
            abstract.find(fmt::format("@/tmp/.X11-unix/X{}\n", number)) == std::string::npos) {
            return number;
        }
    }
}

/// Killed, a screen would leave its lock file and socket behind: asked, it removes them and ends, however long that
/// takes on a busy machine.
void end_screen(platform::Process& server) {
    server.ask_to_stop();
    server.finish();
}

int field(const std::string& text, const std::string& name) {
    std::smatch found;
    if (!std::regex_search(text, found, std::regex(name + R"(:\s+(-?\d+))"))) fail("no {} in {}", name, text);
    return std::stoi(found[1]);
}

/// Named by whoever wants the pictures of a real small screen.
std::pair<int, int> asked_size() {
    const std::string asked = platform::environment_variable("TALVORAN_SCREEN").value_or("");
    std::smatch size;
    if (!std::regex_match(asked, size, std::regex(R"((\d+)x(\d+))"))) return {1920, 1080};
    return {std::stoi(size[1]), std::stoi(size[2])};
}

}  // namespace

Desktop::Desktop() : Desktop(asked_size().first, asked_size().second) {}

Desktop::Desktop(int width, int height) : width_(width), height_(height) {
    // Another test may take the same number meanwhile: the screen that answers must be this server's own.
    for (int attempt = 1, from = 100 + getpid() % 400;; ++attempt) {
        const int number = free_display(from);
        from = number + 1;
        display_ = fmt::format(":{}", number);
        // Both die with the test program, even when it crashes; the screen on a signal that lets it remove its lock.
        // Without -noreset the screen starts itself anew whenever its last client leaves, here the probe below, and
        // refuses whoever connects meanwhile: the window manager then ends as it starts.
        server_ = std::make_unique<platform::Process>(
            platform::Program{.path = "/usr/bin/setpriv",
                              .arguments = {"--pdeathsig=TERM", "Xvfb", display_, "-screen", "0",
                                            fmt::format("{}x{}x24", width, height), "-nolisten", "tcp", "-noreset"}});
        // The screen, the bus and the window manager are waited for as long as they run: none has a bound of its own.
        wait_until(
            "the screen is up",
            [&] {
                return !server_->is_running() ||
                       platform::run_process({.path = "xprop", .arguments = {"-display", display_, "-root"}})
                           .succeeded();
            },
            while_it_runs);
        const auto holder = platform::try_read_file(fmt::format("/tmp/.X{}-lock", display_.substr(1)));
        if (server_->is_running() && holder && parse_integer<long>(trim_view(*holder)) == server_->id()) {
            // A screen killed with its test program leaves its lock files: the next one removes them.
            note_display(number, server_->id());
            break;
        }
        end_screen(*server_);
        if (attempt == 5) fail("Xvfb did not start a screen of its own: {}", server_->finish().errors);
    }
    bus_ = std::make_unique<platform::Process>(
        platform::Program{.path = "/usr/bin/setpriv",
                          .arguments = {"--pdeathsig=KILL", "/usr/bin/dbus-daemon", "--session", "--nofork",
                                        "--nopidfile", "--address=" + session_bus()}});
    wait_until(
        "the session bus listens",
        [&] {
            if (!bus_->is_running()) fail("the session bus did not start: {}", bus_->finish().errors);
            return platform::path_exists(bus_folder_.path() / "bus");
        },
        while_it_runs);
    window_manager_ =
        std::make_unique<platform::Process>(platform::Program{.path = "/usr/bin/setpriv",
                                                              .arguments = {"--pdeathsig=KILL", "openbox"},
                                                              .environment = {{"DISPLAY", display_}}});
    wait_until(
        "the window manager runs",
        [&] {
            return !window_manager_->is_running() ||
                   run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
        },
        while_it_runs);
    if (!window_manager_->is_running()) fail("the window manager did not start: {}", window_manager_->finish().errors);
    // The first key typed on a new screen changes the keyboard that it reports, and the window manager binds its keys
    // anew: a key pressed meanwhile, such as a test's Alt+F4, reaches the window instead. So one key first, then a
    // request that the manager answers only after it has bound them again.
    run("xdotool", {"key", "shift"});
    for (const std::string desktop : {"1", "0"}) {
        wait_until(
            "the window manager takes the keyboard",
            [&] {
                if (!window_manager_->is_running())
                    fail("the window manager ended: {}", window_manager_->finish().errors);
                run("xdotool", {"set_desktop", desktop});
                return trim_view(run("xdotool", {"get_desktop"})) == desktop;
            },
            while_it_runs);
    }
}

Desktop::~Desktop() {
    window_manager_.reset();
    bus_.reset();
    end_screen(*server_);
}

// A client of this screen ends once the screen has answered it; one cut short would give a part of its answer.
std::string Desktop::run(const std::string& program, const std::vector<std::string>& arguments) const {
    return platform::run_process({.path = program, .arguments = arguments, .environment = {{"DISPLAY", display_}}})
        .output;
}

std::string Desktop::window_titled(const std::string& title_start) const {
    std::string window;
    wait_until("a window titled " + title_start + "…", [&] {
        const std::string found = run("xdotool", {"search", "--onlyvisible", "--name", "^" + title_start});
        window = found.substr(0, found.find('\n'));
        return !window.empty();
    });
    return window;
}

WindowGeometry Desktop::geometry_of(const std::string& window) const {
    const std::string info = run("xwininfo", {"-id", window});
    return {field(info, "Absolute upper-left X"), field(info, "Absolute upper-left Y"), field(info, "Width"),
            field(info, "Height")};
}

bool Desktop::is_maximized(const std::string& window) const {
    const std::string state = run("xprop", {"-id", window, "_NET_WM_STATE"});
    return state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
           state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
}

void Desktop::close(const std::string& window) const {
    run("xdotool", {"windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+F4"});
}

}  // namespace talvoran::test
