/*
 * Times restores of a backup through the program's own command against the `mariadb` client
 * loading the same SQL dump. A measuring function generates a practice, gets an archive and its
 * bare dump into a temporary folder, and hands both ways of loading to one loop that alternates
 * them and fills a record of times and peak memory. The main function turns these records into
 * figures: half size, full size, then a backup made at an older schema version. Any failure is
 * thrown up to `main`, which ends the run.
 */
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "features/backup/zip_archive.h"
#include "figure.h"
#include "measuring.h"
#include "platform/files.h"
#include "platform/process.h"
#include "reference_practice.h"
#include "schema/schema.h"
#include "support/workstation.h"

using namespace talvoran;
using namespace talvoran::bench;

namespace {

// Throws where the tool does not succeed, with its path and its error output in the message, so
// that a load that broke off early never enters the medians as a fast one.
void run(const platform::Program& program) {
    const auto outcome = platform::run_process(program);
    if (!outcome.succeeded()) throw std::runtime_error(program.path.string() + " failed: " + outcome.errors);
}

/// The client tool loading the dump into the database, as a person would by hand.
platform::Program bare_load(const test::DatabaseServer& server, const std::string& database, const fs::path& dump) {
    // `--no-defaults` has to stand first for the client to accept it, and `--` ends the options,
    // so the database's name is read as a name. The password goes through the environment and the
    // dump through standard input.
    return {.path = "mariadb",
            .arguments = {"--no-defaults", "-h127.0.0.1", fmt::format("-P{}", server.port()), "-uroot",
                          "--default-character-set=utf8mb4", "--max-allowed-packet=512M", "--", database},
            .environment = {{"MYSQL_PWD", test::DatabaseServer::root_password}},
            .input_file = dump};
}

struct Measured {
    int visits = 0;
    int rounds = 0;
    double dump_mib = 0;
    double ours_s = 0;
    double bare_s = 0;
    // The highest peak of all rounds, not a median: peaks of 150, 170 and 160 give 170.
    double peak_mb = 0;
    /// A dump whose last statement is refused: until its answer, against the whole restore.
    double refused_s = 0;
};

/// The bare load and then the restore, `measured.rounds` times: the medians of their times, and the restores' peak
/// memory.
void measure_rounds(Measured& measured, const platform::Program& bare, const std::function<void()>& restore) {
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < measured.rounds; ++round) {
        // The two loads alternate within a round, so a slow spell of the machine weighs on both
        // rather than on one.
        theirs.push_back(seconds_of([&] { run(bare); }));
        // Reset after the bare load and right before the restore, so that the peak read below
        // covers the restore alone.
        reset_peak();
        ours.push_back(seconds_of(restore));
        measured.peak_mb = std::max(measured.peak_mb, peak_mb());
        // The last number is the restore's time over the bare load's: 12 s against 10 s prints
        // 1.20, and above 1 the restore was the slower.
        fmt::print("round {}: mariadb < dump {:.2f} s, restore {:.2f} s: {:.2f}\n", round + 1, theirs.back(),
                   ours.back(), ours.back() / theirs.back());
        std::fflush(stdout);
    }
    measured.ours_s = median(ours);
    measured.bare_s = median(theirs);
}

/// Restores a backup of a practice of that size, against the client tool loading the same dump as often.
Measured measure(test::DatabaseServer& server, const bench::PracticeSize& size, int rounds, bool refused_too = false) {
    const auto practice = bench::generate_reference_practice(server, size);
    test::Workstation workstation(server, practice.database);
    const platform::TemporaryFolder folder("restore-bench-");
    const fs::path archive = folder.path() / "praxe.zip";
    const fs::path dump = folder.path() / "praxe.sql";
    workstation.call("create_database_backup_zip", {{"targetZipPath", archive}});
    // `unzip -p` writes the entry to its standard output, which goes into the dump file, so the
    // bare load gets the very SQL that the archive carries.
    run({.path = "unzip", .arguments = {"-p", archive.string(), "talvoranais_dump.sql"}, .output_file = dump});

    const platform::Program bare = bare_load(server, practice.database, dump);
    Measured measured{.visits = size.visits, .rounds = rounds};
    measure_rounds(measured, bare, [&] { workstation.call("restore_database_backup_zip", {{"zipPath", archive}}); });
    if (refused_too) {
        const fs::path hostile_dump = folder.path() / "podvrh.sql";
        fs::copy_file(dump, hostile_dump);
        // Stands after the whole dump, so the restore has everything else before it when it comes
        // to refuse. Were the statement run instead, it would sleep for 100 s, and the figure in
        // `main` with its aim of 5 s would show it.
        std::ofstream(hostile_dump, std::ios::app) << "DO SLEEP(100);\n";
        const fs::path hostile = folder.path() / "podvrh.zip";
        backup::write_zip(hostile, {{"talvoranais_dump.sql", hostile_dump}}, {});
        std::string answer;
        measured.refused_s = seconds_of([&] {
            answer = workstation.error_of("restore_database_backup_zip", {{"zipPath", hostile}});
        });
        fmt::print("the same dump with a refused last statement: answered after {:.2f} s: {}\n", measured.refused_s,
                   answer);
    }
    const double mib = 1024.0 * 1024.0;
    measured.dump_mib = static_cast<double>(fs::file_size(dump)) / mib;
    fmt::print("{} visits: restore of a {:.1f} MiB archive ({:.1f} MiB dump) {:.2f} s; mariadb < dump {:.2f} s\n",
               size.visits, static_cast<double>(fs::file_size(archive)) / mib, measured.dump_mib, measured.ours_s,
               measured.bare_s);
    std::fflush(stdout);
    return measured;
}

