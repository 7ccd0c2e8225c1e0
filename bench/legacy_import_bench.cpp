/*
 * Sets the import command's time against a bare LOAD DATA of the same rows, once at half the
 * patient count and once at the full one. For each size main writes an export and hands it to
 * measure(), which imports it into a database of its own, finds the changed tables by comparing
 * checksums from before and after, empties them and loads them back. The export's size and both
 * results are kept, so that after the loop the two import times per MB can be divided to show
 * whether the import grows linearly.
 */
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/text.h"
#include "db/transaction.h"
#include "figure.h"
#include "legacy_export.h"
#include "measuring.h"
#include "platform/files.h"
#include "support/database_server.h"
#include "support/workstation.h"

using namespace talvoran;
using namespace talvoran::bench;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point started) {
    return std::chrono::duration<double>(Clock::now() - started).count();
}

// Both calls in measure() are compared by table name, so the database's prefix is cut off:
// "db.pacienti" becomes "pacienti". A name without a dot stays whole, because npos + 1 wraps round
// to 0.
std::map<std::string, std::int64_t> checksums(const Db& db) {
    std::map<std::string, std::int64_t> sums;
    const std::string sql = "CHECKSUM TABLE " + join(db.all<std::string>("SHOW TABLES"), ", ");
    // The server names each table with its database.
    for (const auto& [table, sum] : db.all<std::tuple<std::string, std::int64_t>>(sql))
        sums[table.substr(table.find('.') + 1)] = sum;
    return sums;
}

struct Measured {
    double import_s = 0;
    double bare_s = 0;
    double peak_mb = 0;
    double start_mb = 0;
    std::int64_t rows = 0;
    std::string tables;
};

/// Imports the export into a new database, then loads the same rows into the same tables bare: each table written
/// out by the server and read back with LOAD DATA, all in one transaction as the import's rows are.
Measured measure(test::DatabaseServer& server, const fs::path& work, const fs::path& folder) {
    const std::string database = test::create_migrated_database(server);
    test::Workstation workstation(server, database);
    const Db db = server.connect(database);
    // Taken after the migrations and before the import, so that tables filled by the migrations
    // alone do not count as imported.
    const auto before = checksums(db);

    Measured measured;
    // The export was generated in this same process, so without the reset its peak, or that of the
    // smaller size, could pass for the import's.
    reset_peak();
    measured.start_mb = peak_mb();
    const auto started = Clock::now();
    const Reply reply =
        workstation.run("run_fm_export_import", {{"folderPath", folder.string()}, {"allowOverwrite", true}});
    measured.import_s = seconds_since(started);
    measured.peak_mb = peak_mb();
    if (!reply.ok) fail("{}", reply.text);

    // Emptying a table must not cascade into the next one before it is written out.
    db.execute("SET FOREIGN_KEY_CHECKS = 0");
    std::vector<std::string> written;
    for (const auto& [table, sum] : checksums(db)) {
        const auto earlier = before.find(table);
        // An equal checksum means that the import left the table alone. A changed table counts
        // with all its rows, those that it held before the import included.
        if (earlier != before.end() && earlier->second == sum) continue;
        const auto rows = db.one<std::int64_t>(fmt::format("SELECT COUNT(*) FROM `{}`", table));
        if (rows == 0) continue;
        measured.rows += rows;
        measured.tables += fmt::format("{}{} {}", measured.tables.empty() ? "" : ", ", table, rows);
        written.push_back(table);
        // The server writes this file itself, so it needs access to the work folder, and it
        // refuses a name that exists. That is why the files are removed below before the second
        // size uses the same names.
        db.execute(fmt::format("SELECT * INTO OUTFILE '{}' FROM `{}`", (work / (table + ".tsv")).string(), table));
        db.execute(fmt::format("DELETE FROM `{}`", table));
    }
    const auto bare_started = Clock::now();
    {
        // The foreign key checks are still off on this connection, so the tables can be loaded in
        // the order of their names, whichever of them refers to another. The commit falls within
        // the measured time.
        Transaction transaction(db);
        for (const auto& table : written) {
            db.execute(fmt::format("LOAD DATA INFILE '{}' INTO TABLE `{}`", (work / (table + ".tsv")).string(), table));
        }
        transaction.commit();
    }
    measured.bare_s = seconds_since(bare_started);
    for (const auto& table : written) fs::remove(work / (table + ".tsv"));
    server.connect().execute("DROP DATABASE `" + database + "`");
    return measured;
}

}  // namespace

// The import of a generated export of the older program at two sizes, against the bare database loading the rows that
// it made. The larger is about 300 MB, as a practice of some years exports; a number of patients may be given instead.
int main(int argc, char** argv) {
    try {
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const platform::TemporaryFolder work("legacy-import-bench-");
        bench::LegacyExportSize full;
        if (argc > 1) full.patients = std::stoi(argv[1]);
        struct Size {
            double mb;
            Measured measured;
        };
        std::vector<Size> sizes;
        // The smaller size has to come first, as front() and back() below tell the two apart by
        // position. The default of 3,800 patients gives 1,900 and 3,800, with the other numbers
        // per patient unchanged.
        for (const int patients : {full.patients / 2, full.patients}) {
            bench::LegacyExportSize size = full;
            size.patients = patients;
            const fs::path folder = work.path() / fmt::format("export-{}", patients);
            const double mb = static_cast<double>(bench::write_legacy_export(folder, size)) / 1e6;
            const Measured m = measure(server, work.path(), folder);
            fmt::print(
                "{} patients, export {:.0f} MB: import {:.2f} s, LOAD DATA of the same {} rows {:.2f} s\n  rows: {}\n",
                patients, mb, m.import_s, m.rows, m.bare_s, m.tables);
            bench::print_figure({.name = fmt::format("Importing a generated {:.0f} MB export of the older program, "
                                                     "against `LOAD DATA` of the {} rows that it made",
                                                     mb, m.rows),
                                 .measured = m.import_s,
                                 .unit = "s",
                                 .bare = m.bare_s});
            sizes.push_back({mb, m});
            fs::remove_all(folder);
        }
        const auto& smaller = sizes.front();
        const auto& larger = sizes.back();
        // Seconds per MB of the larger over those of the smaller. If 150 MB took 3 s and 300 MB
        // took 9 s, this would be 0.03 / 0.02 = 1.5, just within the aim; 6 s for the larger would
        // give 1.
        bench::print_figure(
            {.name = fmt::format("Import time per MB at {:.0f} MB over that at {:.0f} MB: linear near 1", larger.mb,
                                 smaller.mb),
             .measured = (larger.measured.import_s / larger.mb) / (smaller.measured.import_s / smaller.mb),
             .aim = "<= 1.5"});
        bench::print_figure({.name = fmt::format("Peak memory of the {:.0f} MB import", larger.mb),
                             .measured = larger.measured.peak_mb,
                             .unit = "MB",
                             .aim = "< 200"});
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
