#include "features/printing/silent_print.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "core/failure.h"
#include "features/printing/cups_queue.h"

namespace talvoran::printing {
namespace {

constexpr std::chrono::seconds answer_limit{25};

/// Code 1: no printer to print on; code 2: anything else went wrong.
constexpr int printer_unavailable = 1;
constexpr int print_failed = 2;

struct Outcomes {
    std::promise<bool> printer_found;
    std::promise<int> printed;
    // Set once the person was told that nothing prints: a service that answers later prints nothing either.
    std::atomic<bool> given_up = false;
};

/// The printer is asked for first: without one, nothing is drawn.
int print_page(platform::Window& window, Outcomes& outcomes) {
    std::string printer;
    const bool found = !failure_of([&] { printer = printer_to_use(""); });
    outcomes.printer_found.set_value(found);
    if (!found || outcomes.given_up) return printer_unavailable;
    const std::string pdf = window.page_as_pdf();
    if (failure_of([&] { spool_pdf({printer, "Talvoran", "iso_a4_210x297mm", false, pdf}); })) return print_failed;
    return 0;
}

}  // namespace

void print_displayed_page(platform::Window& window) {
    if (!window.shows_page()) fail("Nelze získat CoreWebView2.");
    const auto started = std::chrono::steady_clock::now();
    // The print may outlast the answer; the thread then finishes it on its own.
    auto outcomes = std::make_shared<Outcomes>();
    std::future<bool> printer_found = outcomes->printer_found.get_future();
    std::future<int> answer = outcomes->printed.get_future();
    std::thread([outcomes, &window] {
        try {
            outcomes->printed.set_value(print_page(window, *outcomes));
        } catch (...) {
            // A fault before the printer was known must not keep the answer waiting for it.
            try {
                outcomes->printer_found.set_value(false);
            } catch (const std::future_error&) {
            }
            outcomes->printed.set_exception(std::current_exception());
        }
    }).detach();
    if (printer_found.wait_for(printer_limit) != std::future_status::ready) {
        outcomes->given_up = true;
        // A printer found just now may already be printing: then its answer is awaited as usual.
        if (printer_found.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            fail_as(RefusalKind::no_printer,
                    fmt::format("Tiskárna není dostupná nebo tisk selhal (kód {}).", printer_unavailable));
    }
    if (answer.wait_until(started + answer_limit) != std::future_status::ready) {
        fail_as(RefusalKind::timed_out, "Časový limit přímého tisku na tiskárnu vypršel.");
    }
    const int code = on_failure("Chyba při spuštění tichého tisku: ", [&] { return answer.get(); });
    if (code != 0)
        fail_as(code == printer_unavailable ? RefusalKind::no_printer : RefusalKind::other,
                fmt::format("Tiskárna není dostupná nebo tisk selhal (kód {}).", code));
}

}  // namespace talvoran::printing
