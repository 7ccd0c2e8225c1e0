/*
 * Times two clicks in the billing screens of a program window: opening the batch list and opening
 * a batch of 999 documents. The data is prepared first: a month of care for 999 patients, 300
 * batches that collect nothing, and then one that collects the whole month. Each run starts from
 * the patient list, times the list until the large batch's row is drawn, selects that row, times
 * the opening and checks the count shown. The page does the timing, and the medians are printed
 * against aims of 200 and 500 ms without affecting the exit code.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/bulk_insert.h"
#include "desktop.h"
#include "devtools.h"
#include "figure.h"
#include "reference_practice.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/timing.h"
#include "support/workstation.h"
#include "window_bench.h"

using namespace talvoran;

namespace {

// The page measures itself: from the click until the frame after the change is drawn.
constexpr char measure[] = R"((selector, action) => new Promise((done) => {
    const began = performance.now();
    action();
    const check = () => document.querySelector(selector)
        ? requestAnimationFrame(() => setTimeout(() => done(performance.now() - began), 0))
        : requestAnimationFrame(check);
    check();
}))";

/// January 2027, after the reference practice's last day: one visit with two procedures for each of 999 patients of
/// one insurer, so that its batch holds 999 documents.
void add_month_of_999(const Db& db) {
    db.execute(
        "INSERT INTO cis_vykony (kod, nazev, body) SELECT * FROM (SELECT '09543', 'Kontrola', 30 UNION ALL "
        "SELECT '01021', 'Komplexní vyšetření', 555) codes WHERE NOT EXISTS (SELECT 1 FROM cis_vykony "
        "WHERE kod IN ('09543', '01021'))");
    // Ordered by id, so the same patients are taken each time. With fewer than 999 the bench
    // stops, since the count checked on screen later would not be reached.
    const auto patients = db.all<std::int64_t>(
        "SELECT CAST(id AS SIGNED) FROM pacienti WHERE pojistovna_kod = '111' ORDER BY id LIMIT 999");
    if (patients.size() < 999) fail("the reference practice has only {} patients of 111", patients.size());
    BulkInsert visits(db,
                      "INSERT INTO navstevy (pacient_id, pracoviste_id, typ_navstevy, datum, cas, hlavni_diagnoza)");
    for (std::size_t i = 0; i < patients.size(); ++i)
        visits.add({patients[i], 1, "A", Date{2027, 1, 1}.plus_days(static_cast<int>(i % 28)), "08:00:00", "I10"});
    // The procedures are made from the visits in the table, so all 999 have to be written first.
    // Two per visit gives 1,998.
    visits.flush();
    db.execute(
        "INSERT INTO ambulantni_vykony (navsteva_id, pacient_id, pracoviste_id, pojistovna_kod, datum, kod_vykonu, "
        "pocet) SELECT n.id, n.pacient_id, 1, '111', n.datum, IF(s.seq = 1, '01021', '09543'), 1 "
        "FROM navstevy n JOIN seq_1_to_2 s WHERE n.datum BETWEEN '2027-01-01' AND '2027-01-31'");
}

// The request for January 2027. Only collect differs between the calls: false makes a batch
// without gathering the month's unbilled care, true gathers it.
nlohmann::json batch_request(bool collect) {
    return {{"input",
             {{"insuranceCode", "111"},
              {"batchType", "98"},
              {"batchCharacter", "P"},
              {"year", 2027},
              {"month", 1},
              {"pointValue", ""},
              {"icz", ""},
              {"branchCode", ""},
              {"collectUnbilledProcedures", collect},
              {"insuranceKind", "1"},
              {"notes", ""}}}};
}

}  // namespace

// The batch list's first page and a batch of 999 documents, on screen after the click, on the reference practice
// with 300 more batches.
int main() {
    try {
        test::Sandbox sandbox;
        sandbox.set_variable("APPDATA", (sandbox.home() / "appdata").string());
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server);
        add_month_of_999(server.connect(practice.database));
        test::Workstation workstation(server, practice.database);
        bench::set_administrator_password(workstation);
        // These come first and leave the care alone, so that all of it is still unbilled for the
        // one full batch after them. Together they make the 301 batches named in the figure.
        for (int header = 0; header < 300; ++header) workstation.call("create_billing_batch", batch_request(false));
        const auto full = workstation.call("create_billing_batch", batch_request(true));
        const std::int64_t full_id = full.at("id");
        fmt::print("the batch of January 2027 holds {} documents\n", full.at("documentCount").get<std::int64_t>());

        const test::Desktop desktop;
        bench::LoggedInWindow window(desktop, server.url(practice.database));
        test::DevTools& page = window.page();

        std::vector<double> lists, opened;
        // For id 301 this is #batch-list [data-key="301"]. The double quotes let it stand inside
        // the single-quoted JavaScript strings below. The timing waits for this row, so the batch
        // must be on the list's first page.
        const std::string row = fmt::format("#batch-list [data-key=\"{}\"]", full_id);
        // Six runs of which the first is dropped, which leaves the five values of each median.
        for (int run = 0; run < 6; ++run) {
            // Leaving for the patient list makes the next click draw the batch list anew.
            page.evaluate("document.getElementById('menu-patients').click(); true");
            page.wait_for("!!document.getElementById('patient-list')");
            const double list = page.evaluate(
                fmt::format("({})('{}', () => document.getElementById('menu-billing').click())", measure, row));
            page.evaluate(fmt::format("document.querySelector('{}').click(); true", row));
            // A click on a disabled button does nothing, so the timed click has to wait until the
            // selection has enabled it.
            page.wait_for("!document.getElementById('open-batch').disabled");
            const double batch = page.evaluate(fmt::format(
                "({})('#batch-documents [role=option]', () => document.getElementById('open-batch').click())",
                measure));
            // The timer stops at the first document row. This check makes sure that the batch
            // opened is the full one and that its footer counts all 999.
            const auto count = page.evaluate("document.querySelector('#batch-detail .footer .count').textContent");
            if (count != "999 dokl.") fail("the batch shows {}", count.dump());
            page.evaluate("document.getElementById('back-to-batches').click(); true");
            // Waits until the list is back, so that the next run does not start in the middle of a
            // change of screen.
            page.wait_for(fmt::format("!!document.querySelector('{}')", row));
            // The first run warms the engine and the server's caches.
            if (run == 0) continue;
            lists.push_back(list);
            opened.push_back(batch);
        }
        fmt::print(
            "the batch list's first page: median {:.0f} ms (at most 200); a batch of 999 documents: median "
            "{:.0f} ms (at most 500)\n",
            bench::median(lists), bench::median(opened));
        bench::print_figure(
            {.name = "The batch list's first page of 200 (of 301) on screen after the click, median of 5",
             .measured = bench::median(lists),
             .unit = "ms",
             .aim = "< 200"});
        bench::print_figure({.name = "A batch of 999 documents open on screen after the click, median of 5",
                             .measured = bench::median(opened),
                             .unit = "ms",
                             .aim = "< 500"});
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
