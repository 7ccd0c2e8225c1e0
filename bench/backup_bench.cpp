/*
 * Compares the program's own database backup with mariadb-dump piped into gzip, in time, size and
 * memory. measure generates a practice of the given size, runs both ways in turn for three rounds
 * and returns medians, file sizes and the highest memory peak. main does this for half the
 * reference practice and then for the whole, and turns the two results into figures, one of which
 * shows whether time grows in line with the data. A failing program or call ends the run with exit
 * code 1, while a missed aim is only printed.
 */
#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "figure.h"
#include "measuring.h"
#include "platform/files.h"
#include "platform/process.h"
#include "reference_practice.h"
#include "support/workstation.h"

using namespace talvoran;
using namespace talvoran::bench;

namespace {

constexpr double mib = 1024.0 * 1024.0;

// Turns a failed program into an exception that carries its error output, so that a run that broke
// off is not timed as a fast one.
platform::Outcome run(const platform::Program& program) {
    auto outcome = platform::run_process(program);
    if (!outcome.succeeded()) throw std::runtime_error(program.path.string() + " failed: " + outcome.errors);
    return outcome;
}

// The _mib fields are bytes divided by 1024 * 1024 and the _s fields are medians in seconds.
// peak_mb is the highest of the rounds, not a median.
struct Measured {
    int visits = 0;
    double dump_mib = 0;
    double archive_mib = 0;
    double gzipped_mib = 0;
    double ours_s = 0;
    double bare_s = 0;
    double peak_mb = 0;
};

/// Backs a practice of that size up, against the dump tool piped into gzip at its default level as often.
Measured measure(test::DatabaseServer& server, const bench::PracticeSize& size) {
    const auto practice = bench::generate_reference_practice(server, size);
    test::Workstation workstation(server, practice.database);
    const platform::TemporaryFolder folder("backup-bench-");
    const fs::path archive = folder.path() / "praxe.zip";
    const fs::path gzipped = folder.path() / "praxe.sql.gz";

    // The second "sh" becomes $0 of the script, so the port is $1, the database $2 and the output
    // file $3. They are quoted in the script, which keeps a path with spaces whole. The password
    // goes through the environment and not the command line.
    const platform::Program bare{
        .path = "sh",
        .arguments = {"-c",
                      R"(mariadb-dump --no-defaults -h127.0.0.1 -P"$1" -uroot --default-character-set=utf8mb4 )"
                      R"(--single-transaction --quick --hex-blob --routines --triggers --add-drop-table )"
                      R"(--max-allowed-packet=512M -- "$2" | gzip -6 > "$3")",
                      "sh", std::to_string(server.port()), practice.database, gzipped.string()},
        .environment = {{"MYSQL_PWD", test::DatabaseServer::root_password}}};
    std::vector<double> ours;
    std::vector<double> theirs;
    Measured measured{.visits = size.visits};
    // Both ways run in each round, so a change in the machine's load during the bench touches both
    // series and not just one.
    for (int round = 0; round < 3; ++round) {
        theirs.push_back(seconds_of([&] { run(bare); }));
        // Reset after the bare dump and right before the backup, so that the peak read below
        // belongs to this round's backup.
        reset_peak();
        ours.push_back(seconds_of([&] {
            workstation.call("create_database_backup_zip", {{"targetZipPath", archive}});
        }));
        measured.peak_mb = std::max(measured.peak_mb, peak_mb());
        // The last number is ours over theirs: 2.40 s against 3.00 s prints 0.80, and below 1 the
        // backup is the faster one.
        fmt::print("round {}: mariadb-dump | gzip -6 {:.2f} s, backup {:.2f} s: {:.2f}\n", round + 1, theirs.back(),
                   ours.back(), ours.back() / theirs.back());
        std::fflush(stdout);
    }
    // Streams the dump out of the archive and counts its bytes, so nothing is unpacked to disk.
    // std::stod reads the count and stops at the newline after it.
    const auto dumped = run(
        {.path = "sh", .arguments = {"-c", R"(unzip -p "$1" talvoranais_dump.sql | wc -c)", "sh", archive.string()}});
    measured.dump_mib = std::stod(dumped.output) / mib;
    measured.archive_mib = static_cast<double>(fs::file_size(archive)) / mib;
    measured.gzipped_mib = static_cast<double>(fs::file_size(gzipped)) / mib;
    measured.ours_s = median(ours);
    measured.bare_s = median(theirs);
    fmt::print(
        "{} visits: backup {:.2f} s, {:.1f} MiB ({:.1f} MiB dump), peak {:.1f} MB; mariadb-dump | gzip -6 {:.2f} s, "
        "{:.1f} MiB; ratio {:.2f}\n",
        size.visits, measured.ours_s, measured.archive_mib, measured.dump_mib, measured.peak_mb, measured.bare_s,
        measured.gzipped_mib, measured.ours_s / measured.bare_s);
    std::fflush(stdout);
    return measured;
}

}  // namespace

// A backup of the reference practice, and of one half its size, against the dump tool piped into gzip.
int main() {
    try {
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const bench::PracticeSize full;
        // Integer division, so an odd count rounds down. All four counts are halved together to
        // keep the proportions of the full practice.
        const bench::PracticeSize half{.patients = full.patients / 2,
                                       .visits = full.visits / 2,
                                       .procedures = full.procedures / 2,
                                       .prescriptions = full.prescriptions / 2};
        const Measured smaller = measure(server, half);
        const Measured larger = measure(server, full);
        bench::print_figure(
            {.name = "A backup of the reference practice, against `mariadb-dump | gzip -6`, median of 3",
             .measured = larger.ours_s,
             .unit = "s",
             .bare = larger.bare_s,
             .aim = "ratio <= 1"});
        bench::print_figure({.name = "The size of that backup",
                             .measured = larger.archive_mib,
                             .unit = "MiB",
                             .bare = larger.gzipped_mib});
        bench::print_figure(
            {.name = fmt::format("A backup of a practice with {} visits ({:.0f} MiB dump), against `mariadb-dump | "
                                 "gzip -6`, median of 3",
                                 smaller.visits, smaller.dump_mib),
             .measured = smaller.ours_s,
             .unit = "s",
             .bare = smaller.bare_s});
        // Divides seconds per MiB at the full size by seconds per MiB at half size. With 10 s for
        // 200 MiB and 4.5 s for 100 MiB it is 0.050 / 0.045, about 1.11.
        bench::print_figure(
            {.name = fmt::format("Backup time per MiB of dump at {} visits ({:.0f} MiB) over that at {}: linear near 1",
                                 larger.visits, larger.dump_mib, smaller.visits),
             .measured = (larger.ours_s / larger.dump_mib) / (smaller.ours_s / smaller.dump_mib),
             .aim = "<= 1.5"});
        bench::print_figure({.name = "Peak memory of the backups",
                             .measured = std::max(smaller.peak_mb, larger.peak_mb),
                             .unit = "MB",
                             .aim = "< 200"});
        // Read once after both sizes, so it is one value for the whole bench.
        bench::print_figure({.name = "Peak memory of the largest program that the backups and bare dumps started",
                             .measured = largest_child_mb(),
                             .unit = "MB"});
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
