/*
 * Times one import command over folders of 250, 500 and 1,000 generated laboratory files and sets
 * it against plain inserts of the rows it stored. The setup creates a migrated database, a folder
 * registered as a parameter, and a thousand patients whose birth numbers match those in the files.
 * Each round then empties the result table, writes its files, times the import, reads the stored
 * rows back and replays them as inserts. Values kept across the rounds give the closing figures
 * for growth per file and peak memory.
 */
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "core/failure.h"
#include "db/parameters.h"
#include "db/transaction.h"
#include "figure.h"
#include "measuring.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "support/database_server.h"
#include "support/workstation.h"

using namespace talvoran;
using namespace talvoran::bench;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point started) {
    // The double-based duration keeps fractions of a millisecond, and a steady clock never runs
    // backwards, so a change of the system time can't distort a round.
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

std::string birth_number_of(int patient) {
    // Patient 7 gives "700007/0007". The patient rows and the generated files both take the number
    // from here, which keeps the two matching.
    return fmt::format("{:06}/{:04}", 700000 + patient, patient);
}

/// A laboratory's daily file: one patient, twenty tests.
std::string lab_file(int index, int patient) {
    std::string tests;
    for (int t = 0; t < 20; ++t) {
        // The value joins index % 10 and t with a decimal comma: index 253 and test 4 give "3,4".
        tests += fmt::format(
            "<vr><klic_nclp>{0:05}</klic_nclp><nazev_lclp>Test {0}</nazev_lclp><dat_du>2024-03-01T08:15:00</dat_du>"
            "<vrn><hodnota>{1},{2}</hodnota><jednotka>mmol/l</jednotka><skala><s3>1</s3><s4>3,9</s4><s5>5,6</s5>"
            "<s6>9</s6></skala></vrn></vr>",
            t, index % 10, t);
    }
    return fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE dasta SYSTEM \"ds_v03.dtd\">\n"
        "<dasta verze_ds=\"03.01\" dat_vb=\"2024-03-01\"><is><a><jmeno>Laboratoř</jmeno></a><ip rodcis=\"{}\">"
        "<jmeno>Jan</jmeno><prijmeni>Pacient{}</prijmeni><v>{}<z><text>Soubor {}</text></z></v></ip></is></dasta>",
        birth_number_of(patient), patient, tests, index);
}

}  // namespace

// Imports folders of 250, 500 and 1,000 files against the bare inserts of the same rows, one transaction per file.
int main() {
    try {
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const std::string database = test::create_migrated_database(server);
        test::Workstation workstation(server, database);
        const Db db = server.connect(database);
        platform::TemporaryFolder root("talvoran-bench-");
        const fs::path folder = root.path() / "lab";
        platform::create_folders(folder);
        // The import is called with an empty JSON object, so the folder is handed over by this
        // parameter, set before the first call.
        set_parameter(db, "cesta_import_lab_xml", folder.string(), "VARCHAR", "");
        {
            Transaction transaction(db);
            for (int p = 0; p < 1000; ++p) {
                db.insert("pacienti", {{"jmeno", "Jan"},
                                       {"prijmeni", fmt::format("Pacient{}", p)},
                                       {"rodne_cislo", birth_number_of(p)},
                                       {"pojistovna_kod", "111"}});
            }
            transaction.commit();
        }
        // Its first call finds the folder still empty and lies outside the timing, so one-off work
        // doesn't weigh on the 250-file round.
        const auto import = [&] {
            const Reply reply = workstation.dispatcher().run("import_lab_results_dasta", "{}");
            if (!reply.ok) fail("{}", reply.text);
            return reply.text.size();
        };
        import();  // the upkeep of a connected database

        double first_per_file = 0, last_per_file = 0, highest_peak = 0;
        for (const int files : {250, 500, 1000}) {
            db.execute("DELETE FROM laborator_vysledky");
            for (int i = 0; i < files; ++i) {
                // Adding files gives the rounds separate index ranges (250-499, 500-999,
                // 1000-1999). The index is part of the text, so no round repeats a file's content
                // from an earlier one.
                platform::write_file(folder / fmt::format("v{:05}.xml", i), lab_file(i + files, i % 1000));
            }
            // Comes after the files are written, and the peak is read before the rows are loaded
            // for the replay, so neither step counts as the import's memory.
            reset_peak();
            const double before = peak_mb();
            const auto started = Clock::now();
            const std::size_t reply = import();
            const double import_ms = ms_since(started);
            const double peak = peak_mb();
            const auto stored = db.one<std::int64_t>("SELECT COUNT(*) FROM laborator_vysledky");

            // The same rows as bare inserts, a transaction per file.
            const auto rows = db.all<std::tuple<std::string, std::string>>(
                "SELECT legacy_id, CAST(hodnoty_json AS CHAR) FROM laborator_vysledky ORDER BY id");
            // The rows are already held in memory, and the inserts must start from an empty table
            // as the import did.
            db.execute("DELETE FROM laborator_vysledky");
            const auto bare_started = Clock::now();
            for (const auto& [key, values] : rows) {
                Transaction transaction(db);
                db.execute(
                    "INSERT INTO laborator_vysledky (legacy_id, pacient_id, kategorie, datum, cas, vysledek_text, "
                    "hodnoty_json, dasta_verze, soubor_nazev, rodne_cislo, jmeno_pacienta, odesilatel) "
                    "VALUES (?, NULL, 'OBECNE', '2024-03-01', '08:15:00', ?, ?, 'DS3', 'v.xml', '1', 'P', 'L')",
                    key, values, values);
                transaction.commit();
            }
            const double bare_ms = ms_since(bare_started);
            fmt::print(
                "{} files: import {:.0f} ms ({:.2f} ms a file), bare inserts {:.0f} ms, ratio {:.2f}; "
                "{} results, peak memory {:.1f} MB ({:.1f} MB above the start), reply {} bytes\n",
                files, import_ms, import_ms / files, bare_ms, import_ms / bare_ms, stored, peak, peak - before, reply);
            bench::print_figure({.name = fmt::format("Importing {} laboratory files, one result each", files),
                                 .measured = import_ms,
                                 .unit = "ms",
                                 .bare = bare_ms});
            // Zero means no round has finished, so this keeps the 250-file time while the next
            // line ends on the 1,000-file one. With 500 ms and 2,400 ms they are 2.0 and 2.4, a
            // ratio of 1.2; quadratic growth would give about 4.
            if (first_per_file == 0) first_per_file = import_ms / files;
            last_per_file = import_ms / files;
            highest_peak = std::max(highest_peak, peak);
        }
        bench::print_figure({.name = "Time per file at 1,000 files over that at 250: linear near 1",
                             .measured = last_per_file / first_per_file,
                             .aim = "<= 1.5"});
        bench::print_figure(
            {.name = "Peak memory of the imports", .measured = highest_peak, .unit = "MB", .aim = "< 100"});
        // Tells that the rounds ran to the end, whatever the figures are against their aims.
        return 0;
    } catch (const std::exception& failure) {
        // The objects of the try block, the temporary folder and the server among them, are
        // already destroyed when this prints.
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
