/*
 * Records how long the window's frames get while slow commands run behind it. main first prepares
 * all the data (a month of visits, a folder of laboratory files and an export), then opens the
 * window and drives its screens by script. Each piece of slow work goes through longest_frame(),
 * which starts the page's frame recorder, triggers the work, polls until the page shows an end and
 * prints the worst frame. The steps share one page and one database and run in order, the export's
 * import last because it is taken over the practice that the others use.
 */
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "db/bulk_insert.h"
#include "db/parameters.h"
#include "figure.h"
#include "legacy_export.h"
#include "platform/files.h"
#include "reference_practice.h"
#include "support/sandbox.h"
#include "support/timing.h"
#include "window_bench.h"

using namespace talvoran;
using nlohmann::json;

namespace {

/// January 2027, after the reference practice's last day: 20,000 procedures of one insurer, two a visit.
void add_month_of_care(const Db& db) {
    // The condition looks for either code, so the two are added together when the codebook has
    // neither, and nothing is added when one of them is there.
    db.execute(
        "INSERT INTO cis_vykony (kod, nazev, body) SELECT * FROM (SELECT '09543', 'Kontrola', 30 UNION ALL "
        "SELECT '01021', 'Komplexní vyšetření', 555) codes WHERE NOT EXISTS (SELECT 1 FROM cis_vykony "
        "WHERE kod IN ('09543', '01021'))");
    const auto patients =
        db.all<std::int64_t>("SELECT CAST(id AS SIGNED) FROM pacienti WHERE pojistovna_kod = '111' ORDER BY id");
    // 20,000 / 3 is 6,666 in whole numbers. With that many patients, 10,000 visits give the first
    // 3,334 of them two visits and the others one. At least one patient of insurer 111 is needed,
    // since the loop below takes a remainder by this number.
    const std::size_t of_month = std::min<std::size_t>(patients.size(), 20'000 / 3);
    BulkInsert visits(db,
                      "INSERT INTO navstevy (pacient_id, pracoviste_id, typ_navstevy, datum, cas, hlavni_diagnoza)");
    for (int visit = 0; visit < 10'000; ++visit) {
        // The remainder by 28 spreads the visits over 1 to 28 January, so that no date leaves the
        // month selected below: visit 27 falls on the 28th and visit 28 on the 1st again.
        visits.add({patients[static_cast<std::size_t>(visit) % of_month], 1, "A",
                    Date{2027, 1, 1}.plus_days(visit % 28), "08:00:00", visit % 3 == 0 ? "I10" : "J06.9"});
    }
    // The next statement reads the visits back from their table, so the last of them must have
    // been sent by then.
    visits.flush();
    // The join with the server's sequence 1 to 2 has no condition, so each visit yields two rows,
    // '01021' for 1 and '09543' for 2: 10,000 visits become 20,000 procedures. The visits are
    // found by date alone, and the fixed insurer '111' fits them because just its patients were
    // given visits above.
    db.execute(
        "INSERT INTO ambulantni_vykony (navsteva_id, pacient_id, pracoviste_id, pojistovna_kod, datum, kod_vykonu, "
        "pocet) SELECT n.id, n.pacient_id, 1, '111', n.datum, IF(s.seq = 1, '01021', '09543'), 1 "
        "FROM navstevy n JOIN seq_1_to_2 s WHERE n.datum BETWEEN '2027-01-01' AND '2027-01-31'");
}

/// A laboratory's file of one patient of the practice, twenty tests.
std::string lab_file(int index, const std::string& birth_number) {
    std::string tests;
    for (int t = 0; t < 20; ++t) {
        // The result is written with a decimal comma, from the file's index and the test's number:
        // file 17 has "7,12" for test 12, whose code is 00012.
        tests += fmt::format(
            "<vr><klic_nclp>{0:05}</klic_nclp><nazev_lclp>Test {0}</nazev_lclp><dat_du>2026-12-01T08:15:00</dat_du>"
            "<vrn><hodnota>{1},{2}</hodnota><jednotka>mmol/l</jednotka><skala><s3>1</s3><s4>3,9</s4><s5>5,6</s5>"
            "<s6>9</s6></skala></vrn></vr>",
            t, index % 10, t);
    }
    return fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE dasta SYSTEM \"ds_v03.dtd\">\n"
        "<dasta verze_ds=\"03.01\" dat_vb=\"2026-12-01\"><is><a><jmeno>Laboratoř</jmeno></a><ip rodcis=\"{}\">"
        "<jmeno>Jan</jmeno><prijmeni>Pacient</prijmeni><v>{}<z><text>Soubor {}</text></z></v></ip></is></dasta>",
        birth_number, tests, index);
}

/// Runs `work` in the page with the frame recorder on, until `done` holds, and prints the longest frame held.
void longest_frame(test::DevTools& page, const std::string& name, const std::string& work, const std::string& done,
                   std::chrono::seconds limit) {
    // The recorder starts before the work, so that the frame in which the click is handled counts
    // as well.
    page.evaluate("frameClock.start()");
    const auto began = std::chrono::steady_clock::now();
    page.evaluate(work);
    test::wait_until(
        name, [&] { return page.evaluate(done) == true; }, limit);
    // Read before the pause below, so the printed time leaves out the extra half second, while the
    // recorder still covers it.
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // A few frames after the end, as the reply is drawn.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const json frames = page.evaluate("frameClock.stop()");
    fmt::print("{} ({:.1f} s): longest frame {:.0f} ms (at most 100); long tasks {}, messages {}\n", name, took,
               frames.at("longest").get<double>(), frames.at("tasks").dump(), frames.at("messages").dump());
    bench::print_figure({.name = fmt::format("The longest frame of the window while {}", name),
                         .measured = frames.at("longest"),
                         .unit = "ms",
                         .aim = "< 100"});
}

}  // namespace

