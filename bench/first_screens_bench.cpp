/*
 * Opens the program's window on a generated practice, lets the page time its own screens and
 * prints a median for each. The logins are repeated first; the loop after them goes back and forth
 * between the patient list and the connection screen, so that the latter is opened afresh in each
 * round. The page's answers are collected as JSON and turned into one number by report, which also
 * prints the spread. The exit code tells only whether the run got through: missed aims still
 * return 0, and an exception returns 1.
 */
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "desktop.h"
#include "devtools.h"
#include "figure.h"
#include "reference_practice.h"
#include "support/sandbox.h"
#include "window_bench.h"

using namespace talvoran;
using nlohmann::json;

namespace {

// The number is used for the logins and for the loop, and is written into the figures' names, so
// they stay true when it is changed.
constexpr int runs = 5;

// Each element carries "ms" and, for a wait that ran out, a negative "ms" with "what" describing
// it. The first such element ends the report with -1 in place of a median. The vector must not be
// empty, because the fastest and slowest values are read through iterators into it.
double report(const std::string& name, const std::vector<json>& measured) {
    std::vector<double> times;
    for (const auto& each : measured) {
        if (each.at("ms").get<double>() < 0) {
            fmt::print("{}: nothing after 30 s: {}\n", name, each.at("what").dump());
            return -1;
        }
        times.push_back(each.at("ms"));
    }
    const double ms = bench::median(times);
    fmt::print("{}: median {:.0f} ms, fastest {:.0f}, slowest {:.0f} ms\n", name, ms,
               *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
    return ms;
}

}  // namespace

// The two screens of a day's start in the real window on the reference practice, each measured five times: the
// patient list after the login, and the connection's state and the database's totals after Správa → Připojení k
// databázi.
int main() {
    try {
        test::Sandbox sandbox;
        // Whatever looks up APPDATA is led into the sandbox's home, away from the user's own data.
        sandbox.set_variable("APPDATA", (sandbox.home() / "appdata").string());
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server);
        test::Workstation workstation(server, practice.database);
        bench::set_administrator_password(workstation);
        const test::Desktop desktop;
        bench::LoggedInWindow window(desktop, server.url(practice.database));
        auto& page = window.page();
        // While the count is not on the page yet, the optional chaining makes this undefined and
        // not an error, so it can be asked again and again.
        const auto patients_shown = "document.getElementById('patient-count')?.textContent.includes(' z 20000')";
        // This is also true while there is no #patient-list at all. It says that no list is busy,
        // not that one is shown, which is why the loop below waits for the count first.
        const auto patients_asked = "!document.querySelector('#patient-list[aria-busy=true]')";
        page.wait_for(patients_shown);

        // The last condition asks for a drawn row as well as the full count, since the count's
        // text alone does not prove that a patient is on screen.
        const auto [first_rows, whole] = bench::measure_logins(
            page, runs, patients_asked,
            fmt::format("{} && document.querySelector('#patient-list [data-patient]')", patients_shown));
        bench::print_figure(
            {.name = fmt::format("Pacienti (20,000): the first rows on screen after the login, median of {}", runs),
             .measured = report("the first rows after the login", first_rows),
             .unit = "ms",
             .aim = "< 300"});
        bench::print_figure(
            {.name = fmt::format("Pacienti (20,000): the whole list on screen after the login, median of {}", runs),
             .measured = report("the whole list after the login", whole),
             .unit = "ms"});

        std::vector<json> states, totals;
        for (int run = 0; run < runs; ++run) {
            // The round starts only when no patient list is loading, and the same wait comes again
            // before the menu is opened, so that the list's work does not run into the time of the
            // connection screen.
            page.wait_for(patients_asked);
            page.evaluate("press('#menu-patients')");
            page.wait_for(patients_shown);
            page.wait_for(patients_asked);
            page.evaluate("press('#menu-administration')");
            // The entry has to exist before the measured press, so opening the administration menu
            // is not part of the time.
            page.wait_for("!!document.getElementById('menu-connection')");
            // Both measurements start together: the first presses the entry, the second has an
            // empty action and just waits for the totals, so both count from the same press. The
            // promise is kept on window and the trailing true is returned at once; the next
            // evaluate then collects the results in the order in which they were listed, state
            // first and totals second.
            page.evaluate(
                "window.connectionMeasured = Promise.all([measure(() => press('#menu-connection'), () => "
                "document.getElementById('connection-status')), measure(() => {}, () => "
                "document.getElementById('connection-totals'))]); true");
            const json both = page.evaluate("connectionMeasured");
            states.push_back(both.at(0));
            totals.push_back(both.at(1));
        }
        bench::print_figure(
            {.name = fmt::format("Správa → Připojení k databázi: the connection's state on screen, median of {}", runs),
             .measured = report("the connection's state", states),
             .unit = "ms",
             .aim = "< 200"});
        bench::print_figure(
            {.name = fmt::format("Správa → Připojení k databázi: the database's totals on screen, median of {}", runs),
             .measured = report("the database's totals", totals),
             .unit = "ms"});
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
