/*
 * Times how long the administration lists take to appear after a click, in a program window driven
 * through DevTools. It first fills a sandboxed database with large codebooks, then logs a window
 * in and walks a table of screens, five runs each. Before each timed click the window is taken to
 * another screen or tab, because the timer stops once the list's selector matches, and a list
 * still on the page would stop it at once. Medians are printed against an aim of 200 ms, which is
 * reported only and does not change the exit code.
 */
#include <fmt/format.h>

#include <algorithm>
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

// From the click until the frame after the list's rows, or its empty state, are drawn; the page measures itself.
constexpr char measure[] = R"((selector, click) => new Promise((done) => {
    const began = performance.now();
    document.querySelector(click).click();
    const check = () => document.querySelector(selector)
        ? requestAnimationFrame(() => setTimeout(() => done(performance.now() - began), 0))
        : requestAnimationFrame(check);
    check();
}))";

/// The list of a screen: its rows or its empty state.
std::string shown(const std::string& list) {
    // For day-care-list this gives "#day-care-list [role=option], #day-care-list
    // .list-state.empty", so a list without rows ends the timing too. The caller puts the text
    // inside a single-quoted JavaScript string, so it must not contain single quotes.
    return fmt::format("#{0} [role=option], #{0} .list-state.empty", list);
}

// click and away are CSS selectors with their #, while list is a plain element id. away stays
// empty where click is a menu entry, since open_menu leaves the screen by itself.
struct Screen {
    std::string name;
    /// What is clicked first, to leave the screen so that the click comes to it anew.
    std::string away;
    std::string click;
    std::string list;
};

}  // namespace

// Every list of the codebooks and the catalogues, from the click in the menu to the rows on screen, on the reference
// practice with a full procedure codebook and a workplace list of a thousand procedures.
int main() {
    try {
        test::Sandbox sandbox;
        sandbox.set_variable("APPDATA", (sandbox.home() / "appdata").string());
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server);
        auto db = server.connect(practice.database);
        db.execute(
            "INSERT IGNORE INTO cis_vykony (kod, nazev, odbornost_autorska, body) SELECT LPAD(seq, 5, '0'), "
            "CONCAT('Výkon číslo ', seq), LPAD(seq % 900, 3, '0'), seq % 700 FROM seq_1_to_10000");
        // The letter repeats every 26 numbers and the digits every 1000, so codes repeat after
        // 13,000: 1 and 13001 both give B001. The last thousand rows therefore meet codes already
        // inserted, and the duplicate clause renames them instead of failing.
        db.execute(
            "INSERT INTO cis_mkn10 (kod, nazev) SELECT CONCAT(CHAR(65 + seq % 26), LPAD(seq % 1000, 3, '0')), "
            "CONCAT('Diagnóza ', seq) FROM seq_1_to_14000 ON DUPLICATE KEY UPDATE nazev = VALUES(nazev)");
        test::Workstation workstation(server, practice.database);
        workstation.call("get_workplace_procedures", {{"workplaceId", 1}});  // the table's upkeep
        // Multiples of 7 from 00007 to 07000, all of them within the codes 00001 to 10000 inserted
        // above.
        db.execute(
            "INSERT INTO pracoviste_vykony (pracoviste_id, kod_vykonu) SELECT 1, LPAD(seq * 7, 5, '0') "
            "FROM seq_1_to_1000");
        bench::set_administrator_password(workstation);

        const test::Desktop desktop;
        bench::LoggedInWindow window(desktop, server.url(practice.database));
        test::DevTools& page = window.page();

        // Goes through the patient list first, so that the administration menu is opened anew on
        // each call. It stops when the entry for key is on the page and leaves the click on it to
        // the caller.
        const auto open_menu = [&](const std::string& key) {
            page.evaluate("document.getElementById('menu-patients').click(); true");
            page.wait_for("!!document.getElementById('patient-list')");
            page.evaluate("document.getElementById('menu-administration').click(); true");
            page.wait_for("!!document.getElementById('menu-" + key + "')");
        };
        const std::vector<Screen> screens = {
            {"Číselníky: verze", "", "#menu-codebooks", "codebook-versions"},
            {"Číselníky: prohledat", "#codebooks-tab-versions", "#codebooks-tab-search", "codebook-rows"},
            {"Katalogy: povolené výkony (1 000)", "", "#menu-catalogues", "workplace-procedures-list"},
            {"Katalogy: diagnózy pracoviště", "#catalogue-procedures", "#catalogue-diagnoses", "clinic-diagnoses-list"},
            {"Katalogy: jednodenní péče", "#catalogue-procedures", "#catalogue-day-care", "day-care-list"},
            {"Katalogy: přístroje", "#catalogue-procedures", "#catalogue-devices", "devices-list"},
            {"Katalogy: připravené texty", "#catalogue-procedures", "#catalogue-texts", "prepared-texts-list"},
            {"Katalogy: odesílající lékaři", "#catalogue-procedures", "#catalogue-doctors", "referring-doctors-list"},
            {"Katalogy: krevní skupiny", "#catalogue-procedures", "#catalogue-blood", "blood-groups-list"},
            {"Katalogy: zubní značky", "#catalogue-procedures", "#catalogue-dental", "dental-marks-list"},
            {"Katalogy: doprava", "#catalogue-procedures", "#catalogue-transport", "transport-codes-list"},
            {"Katalogy: rodinné stavy", "#catalogue-procedures", "#catalogue-marital", "marital-statuses-list"},
        };
        double slowest = 0;
        for (const Screen& screen : screens) {
            std::vector<double> runs;
            for (int run = 0; run < 5; ++run) {
                const bool catalogue = screen.click.starts_with("#catalogue-") || screen.click == "#menu-catalogues";
                const bool codebooks = !catalogue;
                // A menu entry is itself the timed click, so only the menu is opened here.
                // Dropping the six characters of "#menu-" turns "#menu-codebooks" into the key
                // "codebooks".
                if (screen.click.starts_with("#menu-")) {
                    open_menu(screen.click.substr(6));
                } else {
                    // The first run of a screen enters through the menu, as the previous screen
                    // may belong to the other group. Later runs find the away tab still there and
                    // skip that.
                    if (run == 0 || page.evaluate("!document.querySelector('" + screen.away + "')") == true) {
                        open_menu(codebooks ? "codebooks" : "catalogues");
                        page.evaluate("document.querySelector('#menu-" +
                                      std::string(codebooks ? "codebooks" : "catalogues") + "').click(); true");
                    }
                    page.wait_for("!!document.querySelector('" + screen.away + "')");
                    page.evaluate("document.querySelector('" + screen.away + "').click(); true");
                    // The old list has to be gone before the clock starts, or the first check
                    // would find its rows and report almost no time.
                    page.wait_for("!document.getElementById('" + screen.list + "')");
                }
                // The page returns the elapsed milliseconds as the value of its promise, so the
                // trip between this program and the browser is not part of the figure.
                runs.push_back(
                    page.evaluate(fmt::format("({})('{}', '{}')", measure, shown(screen.list), screen.click)));
            }
            const double ms = bench::median(runs);
            slowest = std::max(slowest, ms);
            fmt::print("{}: median {:.0f} ms\n", screen.name, ms);
            bench::print_figure({.name = fmt::format("{} on screen after the click, median of 5", screen.name),
                                 .measured = ms,
                                 .unit = "ms",
                                 .aim = "< 200"});
        }
        fmt::print("the slowest administration list: {:.0f} ms (at most 200)\n", slowest);
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
