/*
 * Times three things a person does with prescriptions, inside the page and up to the drawn frame:
 * opening the tab, searching for a drug and saving. main opens the card of the busiest patient and
 * goes through them in that order, with the form opened for the searches used again for the first
 * save. timed() runs an action in the page and gets back the milliseconds until a condition holds.
 * Next to the drawn times, the search command, its statements and the card's command are timed
 * alone, to show which part of the wait is theirs.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "desktop.h"
#include "devtools.h"
#include "features/codebooks/codebook_search.h"
#include "figure.h"
#include "reference_practice.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/timing.h"
#include "support/workstation.h"
#include "window_bench.h"

using namespace talvoran;

namespace {

// The page measures itself: from the keystroke, or the click, until the frame after the condition holds is drawn.
constexpr char measure[] = R"((condition, action) => new Promise((done) => {
    const began = performance.now();
    action();
    const check = () => condition()
        ? requestAnimationFrame(() => setTimeout(() => done(performance.now() - began), 0))
        : requestAnimationFrame(check);
    check();
}))";

// put() replaces the whole text and sends one input event, so a word counts as one keystroke. It
// calls the setter of the element's prototype because page frameworks may put their own value
// property on the field to notice changes; a plain assignment would go through that, and the event
// could then be ignored as no change.
constexpr char helpers[] = R"(
window.put = (selector, value) => {
    const e = document.querySelector(selector);
    e.focus();
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(e), 'value').set.call(e, value);
    e.dispatchEvent(new Event('input', {bubbles: true}));
};
true)";

// The form's panel gives its first field the focus once it is drawn; typing starts after that, as a person's does.
constexpr char opened_form[] =
    "!!document.getElementById('item-search') && !!document.activeElement?.closest('#prescription-panel')";

template <class Work>
double milliseconds_of(Work work) {
    const auto started = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// Both arguments are script source, pasted into functions of their own. The condition must not
// hold before the action, or the time ends at the next frame. As the page's own clock gives the
// result, the way from this process to the page and back is not in it.
double timed(test::DevTools& page, const std::string& condition, const std::string& action) {
    return page.evaluate(fmt::format("({})(() => {}, () => {{ {}; }})", measure, condition, action)).get<double>();
}

}  // namespace

// The prescriptions tab of the 900-visit patient on the reference practice: the tab on screen, a codebook search's
// keystroke to its list, and a prescription saved with the card loaded again.
int main() {
    try {
        // These objects are destroyed in reverse order: the window goes before the desktop it was
        // opened on, then the workstation, the connection and the server, and the sandbox last.
        // Moving a declaration changes that order.
        test::Sandbox sandbox;
        sandbox.set_variable("APPDATA", (sandbox.home() / "appdata").string());
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server);
        const Db db = server.connect(practice.database);
        test::Workstation workstation(server, practice.database);
        bench::set_administrator_password(workstation);
        const test::Desktop desktop;
        bench::LoggedInWindow window(desktop, server.url(practice.database));
        test::DevTools& page = window.page();
        page.evaluate(helpers);
        // The search below filters this list, so the whole practice must have arrived first.
        page.wait_for("document.getElementById('patient-count')?.textContent.includes(' z 20000')");
        const std::string number = db.one<std::string>(
            "SELECT REPLACE(rodne_cislo, '/', '') FROM pacienti WHERE id = ?", practice.busiest_patient_id);
        page.evaluate(fmt::format("put('#search', '{}'); true", number));
        // Exactly one patient is left when the count starts with "1 z"; the space keeps "10 z" or
        // "1000 z" from matching. The first row clicked next is then surely the patient meant.
        page.wait_for("document.getElementById('patient-count').textContent.startsWith('1 z')");
        page.evaluate(
            "document.querySelector('[data-patient]').click(); document.getElementById('open-patient').click(); true");
        page.wait_for("!!document.querySelector('#visit-list [data-visit]')");

        std::vector<double> tabs;
        for (int run = 0; run < 5; ++run) {
            tabs.push_back(
                timed(page, "document.querySelector('#prescription-list .list-row, #prescription-list .list-state')",
                      "document.getElementById('tab-prescriptions').click()"));
            // Back to the visits after each run, and on until they are drawn, so that the next run
            // starts without the prescriptions on screen and its condition is false at the click.
            page.evaluate("document.getElementById('tab-visits').click(); true");
            page.wait_for("!!document.querySelector('#visit-list [data-visit]')");
        }
        fmt::print("the prescriptions tab of the 900-visit patient: median {:.0f} ms (at most 200)\n",
                   bench::median(tabs));
        bench::print_figure(
            {.name = "The prescriptions tab of the 900-visit patient on screen after the click, median of 5",
             .measured = bench::median(tabs),
             .unit = "ms",
             .aim = "< 200"});

        page.evaluate("document.getElementById('tab-prescriptions').click(); true");
        page.wait_for("!!document.getElementById('new-prescription')");
        page.evaluate("document.getElementById('new-prescription').click(); true");
        page.wait_for(opened_form);
        // Each search until its own hits are drawn: the first hit then matches what was typed. One word follows another
        // of a different drug, so that the hits of the word before never match.
        std::vector<double> keystrokes, commands;
        for (const char* typed :
             {"par", "iba", "hel", "nol", "age", "apo", "para", "ibal", "heli", "nolp", "agen", "apo-"}) {
            // Without a hit the text is empty and cannot contain the word, so the wait goes on
            // through an empty list. The hit is put in lower case because the words typed are.
            keystrokes.push_back(timed(
                page,
                fmt::format("(document.querySelector('#item-search-hits li .code')?.parentElement.textContent ?? '')"
                            ".toLowerCase().includes('{}')",
                            typed),
                fmt::format("put('#item-search', '{}')", typed)));
            // The same word is sent once more straight to the command, with nothing drawn, so the
            // difference from the keystroke's time is what the page adds. This call comes second
            // and may gain from what the server kept of the first.
            commands.push_back(page.evaluate(fmt::format(
                "(() => {{ const began = performance.now(); return talvoran.invoke('search_external_codebook', "
                "{{codebookKey: 'recept_leky', query: '{}', limit: 30}}).then(() => performance.now() - began); }})()",
                typed)));
        }
        // median() sorts a copy, so the keystrokes keep the order in which they were typed and
        // front() is still the first one after the start. Of twelve values the median takes the
        // seventh smallest, not the mean of the middle two.
        fmt::print(
            "a codebook keystroke to its list: median {:.0f} ms, slowest {:.0f} ms, the first after the start {:.0f} "
            "ms; the search command alone: median {:.0f} ms (at most 100)\n",
            bench::median(keystrokes), *std::max_element(keystrokes.begin(), keystrokes.end()), keystrokes.front(),
            bench::median(commands));
        bench::print_figure({.name = "The first keystroke in the drug search after the start, to its drawn list",
                             .measured = keystrokes.front(),
                             .unit = "ms",
                             .aim = "< 100"});
        {
            // Where the command's time goes: its statements bare, on a connection of their own.
            const std::string select = codebooks::codebook_search_statement("recept_leky");
            std::vector<double> selects, counts;
            for (const char* typed : {"par", "iba", "hel", "nol", "age", "apo"}) {
                const std::string pattern = fmt::format("%{}%", typed);
                // The statement takes the typed word, the same pattern three times and the limit,
                // in this order. The limit of 30 is the one passed to the command above, so that
                // both do comparable work.
                selects.push_back(milliseconds_of(
                    [&] { db.all<std::tuple<std::string>>(select, typed, pattern, pattern, pattern, 30); }));
                counts.push_back(milliseconds_of([&] { db.one<std::int64_t>("SELECT COUNT(*) FROM cis_sukl_lp"); }));
            }
            fmt::print("the drug search's statements bare: the search {:.1f} ms, the count {:.1f} ms\n",
                       bench::median(selects), bench::median(counts));
        }
        bench::print_figure({.name = "A keystroke in the drug search of 60,000 to its drawn list, median of 12",
                             .measured = bench::median(keystrokes),
                             .unit = "ms",
                             .bare = bench::median(commands),
                             .aim = "< 100"});

        // The first save takes the first hit of the last word searched above, "apo-", from the
        // form that is still open.
        page.evaluate("document.querySelector('#item-search-hits [role=option]').click(); true");
        page.wait_for("!!document.getElementById('item-0')");
        std::vector<double> saves;
        for (int run = 0; run < 5; ++run) {
            // Saving closes the form, so each later run opens a new one and picks a drug again.
            // All of this happens outside the measured time, as does filling in the dosage.
            if (run > 0) {
                page.evaluate("document.getElementById('new-prescription').click(); true");
                page.wait_for(opened_form);
                page.evaluate("put('#item-search', 'paralen'); true");
                page.wait_for("!!document.querySelector('#item-search-hits [role=option]')");
                page.evaluate("document.querySelector('#item-search-hits [role=option]').click(); true");
                page.wait_for("!!document.getElementById('item-0')");
            }
            page.evaluate("put('#item-0-dosage', '1-0-1'); true");
            // Both halves are needed: the form must be gone and the detail of a prescription drawn
            // with its status. The next run can then start from a finished card.
            saves.push_back(timed(page,
                                  "!document.getElementById('prescription-form') && "
                                  "!!document.querySelector('#prescription-detail #rx-status')",
                                  "document.getElementById('save-prescription').click()"));
        }
        fmt::print("a prescription saved and the card loaded again: median {:.0f} ms (at most 300)\n",
                   bench::median(saves));
        {
            // Where the save's time goes: the card that it reads twice, asked for from the page and read there.
            std::vector<double> cards;
            for (int run = 0; run < 5; ++run) {
                // The clock stops when the reply has reached the page, before anything is drawn
                // from it.
                cards.push_back(page.evaluate(fmt::format(
                    "(() => {{ const began = performance.now(); return talvoran.invoke('get_patient_clinical_card', "
                    "{{patientId: {}}}).then(() => performance.now() - began); }})()",
                    practice.busiest_patient_id)));
            }
            fmt::print("  the 900-visit card asked for from the page: median {:.0f} ms\n", bench::median(cards));
        }
        // Each run adds one more prescription to the patient, so the card grows by a row from one
        // save to the next, which is little beside its 900 visits.
        bench::print_figure({.name = "A prescription saved and the 900-visit card loaded again, median of 5",
                             .measured = bench::median(saves),
                             .unit = "ms",
                             .aim = "< 300"});
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
