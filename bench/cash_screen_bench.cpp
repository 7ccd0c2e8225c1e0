/*
 * Opens the program's window on a generated practice with 100,000 receipts and times how long the
 * receipt overview takes to appear. The receipts are added only after a first call has made their
 * tables, and the window opens after that. Each of seven runs goes back to the patient list, then
 * clicks the cash menu entry from a script in the page that keeps its own time. The median of the
 * runs is the figure.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <unistd.h>

#include "desktop.h"
#include "devtools.h"
#include "figure.h"
#include "reference_practice.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/workstation.h"
#include "window_bench.h"

using namespace talvoran;

namespace {

// The figure's name below spells this number out, so the two have to be changed together.
constexpr int receipts = 100'000;

// The page measures itself: from the click until the frame after the list is drawn.
constexpr char measure[] = R"((selector, action) => new Promise((done) => {
    const began = performance.now();
    action();
    const check = () => document.querySelector(selector)
        ? requestAnimationFrame(() => setTimeout(() => done(performance.now() - began), 0))
        : requestAnimationFrame(check);
    check();
}))";

}  // namespace

// The practice's receipt overview at 100,000 receipts, from the click on its menu entry, in the real window.
int main() {
    try {
        test::Sandbox sandbox;
        sandbox.set_variable("APPDATA", (sandbox.home() / "appdata").string());
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server);
        test::Workstation workstation(server, practice.database);
        bench::set_administrator_password(workstation);
        workstation.call("get_patient_cash_receipts", {{"patientId", 0}});  // the receipt tables
        bench::add_receipts(server.connect(practice.database), receipts);

        const test::Desktop desktop;
        bench::LoggedInWindow window(desktop, server.url(practice.database));
        test::DevTools& page = window.page();

        std::vector<double> shown;
        for (int run = 0; run < 7; ++run) {
            // Leaves the receipt overview before each run: were its rows still in the page, the
            // first check would find them and end the measurement at once. The trailing true gives
            // the evaluation a plain value, as click() returns none.
            page.evaluate("document.getElementById('menu-patients').click(); true");
            page.wait_for("!!document.getElementById('patient-list')");
            // The script goes in as an argument, not as part of the format string, so its braces
            // need no doubling. The selector also accepts the list's empty state, so an empty list
            // ends the wait too; the count read after the runs shows what the list held.
            shown.push_back(page.evaluate(fmt::format(
                "({})('#practice-receipt-list .list-rows [role=option], #practice-receipt-list .list-state.empty', "
                "() => document.getElementById('menu-practice-cash').click())",
                measure)));
        }
        const std::string count = page.evaluate("document.getElementById('receipts-count').textContent");
        fmt::print("the receipt overview at {} receipts ({}) on screen: median {:.0f} ms (at most 300)\n", receipts,
                   count, bench::median(shown));
        bench::print_figure({.name = "The receipt overview at 100000 receipts on screen after the click, median of 7",
                             .measured = bench::median(shown),
                             .unit = "ms",
                             .aim = "< 300"});
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
