#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "db/db.h"
#include "desktop.h"
#include "devtools.h"
#include "page_typing.h"
#include "platform/process.h"
#include "support/answer_wait.h"
#include "support/loopback.h"
#include "support/sandbox.h"

namespace talvoran::test {

/// How long the program may take to end once its window is closed or the system asks it to: what it was doing answers
/// first.
inline constexpr std::chrono::seconds window_end_wait = program_answer_wait;

/// The program in its real window on a screen of its own, driven over its debugging port as a person would drive it.
/// Each test has its own home folder; a test that sets `database` gives the program that database of the tests' server,
/// else the program finds none, as before an installation.
class WindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { desktop = new Desktop(); }
    static void TearDownTestSuite() {
        delete desktop;
        desktop = nullptr;
    }

    WindowTest();
    /// The private server that the page installed outlives the program, as it does for a practice.
    ~WindowTest() override;

    /// The program on the test's database; `environment` adds to or replaces what it is given.
    std::unique_ptr<platform::Process> start(std::map<std::string, std::string> environment = {},
                                             const fs::path& working_folder = {});
    /// The page once it has loaded, with the typing helpers and `extra_helpers` in it.
    std::unique_ptr<DevTools> attach(const std::string& extra_helpers = "") const;
    /// Again after the page has been loaded anew.
    static void add_helpers(DevTools& page, const std::string& extra_helpers = "");

    /// Until the screen shows what the expression asks; a failure says what the page shows as errors.
    static void wait_for(DevTools& page, const std::string& expression);
    /// The text an element shows, or nothing.
    static std::string text_of(DevTools& page, const std::string& selector);

    /// The first run's administrator, with the password that `log_in` uses.
    static void set_administrator(DevTools& page);
    static void log_in(DevTools& page, const std::string& username = "talvoran",
                       const std::string& password = "Tajne-heslo-1");
    /// The page loaded anew, so that it reads what was stored meanwhile, logged in, with the first listed patient's
    /// card open.
    static void open_first_patient(DevTools& page);
    /// Answers the page's question with yes; what it asked.
    static std::string confirm(DevTools& page);
    /// An entry of the main menu's administration.
    static void open_administration(DevTools& page, const std::string& key);

    /// Closes the window as a person would, and expects a clean end.
    void close(platform::Process& program) const;

    /// What the screen shows now, and at both sizes that the page must fit, when TALVORAN_SCREENSHOTS names a folder.
    void picture(DevTools& page, const std::string& name) const;
    void pictures(DevTools& page, const std::string& name) const;

    Db db() const;

    static inline Desktop* desktop = nullptr;
    Sandbox sandbox;
    std::string database;
    std::uint16_t debugging_port = 0;
    /// The program's database address where the test sets no `database`.
    const ClosedPort nowhere;
    /// The program that `attach` attaches to, while the test holds it.
    platform::Process* last_started = nullptr;
};

}  // namespace talvoran::test
