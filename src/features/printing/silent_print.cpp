#include "features/printing/silent_print.h"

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

int print_page(platform::Window& window) {
    const std::string pdf = window.page_as_pdf();
    std::string printer;
    if (failure_of([&] { printer = printer_to_use(""); })) return printer_unavailable;
    if (failure_of([&] { spool_pdf({printer, "Talvoran", "iso_a4_210x297mm", false, pdf}); })) return print_failed;
    return 0;
}

}  // namespace

void print_displayed_page(platform::Window& window) {
    if (!window.shows_page()) fail("Nelze získat CoreWebView2.");
    // The print may outlast the answer; the thread then finishes it on its own.
    auto outcome = std::make_shared<std::promise<int>>();
    std::future<int> answer = outcome->get_future();
    std::thread([outcome, &window] {
        try {
            outcome->set_value(print_page(window));
        } catch (...) {
            outcome->set_exception(std::current_exception());
        }
    }).detach();
    if (answer.wait_for(answer_limit) != std::future_status::ready) {
        fail("Časový limit přímého tisku na tiskárnu vypršel.");
    }
    const int code = on_failure("Chyba při spuštění tichého tisku: ", [&] { return answer.get(); });
    if (code != 0) fail("Tiskárna není dostupná nebo tisk selhal (kód {}).", code);
}

}  // namespace talvoran::printing
