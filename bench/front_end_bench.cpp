/*
 * Drives the real program on a test desktop through DevTools and prints how long its user waits,
 * from the login screen to a restore. The start is timed from here against a bare web view; later
 * clicks and keystrokes are timed inside the page by the script in `measure`. After the start-up
 * runs, one process serves all sections, and their order matters: the login opens the lists, the
 * busiest patient's card stays open for its tabs, and the backup makes the archive that is
 * restored. Missed aims are only printed, so the result is 0 unless an exception makes it 1.
 */
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <unistd.h>

#include "desktop.h"
#include "devtools.h"
#include "figure.h"
#include "reference_practice.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/timing.h"
#include "support/workstation.h"

using namespace talvoran;

namespace {

using Clock = std::chrono::steady_clock;

// Takes a copy, so sorting leaves the caller's order alone. It returns the element at size / 2:
// the third of five values, or the seventh of twelve, the upper of the two middle ones. The values
// must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A running program together with the port on which its page can be reached. It owns the process
// through a unique_ptr, so it can be moved but not copied.
struct Started {
    std::unique_ptr<platform::Process> process;
    std::uint16_t port = 0;
};

// The port is chosen before the process is made, because Qt WebEngine reads it from the
// environment at its start. The function does not wait for the page: on return the port may not be
// listening yet, and time_to has to allow for that.
Started start(const test::Desktop& desktop, const fs::path& program, const std::string& database_url) {
    Started started{.port = test::reserved_port()};
    started.process = std::make_unique<platform::Process>(
        platform::Program{.path = program,
                          .environment = {{"DISPLAY", desktop.display()},
                                          {"QTWEBENGINE_REMOTE_DEBUGGING", fmt::format("127.0.0.1:{}", started.port)},
                                          {"DATABASE_URL", database_url},
                                          // As the program itself does for the superuser, so that both start alike.
                                          {"QTWEBENGINE_DISABLE_SANDBOX", geteuid() == 0 ? "1" : ""}}});
    return started;
}

/// From the program's start until its page shows what `ready` asks, in milliseconds.
double time_to(const test::Desktop& desktop, const fs::path& program, const std::string& url,
               const std::string& database_url, const std::string& ready) {
    const auto began = Clock::now();
    Started started = start(desktop, program, database_url);
    // The bare view names its page as the engine likes; it shows only that one.
    std::string address = url;
    // With a given url the loop is skipped. Otherwise it asks without a pause, so that no sleep is
    // added to the measured start, and a page listed without an address yet counts as not ready.
    while (address.empty()) {
        try {
            const auto pages = test::DevTools::pages(started.port);
            if (!pages.empty() && !pages.front().empty()) address = pages.front();
        } catch (const std::exception&) {
            // not listening yet
        }
    }
    test::DevTools page(started.port, address);
    // The script serves both as the wait's description and as its condition. Only a JSON true ends
    // the wait, so `ready` must yield a boolean, which is why the callers write "!!" before an
    // element.
    test::wait_until(ready, [&] { return page.evaluate(ready) == true; });
    // The time is taken before the process is killed, so the shutdown is not counted.
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    started.process->kill();
    return ms;
}

// The page measures itself: from the keystroke, or the click, until the frame after the change is drawn.
constexpr char measure[] = R"((selector, action) => new Promise((done) => {
    const began = performance.now();
    action();
    const check = () => document.querySelector(selector)
        ? requestAnimationFrame(() => setTimeout(() => done(performance.now() - began), 0))
        : requestAnimationFrame(check);
    check();
}))";

// Builds the source of a JavaScript function that `measure` can run as its action. The value is
// set through the prototype's setter because a framework such as React puts its own setter on the
// element and would otherwise see no change when the input event arrives. The doubled braces are
// fmt's escapes. The text lands between single quotes as it is, so it must hold no quote,
// backslash or line break.
std::string type(const std::string& text) {
    return fmt::format(
        "() => {{ const e = document.getElementById('search'); "
        "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(e, '{}'); "
        "e.dispatchEvent(new Event('input', {{bubbles: true}})); }}",
        text);
}

}  // namespace

