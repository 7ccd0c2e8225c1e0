/*
 * Measures how long the program's screens take from a click to their first content, in a real
 * window on a generated practice. The database, the added records and the administrator's password
 * have to be in place before the window opens, because opening it logs in. The page helpers
 * defined next decide when a screen counts as shown, and the measuring scripts poll them. Each
 * measurement comes back as JSON with a time and what was found; the runs of one screen are
 * gathered in a vector, and `report` turns them into a median or -1. Logins come first, then the
 * menu, then the tabs of one card.
 */
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "core/failure.h"
#include "figure.h"
#include "reference_practice.h"
#include "support/sandbox.h"
#include "window_bench.h"

using namespace talvoran;
using nlohmann::json;

namespace {

// Odd, so that the median is a measured middle value: of five sorted times, the one at index 2.
constexpr int runs = 5;

/// The busiest patient's other records, so that the card's tabs draw lists and not empty notes.
void add_records_of(const Db& db, std::int64_t patient) {
    // The dates count back from a fixed day and not from today, so the rows are the same whenever
    // this runs: n = 0 gives 2026-12-01 and n = 29 gives 2024-07-01.
    for (int n = 0; n < 30; ++n) {
        // The number is the fixed prefix and six digits, from 12345678250000 to 12345678250029, so
        // no two rows of the loop share one. Both dates take the same n, so each certificate
        // begins on the day it is issued.
        db.execute(
            "INSERT INTO neschopenky (pacient_id, cislo_pn, typ_pn, datum_vystaveni, neschopnost_od, "
            "diagnoza_vstupni, odeslana_cssz) VALUES (?, ?, 'standard', DATE_SUB('2026-12-01', INTERVAL ? MONTH), "
            "DATE_SUB('2026-12-01', INTERVAL ? MONTH), 'J069', TRUE)",
            patient, fmt::format("12345678{:06}", 250000 + n), n, n);
        db.execute(
            "INSERT INTO ockovani_isin (pacient_id, datum_aplikace, nazev_vakciny, sarze, poradi_davky) "
            "VALUES (?, DATE_SUB('2026-12-01', INTERVAL ? MONTH), 'Tetavax', 'AB12', 1)",
            patient, n);
        db.execute(
            "INSERT INTO npez_posudky_zadanky (pacient_id, datum_vystaveni, cislo_dokladu) "
            "VALUES (?, DATE_SUB('2026-12-01', INTERVAL ? MONTH), ?)",
            patient, n, fmt::format("P-{}", n));
        db.execute(
            "INSERT INTO dokumenty (pacient_id, typ_dokumentu, nazev, datum_dokumentu) "
            "VALUES (?, 'Zpráva', ?, DATE_SUB('2026-12-01', INTERVAL ? MONTH))",
            patient, fmt::format("Zpráva z vyšetření {}", n), n);
    }
    // One statement makes all 200 rows from MariaDB's sequence table, a week apart. The value
    // cycles with seq % 9: seq = 1 gives "Glukóza 1,2", seq = 9 gives "Glukóza 0,2".
    db.execute(
        "INSERT INTO laborator_vysledky (pacient_id, kategorie, datum, cas, vysledek_text) "
        "SELECT ?, 'OBECNE', DATE_SUB('2026-12-01', INTERVAL seq WEEK), '08:00:00', CONCAT('Glukóza ', seq % 9, ',2') "
        "FROM seq_1_to_200",
        patient);
    db.execute(
        "INSERT INTO pacient_diagnozy (pacient_id, pracoviste_id, kod_mkn10, nazev_diagnozy, typ_diagnozy) VALUES "
        "(?, 1, 'I10', 'Hypertenze', 'Hlavní'), (?, 1, 'E11', 'Diabetes', 'Vedlejší'), (?, 1, 'J45', 'Astma', "
        "'Vedlejší')",
        patient, patient, patient);
    db.execute(
        "INSERT INTO pacient_kontakty (pacient_id, prijmeni, jmeno, vztah, telefon) "
        "VALUES (?, 'Nováková', 'Eva', 'manželka', '603123456'), (?, 'Novák', 'Petr', 'syn', '604123456')",
        patient, patient);
}

// A button of the page: `key` is its element id without the "menu-" or "tab-" prefix, which the
// scripts put back to press it, and `title` is its visible text, used in the printed names.
struct Entry {
    std::string key;
    std::string title;
};

// Takes the page's array of [key, title] pairs in document order. A pair that is too short or
// holds something other than strings throws, which ends the bench; an empty array gives no
// entries.
std::vector<Entry> entries_of(const json& listed) {
    std::vector<Entry> entries;
    for (const auto& each : listed) entries.push_back({each.at(0), each.at(1)});
    return entries;
}

/// One screen's median from `runs` clicks, printed with what showed its content; -1 where it showed none.
double report(const std::string& name, const std::vector<json>& measured) {
    std::vector<double> times;
    std::string what;
    for (const auto& each : measured) {
        // `measure` gives -1 when it ran out of time. One such run voids the screen's other times
        // too, since a median of the rest would hide it.
        if (each.at("ms").get<double>() < 0) {
            fmt::print("{}: no content after 30 s: {}\n", name, each.at("what").dump());
            return -1;
        }
        times.push_back(each.at("ms"));
        // Overwritten by each run, so the printed content is that of the last one.
        what = each.at("what");
    }
    // Needs at least one time, as both the median and the maximum read an element. Times of 90,
    // 400, 110, 100 and 120 give a median of 110 and a slowest of 400.
    const double ms = bench::median(times);
    fmt::print("{}: median {:.0f} ms, slowest {:.0f} ms (content: {})\n", name, ms,
               *std::max_element(times.begin(), times.end()), what);
    return ms;
}

}  // namespace