/// The schema version that the older backup is made at.
constexpr unsigned older_version = 44;

/// The practice's rows in a database of the older schema, as a practice that has not yet moved to the newest
/// program holds them: each table's columns that both versions have.
void copy_into_older(const Db& db, const std::string& from, const std::string& to) {
    // Both settings hold for this connection alone. Tables are filled in the order of their names,
    // so a row may come before the row it refers to, which the foreign key checks would refuse.
    db.execute("SET SESSION FOREIGN_KEY_CHECKS = 0, UNIQUE_CHECKS = 0");
    // Lists the tables of the older schema, so a table that only the newer one has is passed over.
    // `db_migrace` is left out: it records the schema versions, and the newest version copied into
    // it would hide that the database is an older one.
    for (const auto& table : db.all<std::string>(
             "SELECT table_name FROM information_schema.tables WHERE table_schema = ? AND table_type = 'BASE TABLE' "
             "AND table_name <> 'db_migrace' ORDER BY table_name",
             to)) {
        // `o` is the older schema and `n` the newer, and the join keeps the columns found in both.
        // Generated columns are left out because the server computes them and takes no value for
        // them. The three marks are filled in the order `from`, `to`, `table`.
        const auto columns = db.all<std::string>(
            "SELECT CONCAT('`', o.column_name, '`') FROM information_schema.columns o JOIN information_schema.columns "
            "n "
            "ON n.table_schema = ? AND n.table_name = o.table_name AND n.column_name = o.column_name "
            "WHERE o.table_schema = ? AND o.table_name = ? AND o.extra NOT LIKE '%GENERATED%' "
            "ORDER BY o.ordinal_position",
            from, to, table);
        // Empty where the newer schema no longer has the table, which then keeps the rows that the
        // schema's creation gave it.
        if (columns.empty()) continue;
        const std::string list = fmt::format("{}", fmt::join(columns, ", "));
        // Rows put in by the schema's creation could clash with copied ones that have the same
        // keys.
        db.execute(fmt::format("DELETE FROM `{}`.`{}`", to, table));
        // The same list names the columns on both sides, so values match by name even where the
        // two schemas order their columns differently.
        db.execute(fmt::format("INSERT INTO `{0}`.`{2}` ({3}) SELECT {3} FROM `{1}`.`{2}`", to, from, table, list));
    }
}

/// Restores a backup made at the older schema version of a practice of that size, which the restore migrates
/// before its swap, against the client tool loading the same dump.
Measured measure_older(test::DatabaseServer& server, const bench::PracticeSize& size, int rounds) {
    const auto practice = bench::generate_reference_practice(server, size);
    test::Workstation workstation(server, practice.database);
    // The older data get a database of their own beside the practice's: it is the one dumped,
    // while the restore goes into the practice's database.
    const std::string older = server.create_empty_database();
    workstation.state().create_schema(server.connect(older), older_version);
    copy_into_older(server.connect(), practice.database, older);

    const platform::TemporaryFolder folder("restore-bench-older-");
    const fs::path archive = folder.path() / "praxe_v44.zip";
    const fs::path dump = folder.path() / "praxe_v44.sql";
    // As the program made its backups at that version.
    run({.path = "mariadb-dump",
         .arguments = {"--no-defaults", "-h127.0.0.1", fmt::format("-P{}", server.port()), "-uroot",
                       "--default-character-set=utf8mb4", "--single-transaction", "--quick", "--hex-blob", "--routines",
                       "--triggers", "--add-drop-table", "--max-allowed-packet=512M", "--result-file=" + dump.string(),
                       "--", older},
         .environment = {{"MYSQL_PWD", test::DatabaseServer::root_password}}});
    backup::write_zip(archive, {{"talvoranais_dump.sql", dump}}, {});

    // Loads into `older`, where the dump came from, and not into the practice's database as
    // `measure` does.
    const platform::Program bare = bare_load(server, older, dump);
    Measured measured{.visits = size.visits, .rounds = rounds};
    measure_rounds(measured, bare, [&] {
        const std::string summary =
            workstation.call("restore_database_backup_zip", {{"zipPath", archive}})["summaryMessage"];
        fmt::print("restored: {}\n", summary);
    });
    // Shows that the migration ran: data swapped in as they were dumped would give 44 here.
    const auto version = server.connect(practice.database).one<std::int64_t>("SELECT MAX(verze) FROM db_migrace");
    fmt::print("the practice is at schema version {} after the restores\n", version);
    measured.dump_mib = static_cast<double>(fs::file_size(dump)) / (1024.0 * 1024.0);
    return measured;
}

