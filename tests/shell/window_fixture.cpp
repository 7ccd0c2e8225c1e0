#include "window_fixture.h"

#include <thread>
#include <vector>

#include "core/numbers.h"
#include "core/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "support/child_programs.h"
#include "support/database_server.h"
#include "support/loopback.h"
#include "support/timing.h"

namespace talvoran::test {

WindowTest::WindowTest() {
    sandbox.set_variable("APPDATA", (sandbox.home() / "appdata").string());
}

WindowTest::~WindowTest() {
    // Each workstation of a test may have installed one, wherever its settings pointed.
    std::vector<pid_t> servers;
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(sandbox.home(), error); !error && entry != fs::end(entry);
         entry.increment(error)) {
        if (entry->path().filename() != "mariadb.pid" || entry->path().parent_path().filename() != "mariadb") continue;
        const auto pid = platform::try_read_file(entry->path());
        const auto number = pid ? parse_integer<pid_t>(trim_view(*pid)) : std::nullopt;
        if (number) servers.push_back(*number);
    }
    for (const pid_t server : servers) end_for_good(server);
}

std::unique_ptr<platform::Process> WindowTest::start(std::map<std::string, std::string> environment,
                                                     const fs::path& working_folder) {
    debugging_port = reserved_port();
    // Without a database of the tests' server nothing listens at the program's address.
    const std::string address = database.empty()
                                    ? fmt::format("mysql://talvoran:heslo@127.0.0.1:{}/talvoran", nowhere.port())
                                    : DatabaseServer::shared().url(database);
    environment.try_emplace("DATABASE_URL", address);
    environment["DISPLAY"] = desktop->display();
    environment["DBUS_SESSION_BUS_ADDRESS"] = desktop->session_bus();
    environment["QTWEBENGINE_REMOTE_DEBUGGING"] = fmt::format("127.0.0.1:{}", debugging_port);
    for (auto& [name, value] : window_program_environment()) environment[name] = std::move(value);
    auto program = std::make_unique<platform::Process>(platform::Program{
        .path = built_program("talvoran"), .environment = std::move(environment), .working_folder = working_folder});
    last_started = program.get();
    return program;
}

std::unique_ptr<DevTools> WindowTest::attach(const std::string& extra_helpers) const {
    try {
        auto page = std::make_unique<DevTools>(debugging_port, page_url, last_started);
        page->wait_for("document.readyState === 'complete' && typeof talvoran === 'object'");
        add_helpers(*page, extra_helpers);
        return page;
    } catch (const std::exception&) {
        // A program that never shows its page says why in what it wrote; the test gives up on it.
        if (last_started) ADD_FAILURE() << "the page did not come; " << why_it_showed_nothing(*last_started);
        throw;
    }
}

void WindowTest::add_helpers(DevTools& page, const std::string& extra_helpers) {
    page.evaluate(std::string(typing_helpers) + extra_helpers + "\ntrue");
}

void WindowTest::wait_for(DevTools& page, const std::string& expression) {
    try {
        page.wait_for(expression);
    } catch (const std::exception&) {
        ADD_FAILURE() << expression << "; the page shows: "
                      << page.evaluate(
                             "[...document.querySelectorAll('.error, .field-error, .dialog')]"
                             ".map((e) => e.textContent).join(' | ')");
        throw;
    }
}

std::string WindowTest::text_of(DevTools& page, const std::string& selector) {
    return page.evaluate("textOf(" + nlohmann::json(selector).dump() + ")").get<std::string>();
}

void WindowTest::set_administrator(DevTools& page) {
    wait_for(page, "!!document.getElementById('first-run')");
    page.evaluate("type('[name=password]', 'Tajne-heslo-1') && type('[name=again]', 'Tajne-heslo-1')");
    page.evaluate("press('#set-admin')");
}

void WindowTest::log_in(DevTools& page, const std::string& username, const std::string& password) {
    wait_for(page, "!!document.getElementById('login')");
    page.evaluate(fmt::format("type('[name=username]', {}) && type('[name=password]', {})",
                              nlohmann::json(username).dump(), nlohmann::json(password).dump()));
    wait_for(page, "!!document.querySelector('[name=workplaceId]')");
    page.evaluate("press('#login-submit')");
    wait_for(page, "!!document.getElementById('patient-list')");
}

void WindowTest::open_first_patient(DevTools& page) {
    page.evaluate("location.reload(); true");
    wait_for(page, "document.readyState === 'complete' && typeof talvoran === 'object'");
    add_helpers(page);
    log_in(page);
    wait_for(page, "!!document.querySelector('[data-patient]')");
    page.evaluate("press('[data-patient]') && press('#open-patient')");
    wait_for(page, "!!document.getElementById('patient-card')");
}

std::string WindowTest::confirm(DevTools& page) {
    wait_for(page, "!!document.getElementById('question-yes')");
    const auto asked = text_of(page, "#question-text");
    page.evaluate("press('#question-yes')");
    // The next question may follow at once.
    wait_for(page,
             fmt::format("document.getElementById('question-text')?.textContent !== {}", nlohmann::json(asked).dump()));
    return asked;
}

void WindowTest::open_administration(DevTools& page, const std::string& key) {
    page.evaluate("press('#menu-administration')");
    wait_for(page, "!!document.getElementById('menu-" + key + "')");
    page.evaluate("press('#menu-" + key + "')");
}

void WindowTest::close(platform::Process& program) const {
    // Once: a window that a person has to close twice, or that a question holds open, fails the test.
    desktop->close(desktop->window_titled("Talvoran"));
    const auto outcome = program.finish(window_end_wait);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
}

void WindowTest::picture(DevTools& page, const std::string& name) const {
    const auto folder = fs::path(platform::environment_variable("TALVORAN_SCREENSHOTS").value_or(""));
    if (folder.empty()) return;
    platform::create_folders(folder);
    platform::write_file(folder / (name + ".png"), page.screenshot());
}

void WindowTest::pictures(DevTools& page, const std::string& name) const {
    const auto folder = fs::path(platform::environment_variable("TALVORAN_SCREENSHOTS").value_or(""));
    if (folder.empty()) return;
    const std::string window = desktop->window_titled("Talvoran");
    const auto resize = [&](int width, int height) {
        desktop->run("xdotool", {"windowsize", "--sync", window, std::to_string(width), std::to_string(height)});
        wait_until("the page has its size", [&] {
            return page.evaluate(fmt::format("innerWidth === {} && innerHeight === {}", width, height)) == true;
        });
        // Two frames, so that what the new size lays out is drawn.
        page.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))");
    };
    // A screen of a size of its own holds the window maximized, as it is.
    if (desktop->width() < 1920) {
        return picture(page, fmt::format("{}-screen-{}x{}", name, desktop->width(), desktop->height()));
    }
    const auto before = page.evaluate("[innerWidth, innerHeight]");
    // The page of a 1024 x 640 screen inside the window manager's frame, and of a large one.
    for (const auto& [width, height] : {std::pair{1016, 604}, std::pair{1440, 880}}) {
        resize(width, height);
        picture(page, fmt::format("{}-{}x{}", name, width, height));
    }
    resize(before[0].get<int>(), before[1].get<int>());
}

Db WindowTest::db() const {
    return DatabaseServer::shared().connect(database);
}

}  // namespace talvoran::test