// Every entry of the main menu and every tab of the longest card, from the click to the screen's first content, on
// the reference practice. A screen's content is its lists filled or told empty, a refusal, or its form: never a
// loading note.
int main() {
    // Line buffering brings each figure out as soon as it is printed, even into a pipe or a file,
    // where output would otherwise wait for a full buffer.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        test::Sandbox sandbox;
        sandbox.set_variable("APPDATA", (sandbox.home() / "appdata").string());
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server);
        add_records_of(server.connect(practice.database), practice.busiest_patient_id);
        test::Workstation workstation(server, practice.database);
        // Has to come before the window: its constructor types this password into the login form.
        bench::set_administrator_password(workstation);

        const test::Desktop desktop;
        // Returns only once the patient list's element is in the page, with the typing helpers and
        // `measure` already installed, so the scripts below can use both.
        bench::LoggedInWindow window(desktop, server.url(practice.database));
        // In the helpers below, `shownIn` gives null while any of the parts still holds a loading
        // list, and otherwise the first element that counts as content. `menuScreen` and `cardTab`
        // first ask whether the button is marked as the current one. Without that, the old screen,
        // still there just after the click, would end the measurement at once.
        auto& page = window.page();
        // What a screen shows once it has come: its lists done loading, and one of these within it.
        page.evaluate(R"(
window.screenContent = '[role=option], [data-patient], [data-visit], .admin-screen .actions button, .tab-body > p.muted, [role=grid], .list-state.empty, [role=alert], .error, form, table, dl, canvas';
window.shownIn = (parts) => {
    if (!parts.length || parts.some((part) => part.matches('.list-state:not(.empty)') || part.querySelector('.list-state:not(.empty)'))) return null;
    for (const part of parts) {
        const found = part.matches(screenContent) ? part : part.querySelector(screenContent);
        if (found) return found;
    }
    return null;
};
window.menuScreen = (button) => document.getElementById(button)?.getAttribute('aria-current') === 'page'
    ? shownIn([document.querySelector('main.screen')].filter(Boolean)) : null;
window.cardTab = (key) => document.getElementById('tab-' + key)?.getAttribute('aria-selected') === 'true'
    ? shownIn([...document.querySelectorAll('#patient-card > :not(.banner):not(.tabs)')]) : null;
true)");
        // These two are JavaScript conditions kept as text, to be waited for alone or built into a
        // larger script. A missing counter gives undefined, which counts as not yet.
        const auto patients_shown = "document.getElementById('patient-count')?.textContent.includes(' z 20000')";
        // The list shown again comes from what the page holds and is asked for anew behind it; the other screens
        // are measured once that has come, so that they do not share the program with it.
        const auto patients_asked = "!document.querySelector('#patient-list[aria-busy=true]')";
        // The common starting point of the measured clicks. The counter is awaited before the busy
        // mark, so that the list is on screen when its refresh is checked.
        const auto to_patients = [&] {
            page.evaluate("press('#menu-patients')");
            page.wait_for(patients_shown);
            page.wait_for(patients_asked);
        };
        page.wait_for(patients_shown);
        {
            // The first showing after the login, when the page holds no list yet: its first rows, drawn as the list's
            // first part comes, and the whole list.
            const auto [first_rows, whole] = bench::measure_logins(
                page, runs, patients_asked, fmt::format("{} && menuScreen('menu-patients')", patients_shown));
            // The first figure stops at the list's first row, the second when the counter tells
            // all 20,000 and the screen has no loading list. Both clocks start with the same press
            // of the login button.
            bench::print_figure(
                {.name = fmt::format("Pacienti (20,000): the first rows on screen after the login, median of {}", runs),
                 .measured = report("Pacienti after the login, first rows", first_rows),
                 .unit = "ms",
                 .aim = "< 300"});
            bench::print_figure(
                {.name = fmt::format("Pacienti (20,000): the whole list on screen after the login, median of {}", runs),
                 .measured = report("Pacienti after the login, whole", whole),
                 .unit = "ms"});
        }
        // The last login's list may still be loading behind the page; the menu is read only after
        // that.
        page.wait_for(patients_asked);

        // The menu's entries as the administrator sees them: the practice's in the bar, the administration's in its
        // popup, each measured from the patient list, where a day at the desk starts.
        const auto practice_entries = entries_of(page.evaluate(
            "[...document.querySelectorAll('nav.menu > button[id^=menu-]')].filter((b) => b.id !== 'menu-patients')"
            ".map((b) => [b.id.slice(5), b.textContent])"));
        // The popup's items can be read only while it is in the document, hence the press and the
        // wait. Cutting five characters from an id leaves the key: "menu-patients" becomes
        // "patients".
        page.evaluate("press('#menu-administration')");
        page.wait_for("!!document.querySelector('.menu-popup')");
        const auto administration_entries =
            entries_of(page.evaluate("[...document.querySelectorAll('.menu-popup [role=menuitem]')].map((b) => "
                                     "[b.id.slice(5), b.textContent])"));
        page.evaluate("press('#menu-administration')");

        double slowest_menu = 0;
        std::string slowest_menu_name;
        // Takes what `report` returned. A negative time is dropped here, so a screen that never
        // came neither prints a figure nor counts as the slowest.
        const auto menu_figure = [&](const std::string& name, double ms) {
            if (ms < 0) return;
            bench::print_figure(
                {.name = fmt::format("{} on screen after the click in the menu, median of {}", name, runs),
                 .measured = ms,
                 .unit = "ms",
                 .aim = "< 200"});
            if (ms > slowest_menu) slowest_menu = ms, slowest_menu_name = name;
        };
        {
            // The patient list itself, from the first entry after it.
            std::vector<json> measured;
            // Each run first leaves for another entry and waits until that one is marked current,
            // so that the measured press really changes the screen. This needs at least one entry
            // besides the patient list.
            for (int run = 0; run < runs; ++run) {
                page.evaluate(fmt::format("press('#menu-{}')", practice_entries.front().key));
                page.wait_for(fmt::format("document.getElementById('menu-{}').getAttribute('aria-current') === 'page'",
                                          practice_entries.front().key));
                measured.push_back(page.evaluate(
                    fmt::format("measure(() => press('#menu-patients'), () => {} && menuScreen('menu-patients'))",
                                patients_shown)));
                // The refresh behind the list is let finish, or it would run into the next
                // measurement.
                page.wait_for(patients_asked);
            }
            menu_figure("Pacienti (20,000)", report("Pacienti", measured));
        }
        for (const auto& entry : practice_entries) {
            std::vector<json> measured;
            for (int run = 0; run < runs; ++run) {
                to_patients();
                measured.push_back(page.evaluate(
                    fmt::format("measure(() => press('#menu-{0}'), () => menuScreen('menu-{0}'))", entry.key)));
                // After a timeout `report` gives -1 whatever follows, so further runs would only
                // wait up to 30 s each.
                if (measured.back().at("ms") < 0) break;
            }
            menu_figure(entry.title, report(entry.title, measured));
        }
        for (const auto& entry : administration_entries) {
            std::vector<json> measured;
            for (int run = 0; run < runs; ++run) {
                to_patients();
                // The popup is opened before the clock starts, so only the click on the entry is
                // timed. The readiness check asks for "menu-administration", the bar's button, as
                // the current one, and not for the entry's own id.
                page.evaluate("press('#menu-administration')");
                page.wait_for(fmt::format("!!document.getElementById('menu-{}')", entry.key));
                measured.push_back(page.evaluate(fmt::format(
                    "measure(() => press('#menu-{}'), () => menuScreen('menu-administration'))", entry.key)));
                if (measured.back().at("ms") < 0) break;
            }
            menu_figure("Správa: " + entry.title, report("Správa: " + entry.title, measured));
        }
        fmt::print("the slowest menu screen: {} at {:.0f} ms (at most 200)\n", slowest_menu_name, slowest_menu);

        // The busiest card, then each of its tabs from the visits, and the visits from the details.
        to_patients();
        // Read without its slash, so "800101/0001" would be searched as "8001010001".
        const auto number = server.connect(practice.database)
                                .one<std::string>("SELECT REPLACE(rodne_cislo, '/', '') FROM pacienti WHERE id = ?",
                                                  practice.busiest_patient_id);
        page.evaluate(fmt::format("search('#search', '{}')", number));
        // The search must have narrowed the list to one patient before a row is pressed, since the
        // press below names no patient. The space matters: "1 z 20000" passes, "10 z 20000" does
        // not.
        page.wait_for("document.getElementById('patient-count')?.textContent.startsWith('1 z')");
        page.evaluate("press('[data-patient]') && press('#open-patient')");
        page.wait_for("!!document.querySelector('#visit-list [data-visit]')");
        const auto tabs = entries_of(page.evaluate(
            "[...document.querySelectorAll('#patient-card [role=tab]')].map((b) => [b.id.slice(4), b.textContent])"));
        double slowest_tab = 0;
        std::string slowest_tab_name;
        for (const auto& tab : tabs) {
            // A tab can be timed only when another is open. The visits are the usual start, and
            // the details stand in when the visits themselves are measured.
            const std::string away = tab.key == "visits" ? "details" : "visits";
            std::vector<json> measured;
            for (int run = 0; run < runs; ++run) {
                page.evaluate(fmt::format("press('#tab-{}')", away));
                // Waits for the other tab's content and not just its selection, so that its
                // loading does not fall into the measured time.
                page.wait_for(fmt::format("!!cardTab('{}')", away));
                measured.push_back(
                    page.evaluate(fmt::format("measure(() => press('#tab-{0}'), () => cardTab('{0}'))", tab.key)));
                if (measured.back().at("ms") < 0) break;
            }
            const double ms = report("Karta: " + tab.title, measured);
            // `report` has already told of the timeout; the tab gets no figure and no place in the
            // comparison.
            if (ms < 0) continue;
            bench::print_figure(
                {.name = fmt::format("The tab {} of the 900-visit card on screen after the click, median of {}",
                                     tab.title, runs),
                 .measured = ms,
                 .unit = "ms",
                 .aim = "< 200"});
            if (ms > slowest_tab) slowest_tab = ms, slowest_tab_name = tab.title;
        }
        fmt::print("the slowest tab of the card: {} at {:.0f} ms (at most 200)\n", slowest_tab_name, slowest_tab);
        // Screens that ran out of time or missed their aim are told in the output only and leave
        // this status at 0; 1 is for exceptions.
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