// The window's start, the patient list's search, the longest card and a visit of it in its form, on the reference
// practice.
int main() {
    try {
        test::Sandbox sandbox;
        sandbox.set_variable("APPDATA", (sandbox.home() / "appdata").string());
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server);
        // Gives the user a known password through the program's own command. The name and the
        // password must match the ones typed into the login form further down.
        test::Workstation(server, practice.database)
            .call("save_app_user_access", {{"input",
                                            {{"actorUsername", "talvoran"},
                                             {"userId", 1},
                                             {"username", "talvoran"},
                                             {"newPassword", "Mereni-heslo-1"},
                                             {"fullName", "Správce"},
                                             {"role", "Správce"},
                                             {"defaultWorkplaceId", 1},
                                             {"allowedWorkplaceIds", {1}}}}});
        {
            // The busiest patient's other records, so that their tabs draw lists and not empty notes.
            const Db db = server.connect(practice.database);
            // Thirty records of each kind, one a month back from December 2026: n = 0 is dated
            // 2026-12-01 and n = 29 is dated 2024-07-01. The certificate number also takes in n,
            // so n = 7 gives 12345678250007.
            for (int n = 0; n < 30; ++n) {
                db.execute(
                    "INSERT INTO neschopenky (pacient_id, cislo_pn, typ_pn, datum_vystaveni, neschopnost_od, "
                    "diagnoza_vstupni, odeslana_cssz, komunikacni_log) VALUES (?, ?, 'standard', "
                    "DATE_SUB('2026-12-01', INTERVAL ? MONTH), DATE_SUB('2026-12-01', INTERVAL ? MONTH), 'J069', "
                    "TRUE, REPEAT('01.01.2025 08:00:00\nOdeslání neschopenky\n\n', 5))",
                    practice.busiest_patient_id, fmt::format("12345678{:06}", 250000 + n), n, n);
                db.execute(
                    "INSERT INTO ockovani_isin (pacient_id, datum_aplikace, nazev_vakciny, sarze, poradi_davky) "
                    "VALUES (?, DATE_SUB('2026-12-01', INTERVAL ? MONTH), 'Tetavax', 'AB12', 1)",
                    practice.busiest_patient_id, n);
                db.execute(
                    "INSERT INTO npez_posudky_zadanky (pacient_id, datum_vystaveni, cislo_dokladu) "
                    "VALUES (?, DATE_SUB('2026-12-01', INTERVAL ? MONTH), ?)",
                    practice.busiest_patient_id, n, fmt::format("P-{}", n));
            }
        }
        const test::Desktop desktop;
        const std::string url = server.url(practice.database);
        const fs::path program = test::built_program("talvoran");
        const fs::path bare = test::built_program("bare_web_view");

        time_to(desktop, bare, "", url, "!!document.getElementById('ready')");  // warm caches
        std::vector<double> bare_ms, login_ms;
        // The two programs take turns, so that a slow spell of the machine falls on both and not
        // on one side of the ratio.
        for (int run = 0; run < 5; ++run) {
            bare_ms.push_back(time_to(desktop, bare, "", url, "!!document.getElementById('ready')"));
            login_ms.push_back(
                time_to(desktop, program, "talvoran://app/index.html", url, "!!document.getElementById('login')"));
        }
        // The ratio is that of the two medians, not a median of five ratios.
        fmt::print("bare web view: {:.0f} ms; login screen: {:.0f} ms; ratio {:.2f} (at most 3)\n", median(bare_ms),
                   median(login_ms), median(login_ms) / median(bare_ms));
        bench::print_figure({.name = "The login screen up, from the program's start, against a bare web view's page",
                             .measured = median(login_ms),
                             .unit = "ms",
                             .bare = median(bare_ms),
                             .aim = "ratio <= 3"});

        // This process stays up for the rest of the measurements; the ones started by time_to have
        // been killed by now.
        Started started = start(desktop, program, url);
        test::DevTools page(started.port, "talvoran://app/index.html");
        page.wait_for("!!document.getElementById('login')");
        // Fills both fields with the same setter and input event as `type`, and adds focusout, as
        // when a user leaves a field. The workplace choice must then appear before the form is
        // submitted.
        page.evaluate(R"((() => {
            const set = (name, value) => {
                const e = document.querySelector(`[name=${name}]`);
                Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(e, value);
                e.dispatchEvent(new Event('input', {bubbles: true}));
                e.dispatchEvent(new Event('focusout', {bubbles: true}));
            };
            set('username', 'talvoran');
            set('password', 'Mereni-heslo-1');
            return true;
        })())");
        page.wait_for("!!document.querySelector('[name=workplaceId]')");
        // A click yields undefined, so the trailing true gives evaluate a plain value to bring
        // back. The same ending is used for the other clicks that are not measured.
        page.evaluate("document.getElementById('login-submit').click(); true");
        page.wait_for("document.getElementById('patient-count')?.textContent.includes(' z 20000')");

        std::vector<double> keystrokes;
        // Letters are added and taken away, then digits of a birth number, so the filter both
        // narrows and widens. The empty texts bring the whole list back.
        for (const char* text : {"n", "no", "nov", "nova", "nov", "no", "n", "", "8", "85", "855", ""}) {
            // #patient-list is already on the page, so `measure` finds it right after the action.
            // The time is therefore the handling of the input event plus the next frame; the
            // timeout set inside the frame callback runs once that frame has been handled.
            keystrokes.push_back(page.evaluate(fmt::format("({})('#patient-list', {})", measure, type(text))));
        }
        fmt::print("a keystroke in the list of 20,000: median {:.1f} ms, slowest {:.1f} ms (at most 50)\n",
                   median(keystrokes), *std::max_element(keystrokes.begin(), keystrokes.end()));
        bench::print_figure({.name = "A keystroke filtering 20,000 patients, to the next drawn frame, median of 12",
                             .measured = median(keystrokes),
                             .unit = "ms",
                             .aim = "< 50"});

        // Kept for the tab measurements after the loop, where the same patient has to be found
        // again. The slash is removed, so the search gets digits only.
        const std::string busiest_number =
            server.connect(practice.database)
                .one<std::string>("SELECT REPLACE(rodne_cislo, '/', '') FROM pacienti WHERE id = ?",
                                  practice.busiest_patient_id);
        std::vector<double> cards, visits;
        for (int run = 0; run < 5; ++run) {
            // Clears the search. The returned time is dropped; `measure` is used here for its wait
            // until the next frame.
            page.evaluate(fmt::format("({})('#patient-count', {})", measure, type("")));
            // Selects the first drawn row and opens it within one action, so the measured time
            // runs from the selection. There are no arguments: format is called only to turn the
            // doubled braces into single ones.
            const std::string open = fmt::format(
                "() => {{ const row = document.querySelector('[data-patient]'); row.click(); "
                "document.getElementById('open-patient').click(); }}");
            // The busiest patient is found by its id among the rows drawn after a search by birth number.
            const std::string number =
                server.connect(practice.database)
                    .one<std::string>("SELECT REPLACE(rodne_cislo, '/', '') FROM pacienti WHERE id = ?",
                                      practice.busiest_patient_id);
            page.evaluate(fmt::format("({})('#patient-count', {})", measure, type(number)));
            const std::string found = page.evaluate("document.getElementById('patient-count').textContent");
            // The row clicked next is simply the first one, so the search must have found exactly
            // one patient. The space in "1 z" matters: a count such as "12 z 20000" is refused.
            if (!found.starts_with("1 z")) fail("the busiest patient's birth number {} finds {}", number, found);
            // No visit row exists while the patient list is shown, so here `measure` asks frame
            // after frame until the card has drawn its first visit.
            cards.push_back(page.evaluate(fmt::format("({})('#visit-list [data-visit]', {})", measure, open)));
            // The newest visit into its form in the panel beside the list, with its stored date shown.
            visits.push_back(page.evaluate(fmt::format(
                "({})('#visit-form [name=date]', () => document.querySelector('#visit-list [data-edit]').click())",
                measure)));
            // The panel is closed and the list reopened, each with a wait. A form or visit row
            // left on the page would satisfy the next round's selector at its first check and give
            // a time far too short.
            page.evaluate("document.querySelector('#visit-panel [aria-label=\"Zavřít panel\"]').click(); true");
            page.wait_for("!document.getElementById('visit-form')");
            page.evaluate("document.getElementById('back-to-list').click(); true");
            page.wait_for("document.getElementById('patient-count')?.textContent.includes(' z 20000')");
        }
        fmt::print("the 900-visit card on screen: median {:.0f} ms (at most 300)\n", median(cards));
        bench::print_figure({.name = "The 900-visit card on screen after the click, median of 5",
                             .measured = median(cards),
                             .unit = "ms",
                             .aim = "< 300"});
        fmt::print("a visit of that card into its form: median {:.0f} ms (at most 100)\n", median(visits));
        bench::print_figure({.name = "A visit of the 900-visit card opened into its form, median of 5",
                             .measured = median(visits),
                             .unit = "ms",
                             .aim = "< 100"});

        // Each tab of the busiest card, from the click on the tab to its list drawn.
        page.evaluate(fmt::format("({})('#patient-count', {})", measure, type(busiest_number)));
        // Opens the card without timing it. The wait that follows keeps the loading of the visits
        // out of the first tab's time.
        page.evaluate(
            "document.querySelector('[data-patient]').click(); "
            "document.getElementById('open-patient').click(); true");
        page.wait_for("!!document.querySelector('#visit-list [data-visit]')");
        // Each tuple holds the end of the tab button's id, the selector of a drawn row and the
        // title for the printout: "sick_leave" is clicked as tab-sick_leave. The selectors ask for
        // real rows, which the records inserted at the start provide.
        for (const auto& [tab, drawn, title] : {std::tuple{"sick_leave", "#sick-leave-list .list-row", "Neschopenky"},
                                                std::tuple{"vaccinations", "#vaccination-list .list-row", "Očkování"},
                                                std::tuple{"medical_reports", "#npez-list .list-row", "Zprávy"}}) {
            std::vector<double> tabs;
            for (int run = 0; run < 5; ++run) {
                // Every run sets out from the visits tab with its list drawn, so the measured
                // click is a real change of tab and not a click on the tab already open.
                page.evaluate("document.getElementById('tab-visits').click(); true");
                page.wait_for("!!document.querySelector('#visit-list [data-visit]')");
                tabs.push_back(page.evaluate(
                    fmt::format("({})('{}', () => document.getElementById('tab-{}').click())", measure, drawn, tab)));
            }
            fmt::print("the tab {} of the 900-visit card on screen: median {:.0f} ms (at most 200)\n", title,
                       median(tabs));
            bench::print_figure({.name = fmt::format("The tab {} of the 900-visit card on screen after the click, "
                                                     "median of 5",
                                                     title),
                                 .measured = median(tabs),
                                 .unit = "ms",
                                 .aim = "< 200"});
        }

        // A month of the diary, with about 30 entries a working day, from the click on "Měsíc" to the entries drawn.
        server.connect(practice.database)
            .execute(
                "INSERT INTO kalendar_udalosti (pacient_id, datum_od, cas_od, predmet) "
                "SELECT pacient_id, CURDATE() - INTERVAL (id % 40) DAY + INTERVAL 5 DAY, cas, 'Kontrola' "
                "FROM navstevy WHERE id % 200 = 0");
        page.evaluate("document.getElementById('menu-calendar').click(); true");
        page.wait_for("!!document.getElementById('calendar-month')");
        std::vector<double> months;
        // Each run goes to the week first and waits for an entry there, so the month has to be
        // drawn again by the measured click. The two selectors differ in the grid's class, so
        // entries of the week cannot end the wait for the month.
        for (int run = 0; run < 5; ++run) {
            page.evaluate("document.getElementById('calendar-week').click(); true");
            page.wait_for("!!document.querySelector('.calendar-grid.week [data-event]')");
            months.push_back(page.evaluate(fmt::format(
                "({})('.calendar-grid.month [data-event]', () => document.getElementById('calendar-month').click())",
                measure)));
        }
        fmt::print("a month of the diary on screen: median {:.0f} ms (at most 200)\n", median(months));
        bench::print_figure(
            {.name = "A month of the diary (about 1,000 entries) on screen after the click, median of 5",
             .measured = median(months),
             .unit = "ms",
             .aim = "< 200"});

        // The longest gap between two drawn frames since `start_frames`; a new start ends the last recording.
        const auto start_frames = [&] {
            // Every start puts a new object into window.frameGaps, and a tick that finds an object
            // other than its own stops asking for frames. Work that blocks the page delays the
            // next tick and so shows as a gap: ticks at 0, 16 and 216 ms leave a longest gap of
            // 200.
            page.evaluate(R"((() => {
                const gaps = (window.frameGaps = { longest: 0 });
                let last = performance.now();
                const tick = (now) => {
                    if (window.frameGaps !== gaps) return;
                    gaps.longest = Math.max(gaps.longest, now - last);
                    last = now;
                    requestAnimationFrame(tick);
                };
                requestAnimationFrame(tick);
                return true;
            })())");
        };
        // Reads the longest gap so far without ending the recording, so start_frames must have
        // been called just before the work in question. The words in `work` go into both the
        // printout and the figure's name.
        const auto frame_figure = [&](const std::string& work) {
            const double longest = page.evaluate("window.frameGaps.longest");
            fmt::print("longest frame while {}: {:.0f} ms (at most 100)\n", work, longest);
            bench::print_figure({.name = "The longest frame of the window while " + work,
                                 .measured = longest,
                                 .unit = "ms",
                                 .aim = "< 100"});
        };

        // A year's statistics, one month at a time, from "Zobrazit" to the twelve months drawn.
        page.evaluate("document.getElementById('menu-reports').click(); true");
        page.wait_for("!!document.getElementById('statistics-period')");
        // The year before that of the newest visit: with the newest one in 2026 this gives 2025, a
        // year that is over in the data and so has twelve months to draw.
        const auto year = server.connect(practice.database).one<int>("SELECT YEAR(MAX(datum)) - 1 FROM navstevy");
        std::vector<double> years;
        // Started once before the loop, so the longest frame covers all three runs, including the
        // changes between reports.
        start_frames();
        for (int run = 0; run < 3; ++run) {
            // Another report and back, so that no month of the run before is still drawn.
            page.evaluate("document.getElementById('report-counts').click(); true");
            page.wait_for("!document.getElementById('statistics-period')");
            page.evaluate("document.getElementById('report-statistics').click(); true");
            page.wait_for("!!document.getElementById('statistics-period')");
            // The year is used twice through {0}, and the doubled braces around name leave a
            // JavaScript template placeholder. The fields are looked up inside #statistics-period,
            // so a field of the same name elsewhere is not touched.
            page.evaluate(fmt::format(
                "(() => {{ const set = (name, value) => {{ const e = document.querySelector(`#statistics-period "
                "[name=${{name}}]`); Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(e, "
                "value); e.dispatchEvent(new Event('input', {{bubbles: true}})); }}; set('from', '1.1.{0}'); set('to', "
                "'31.12.{0}'); return true; }})()",
                year));
            // The form is submitted only after the field shows the end date that was just set.
            page.wait_for("document.querySelector('#statistics-period [name=to]').value.startsWith('31.12.')");
            // The months come one at a time, so the wait is for the twelfth row of the table: an
            // earlier row would stop the clock while months were still missing.
            years.push_back(page.evaluate(fmt::format(
                "({})('#statistics-months tbody tr:nth-child(12)', () => document.querySelector('#statistics-period "
                "[type=submit]').click())",
                measure)));
        }
        frame_figure("a year's statistics are asked for and drawn, three times");
        fmt::print("a year's statistics drawn: median {:.0f} ms (at most 500)\n", median(years));
        bench::print_figure({.name = "A year's statistics drawn by month after the click, median of 3",
                             .measured = median(years),
                             .unit = "ms",
                             .aim = "< 500"});

        // Each administration list, from the click on its menu entry to the frame that shows it.
        const std::pair<const char*, const char*> lists[] = {
            {"users", "#users-list [role=option]"},
            {"settings", "#parameters [role=option]"},
            {"connection", "#profiles, #no-profiles"},
            {"printers", "#printers, #printers-screen .error, #printers-screen .empty"},
            {"backup", "#backup-form"},
        };
        // Keeps the largest of the lists' medians: medians of 40, 90 and 60 ms would leave 90. One
        // figure then stands for all the lists, while each list's own median is printed as well.
        double slowest_list = 0;
        // The key completes the menu entry's id, so "users" clicks menu-users. A comma in a
        // selector means that either element ends the wait: a practice without connection
        // profiles, or a computer without printers, still has a screen to be timed.
        for (const auto& [key, shown] : lists) {
            std::vector<double> times;
            for (int run = 0; run < 3; ++run) {
                // Going back to the patients takes the last administration screen away, so its
                // elements cannot satisfy the next measurement at once.
                page.evaluate("document.getElementById('menu-patients').click(); true");
                page.wait_for("!!document.getElementById('patient-list')");
                // The menu's popup is drawn once the first click has been taken.
                const std::string open = fmt::format(
                    "() => {{ document.getElementById('menu-administration').click(); "
                    "setTimeout(() => document.getElementById('menu-{}').click(), 0); }}",
                    key);
                // The clock starts before the administration menu is clicked, so the time includes
                // opening the menu as well as drawing the list behind its entry.
                times.push_back(page.evaluate(fmt::format("({})('{}', {})", measure, shown, open)));
            }
            fmt::print("administration list {}: median {:.0f} ms\n", key, median(times));
            slowest_list = std::max(slowest_list, median(times));
        }
        bench::print_figure({.name = "The slowest administration list on screen after the click, median of 3",
                             .measured = slowest_list,
                             .unit = "ms",
                             .aim = "< 200"});

        // A backup of the whole practice, then its restore: the page records the longest gap between two frames.
        const std::string archive = (sandbox.home() / "zaloha.zip").string();
        // Unlike `type`, this one writes the value as JSON, which is also a quoted JavaScript
        // string, so quotes and backslashes in a path arrive intact. The name goes in as it is,
        // and a field of that name must already be on the page.
        const auto set_field = [&](const char* name, const std::string& value) {
            page.evaluate(
                fmt::format("(() => {{ const e = document.querySelector('[name={}]'); "
                            "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(e, {}); "
                            "e.dispatchEvent(new Event('input', {{bubbles: true}})); return true; }})()",
                            name, nlohmann::json(value).dump()));
        };
        page.evaluate("document.getElementById('menu-administration').click(); true");
        page.wait_for("!!document.getElementById('menu-backup')");
        page.evaluate("document.getElementById('menu-backup').click(); true");
        page.wait_for("!!document.getElementById('backup-form')");
        set_field("targetZipPath", archive);
        // The recording starts after the path has been filled in, so only the backup's own time is
        // watched.
        start_frames();
        page.evaluate("document.getElementById('make-backup').click(); true");
        // The wait gets a limit of its own, fifteen minutes, because the whole practice is being
        // written to the archive.
        test::wait_until(
            "the backup", [&] { return page.evaluate("!!document.getElementById('backup-summary')") == true; },
            std::chrono::seconds(900));
        frame_figure("the practice's backup is made");
        // The restore is given the archive that was just made. It has to be inspected first, and
        // the button that starts the restore is waited for after that.
        set_field("zipPath", archive);
        page.evaluate("document.getElementById('inspect-backup').click(); true");
        page.wait_for("!!document.getElementById('restore-backup')");
        // A new recording, so that a long frame from the backup or the inspection is not charged
        // to the restore.
        start_frames();
        page.evaluate("document.getElementById('restore-backup').click(); true");
        page.wait_for("!!document.getElementById('question-yes')");
        page.evaluate("document.getElementById('question-yes').click(); true");
        // The practice's restore runs for minutes: its first minute is measured, or the whole when it ends sooner.
        const auto began = Clock::now();
        // Ends after a minute or when the page reports the restore as finished, whichever comes
        // first. The half-second pause keeps the questions themselves from putting much work on
        // the page whose frames are being recorded.
        while (Clock::now() - began < std::chrono::seconds(60) &&
               page.evaluate("!!document.getElementById('backup-finished')") != true) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        // Asked once more, because the loop's end does not tell which of its two conditions
        // stopped it. A restore that finishes right at the limit is then still printed as the
        // whole one.
        const bool finished = page.evaluate("!!document.getElementById('backup-finished')") == true;
        fmt::print("the restore measured: {}\n", finished ? "the whole restore" : "its first minute");
        frame_figure("the practice's backup is restored");
        // The restore may still be running when only its first minute was measured. Killing the
        // program here cuts it short, so a measurement that needs the practice's data has to come
        // before the restore.
        started.process->kill();
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
