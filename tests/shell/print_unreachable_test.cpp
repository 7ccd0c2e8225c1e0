/*
 * Runs the program against two kinds of missing print service, both chosen through CUPS_SERVER: a
 * port where nobody listens, and a listener that takes the connection and stays silent. Both tests
 * go the same way to a receipt's print view, press print, and read the state of the print panel.
 * The first expects an early error after which printing can be tried again, the second that the
 * view can be closed while the print is still waiting.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include <chrono>

#include "features/printing/silent_print.h"
#include "support/database_server.h"
#include "support/loopback.h"
#include "window_fixture.h"

namespace talvoran::test {
namespace {

/// A receipt's print view on a computer whose print service is not there, or does not answer.
class PrintUnreachableTest : public WindowTest {
protected:
    PrintUnreachableTest() { database = DatabaseServer::shared().create_empty_database(); }

    /// Logged in, with a receipt issued and its print view open.
    std::unique_ptr<DevTools> receipt_print_view() {
        // The test must have started the program before this, with its CUPS_SERVER, as there is
        // otherwise no window to attach to.
        auto page = attach();
        set_administrator(*page);
        log_in(*page);
        page->evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Nováková', firstName: 'Jana',
            birthNumber: '8555011234', sex: 'F', insuranceCode: '111', phone: '', email: '', allergies: ''}})
            .then(() => true))");
        // The patient was created by a direct call, past the page's own forms, so the page is
        // loaded anew. The reload drops the helper functions and the login, which is why both are
        // done again below.
        page->evaluate("location.reload(); true");
        page->wait_for("document.readyState === 'complete' && typeof talvoran === 'object'");
        add_helpers(*page);
        WindowTest::log_in(*page);
        wait_for(*page, "!!document.querySelector('[data-patient]')");
        page->evaluate("press('[data-patient]') && press('#open-patient')");
        wait_for(*page, "!!document.getElementById('patient-card')");
        page->evaluate("press('#tab-cash')");
        wait_for(*page, "ready('#new-receipt')");
        page->evaluate("press('#new-receipt')");
        wait_for(*page, "!!document.getElementById('receipt-form')");
        page->evaluate("type('[name=purpose-0]', 'Potvrzení pro zaměstnavatele') && type('[name=amount-0]', '150,50')");
        page->evaluate("press('#save-receipt')");
        wait_for(*page, "!!document.querySelector('.print-screen')");
        return page;
    }

    static void print(DevTools& page) {
        page.evaluate("press('#print-confirm')");
        confirm(page);
    }
};

TEST_F(PrintUnreachableTest, APrintWithoutAPrintServiceSaysSoAtOnce) {
    const ClosedPort closed;
    const auto program = start({{"CUPS_SERVER", fmt::format("127.0.0.1:{}", closed.port())}});
    const auto page = receipt_print_view();
    // The clock starts before the press, so the measured time also holds the confirmation and the
    // drawing of the error.
    const auto pressed = std::chrono::steady_clock::now();
    print(*page);
    wait_for(*page, "!!document.querySelector('.print-actions .error')");
    // Not after the wait for a print service that does not answer, which is told in the same words.
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, printing::printer_limit);
    EXPECT_THAT(text_of(*page, ".print-actions .error"),
                testing::StartsWith("Na tomto počítači není k dispozici žádná tiskárna"));
    EXPECT_THAT(text_of(*page, ".print-actions .error"), testing::HasSubstr("(kód 1)"));
    // A failed print must give its button back, or the person could not try again without
    // reopening the view.
    EXPECT_TRUE(page->evaluate("ready('#print-confirm')").get<bool>());
    pictures(*page, "print-without-service");
    page->evaluate("press('.print-actions .quiet')");
    wait_for(*page, "!document.querySelector('.print-screen')");
    close(*program);
}

TEST_F(PrintUnreachableTest, APreviewClosesWhileItsPrintWaitsForASilentService) {
    // It takes the connection and never answers.
    const Listener silent;
    const auto program = start({{"CUPS_SERVER", fmt::format("127.0.0.1:{}", silent.port())}});
    const auto page = receipt_print_view();
    print(*page);
    wait_for(*page, "!!document.querySelector('.print-actions .busy')");
    // Esc, wherever the focus fell when the print button went grey.
    page->press_key("Escape");
    // Both conditions are needed: the view is gone, and the button that opens it again can be
    // pressed, as the next step does.
    wait_for(*page, "!document.querySelector('.print-screen') && ready('#print-receipt')");

    page->evaluate("press('#print-receipt')");
    wait_for(*page, "!!document.querySelector('.print-screen')");
    print(*page);
    wait_for(*page, "!!document.querySelector('.print-actions .busy')");
    // The second round closes the view with its own button where the first used Esc, again while
    // the print is waiting.
    page->evaluate("press('.print-actions .quiet')");
    wait_for(*page, "!document.querySelector('.print-screen')");
    close(*program);
}

}  // namespace
}  // namespace talvoran::test