// The window's longest frame while slow work runs through its screen on the reference practice: a month's billing,
// an import of a thousand laboratory files, and the older program's export taken over.
int main() {
    // Line buffering brings each result out as soon as it is printed, even into a pipe or a file,
    // where a run of many minutes would otherwise stay silent until the buffer fills.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        test::Sandbox sandbox;
        sandbox.set_variable("APPDATA", (sandbox.home() / "appdata").string());
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server);
        const Db db = server.connect(practice.database);
        add_month_of_care(db);
        const fs::path lab = sandbox.home() / "lab";
        platform::create_folders(lab);
        // One file for each of these patients. The laboratory step below waits for the text "Čeká
        // souborů: 1000", so the practice needs at least a thousand patients.
        const auto numbers = db.all<std::string>("SELECT rodne_cislo FROM pacienti ORDER BY id LIMIT 1000");
        for (std::size_t n = 0; n < numbers.size(); ++n)
            platform::write_file(lab / fmt::format("vysledky-{:04}.xml", n), lab_file(static_cast<int>(n), numbers[n]));
        set_parameter(db, "cesta_import_lab_xml", lab.string(), "VARCHAR", "");
        const fs::path export_folder = sandbox.home() / "export";
        // Half the default number of patients. The export is written before the window opens, so
        // that generating it takes no time from the frames measured.
        const auto bytes = bench::write_legacy_export(export_folder, {.patients = 1'900});
        fmt::print("the older program's export: {:.0f} MB\n", static_cast<double>(bytes) / 1e6);
        test::Workstation workstation(server, practice.database);
        bench::set_administrator_password(workstation);

        const test::Desktop desktop;
        bench::LoggedInWindow window(desktop, server.url(practice.database));
        auto& page = window.page();
        // tick() clicks just the boxes whose state differs, so that exactly the given values end
        // up ticked. shown() gives an empty text for a missing element, so a condition can ask
        // before the element is drawn. answerYes() looks every 20 ms and presses yes once the
        // question contains the wording, so another question is not answered by mistake; its
        // promise stays open until then.
        page.evaluate(R"(
window.tick = (group, values) => {
    for (const box of document.querySelectorAll(group + ' input[type=checkbox]'))
        if (box.checked !== values.includes(box.value)) box.click();
    return true;
};
window.shown = (selector) => document.querySelector(selector)?.textContent ?? '';
window.answerYes = (wording) => new Promise((done) => {
    const look = () => shown('#question-text').includes(wording) ? done(press('#question-yes')) : setTimeout(look, 20);
    look();
});
true)");
        page.wait_for("!!document.querySelector('[data-patient]')");

        // The patient list shown again: all 20,000 patients come anew, while the person may already search in them.
        page.evaluate("press('#menu-billing')");
        // The list has to be left first, as it is the return to it that loads the patients again.
        page.wait_for("!!document.getElementById('open-month-end')");
        // The list is not busy before the click takes effect either, so "not busy" alone would end
        // the measurement at once. listAsked remembers that the busy state was seen, and only
        // after that does its absence count as the end. It stays set on the page, so the condition
        // serves for one run.
        longest_frame(page, "the patient list of 20,000 is loaded again", "press('#menu-patients')",
                      "(window.listAsked ||= !!document.querySelector('#patient-list[aria-busy=true]')) && "
                      "!document.querySelector('#patient-list[aria-busy=true]')",
                      std::chrono::seconds(60));

        // The month's batches of every insurer, from the month's end of the billing.
        page.evaluate("press('#menu-billing')");
        page.wait_for("!!document.getElementById('open-month-end')");
        page.evaluate("press('#open-month-end')");
        // The insurers are drawn some time after the form opens; ticking before they are there
        // would leave them out of the batches.
        page.wait_for("document.querySelectorAll('#bulk-insurers input').length >= 2");
        page.evaluate("type('#month-end [name=year]', '2027') && type('#month-end [name=month]', '1')");
        // The values of insurers and workplaces are read from the boxes themselves, so all of them
        // get ticked. Of the types and kinds just '98' and '1' stay ticked, since tick() also
        // clears the rest.
        page.evaluate(
            "tick('#bulk-insurers', [...document.querySelectorAll('#bulk-insurers input')].map((box) => box.value)) && "
            "tick('#bulk-types', ['98']) && tick('#bulk-kinds', ['1']) && "
            "tick('#bulk-workplaces', [...document.querySelectorAll('#bulk-workplaces input')].map((box) => "
            "box.value))");
        // An error on the form ends the wait as well, so that a failed run is printed below at
        // once and does not use up the ten minutes.
        longest_frame(page, "the month's batches are made (20,000 procedures)",
                      "press('#run-bulk') && answerYes('Založit dávky za 1/2027')",
                      "!!document.getElementById('bulk-result') || !!document.querySelector('#month-end .error')",
                      std::chrono::seconds(600));
        fmt::print("  {}\n", page.evaluate("shown('#bulk-result') || shown('#month-end .error')").get<std::string>());

        // A thousand laboratory files, from the laboratory tab of a card.
        page.evaluate("press('#menu-patients')");
        page.wait_for("!!document.querySelector('[data-patient]')");
        page.evaluate("press('[data-patient]') && press('#open-patient')");
        page.wait_for("!!document.getElementById('patient-card')");
        page.evaluate("press('#tab-laboratory')");
        page.wait_for("!!document.getElementById('open-lab-import')");
        page.evaluate("press('#open-lab-import')");
        page.wait_for("shown('#lab-folder-status').includes('Čeká souborů: 1000')");
        longest_frame(
            page, "a thousand laboratory files are imported", "press('#run-lab-import')",
            "!!document.getElementById('lab-import-outcome') || !!document.querySelector('#lab-import .error')",
            std::chrono::seconds(600));
        fmt::print("  {}\n",
                   page.evaluate("shown('#lab-import-outcome p') || shown('#lab-import .error')").get<std::string>());

        // The older program's export over the practice, from the administration's backup screen.
        page.evaluate("press('#menu-administration')");
        page.wait_for("!!document.getElementById('menu-backup')");
        page.evaluate("press('#menu-backup')");
        page.wait_for("!!document.getElementById('legacy-import-form')");
        // Dumping the path as JSON makes it a quoted script string with its quotes and backslashes
        // escaped.
        page.evaluate(
            fmt::format("type('#legacy-import-form [name=folderPath]', {})", json(export_folder.string()).dump()));
        page.evaluate("press('#check-export-folder')");
        // Each step waits for what the one before brings: the checked folder brings the consent
        // box, and ticking that enables the import button.
        page.wait_for("!!document.querySelector('#overwrite-consent input')");
        page.evaluate("press('#overwrite-consent input')");
        page.wait_for("!document.getElementById('run-import').disabled");
        // Two questions are to be answered. The first answerYes() gives a promise, which is not
        // null, so the second starts at once without waiting for it. Both then look for their own
        // wording, and the second's promise is the one that evaluate gets.
        longest_frame(page, "the older program's export is taken over",
                      "press('#run-import') && answerYes('nebyla vytvořena záloha') !== null && "
                      "answerYes('Převzít data ze složky')",
                      "!!document.getElementById('backup-finished') || !!document.querySelector('#legacy-import-form "
                      ".error')",
                      std::chrono::seconds(1800));
        fmt::print(
            "  {}\n",
            page.evaluate("shown('#finished-summary') || shown('#legacy-import-form .error')").get<std::string>());
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
