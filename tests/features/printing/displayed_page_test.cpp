#include <fmt/core.h>
#include <gmock/gmock.h>

#include "desktop.h"
#include "devtools.h"
#include "platform/environment.h"
#include "print_scheduler.h"
#include "support/child_programs.h"
#include "support/loopback.h"
#include "support/sandbox.h"

namespace talvoran::test {
namespace {

/// The real window, printing what it shows on the scheduler's default printer.
class DisplayedPageTest : public testing::Test {
protected:
    static void SetUpTestSuite() { desktop = new Desktop(); }
    static void TearDownTestSuite() { delete desktop; }

    std::unique_ptr<platform::Process> start(const PrintScheduler& scheduler) {
        debugging_port = reserved_port();
        auto environment = window_program_environment();
        environment.merge(std::map<std::string, std::string>{
            {"DISPLAY", desktop->display()},
            {"DBUS_SESSION_BUS_ADDRESS", desktop->session_bus()},
            {"QTWEBENGINE_REMOTE_DEBUGGING", fmt::format("127.0.0.1:{}", debugging_port)},
            {"DATABASE_URL", fmt::format("mysql://talvoran:heslo@127.0.0.1:{}/talvoran", nowhere.port())},
            {"CUPS_SERVER", scheduler.address()},
        });
        return std::make_unique<platform::Process>(
            platform::Program{.path = built_program("talvoran"), .environment = std::move(environment)});
    }

    /// The answers of `times` prints asked for at once.
    nlohmann::json print_page(platform::Process& program, int times = 1) {
        const auto page = attach(program);
        const std::string one = "talvoran.invoke('show_print_ui_dialog').then((answer) => answer, String)";
        if (times == 1) return page->evaluate(one);
        return page->evaluate(fmt::format("Promise.all(Array.from({{length: {}}}, () => {}))", times, one));
    }

    /// The page once its scripts have run. A program that never shows it says why in what it wrote.
    std::unique_ptr<DevTools> attach(platform::Process& program) const {
        try {
            auto page = std::make_unique<DevTools>(debugging_port, "talvoran://app/index.html", &program);
            page->wait_for("document.readyState === 'complete' && typeof talvoran === 'object'");
            return page;
        } catch (const std::exception&) {
            ADD_FAILURE() << "the page did not come; " << why_it_showed_nothing(program);
            throw;
        }
    }

    static Desktop* desktop;
    Sandbox sandbox;
    std::uint16_t debugging_port = 0;
    /// Nothing answers at the program's database address.
    const ClosedPort nowhere;
};

Desktop* DisplayedPageTest::desktop = nullptr;

TEST_F(DisplayedPageTest, PrintsTheShownPageOnTheDefaultPrinter) {
    const PrintScheduler scheduler;
    const auto program = start(scheduler);
    EXPECT_EQ(print_page(*program), nullptr);
    const auto documents = scheduler.spooled(1);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_THAT(pdf_text(documents[0]), testing::HasSubstr("Talvoran"));
}

TEST_F(DisplayedPageTest, PrintsAskedForAtOnceAreEachPrinted) {
    const PrintScheduler scheduler;
    const auto program = start(scheduler);
    EXPECT_EQ(print_page(*program, 3), nlohmann::json::parse("[null, null, null]"));
    const auto documents = scheduler.spooled(3);
    ASSERT_EQ(documents.size(), 3u);
    for (const auto& document : documents) EXPECT_THAT(pdf_text(document), testing::HasSubstr("Talvoran"));
}

TEST_F(DisplayedPageTest, SaysSoWhenThereIsNoPrinter) {
    const PrintScheduler scheduler(false);
    const auto program = start(scheduler);
    EXPECT_EQ(print_page(*program), "Tiskárna není dostupná nebo tisk selhal (kód 1).");
    EXPECT_TRUE(scheduler.spooled(0).empty());
}

}  // namespace
}  // namespace talvoran::test