void print_older(const Measured& m) {
    bench::print_figure(
        {.name = fmt::format("A restore of a backup made at schema version {} of a practice with {} visits ({:.0f} MiB "
                             "dump), migrated before the swap, against `mariadb < dump`{}",
                             older_version, m.visits, m.dump_mib,
                             m.rounds > 1 ? fmt::format(", median of {}", m.rounds) : ""),
         .measured = m.ours_s,
         .unit = "s",
         .bare = m.bare_s,
         .aim = ""});
    bench::print_figure(
        {.name = fmt::format("Peak memory of the restores of the backup made at version {}", older_version),
         .measured = m.peak_mb,
         .unit = "MB",
         .aim = "< 200"});
}

}  // namespace

// A restore of the reference practice's backup, and of one half its size, against the client tool loading the same
// dump into the practice's database.
int main(int argc, char** argv) {
    try {
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const bench::PracticeSize full;
        // `--older` measures the backup of the older version alone.
        if (argc > 1 && std::string(argv[1]) == "--older") {
            // `--older 3` measures three rounds, `--older` alone one.
            print_older(measure_older(server, full, argc > 2 ? std::stoi(argv[2]) : 1));
            return 0;
        }
        // Each count is halved, so the smaller practice keeps the larger one's proportions and its
        // time per MiB can be compared.
        const bench::PracticeSize half{.patients = full.patients / 2,
                                       .visits = full.visits / 2,
                                       .procedures = full.procedures / 2,
                                       .prescriptions = full.prescriptions / 2};
        const Measured smaller = measure(server, half, 1);
        const Measured larger = measure(server, full, 3, true);
        for (const Measured& m : {smaller, larger}) {
            // Only the full size, with its three rounds, has an aim: a ratio from a single round
            // would be judged on one chance reading.
            bench::print_figure(
                {.name = fmt::format("A restore of the backup of a practice with {} visits ({:.0f} MiB dump), against "
                                     "`mariadb < dump`{}",
                                     m.visits, m.dump_mib, m.rounds > 1 ? fmt::format(", median of {}", m.rounds) : ""),
                 .measured = m.ours_s,
                 .unit = "s",
                 .bare = m.bare_s,
                 .aim = m.rounds > 1 ? "ratio <= 1.1" : ""});
        }
        // With 10 s for 50 MiB and 24 s for 100 MiB this gives 0.24 / 0.20 = 1.2; a restore whose
        // time grew with the square of the size would give about 2.
        bench::print_figure(
            {.name = fmt::format("Restore time per MiB of dump at {} visits over that at {}: linear near 1",
                                 larger.visits, smaller.visits),
             .measured = (larger.ours_s / larger.dump_mib) / (smaller.ours_s / smaller.dump_mib),
             .aim = "<= 1.5"});
        // A refusal after 31 s against a median restore of 29 s gives 2 s; the value is below zero
        // where the refusal came sooner than a whole restore takes.
        bench::print_figure({.name = fmt::format("The answer to a dump whose last statement is refused, less the whole "
                                                 "restore of the same dump (at most the "
                                                 "wait after its last byte), at {} visits",
                                                 larger.visits),
                             .measured = larger.refused_s - larger.ours_s,
                             .unit = "s",
                             .aim = "<= 5"});
        bench::print_figure({.name = "Peak memory of the restores",
                             .measured = std::max(smaller.peak_mb, larger.peak_mb),
                             .unit = "MB",
                             .aim = "< 200"});
        print_older(measure_older(server, full, 1));
        // Taken last, once the tools that it is to cover have ended.
        bench::print_figure(
            {.name = "Peak memory of the largest client tool that the backups, restores and bare loads started",
             .measured = largest_child_mb(),
             .unit = "MB",
             .aim = "< 200"});
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
