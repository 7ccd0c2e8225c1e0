/*
 * Measures how the program lists and confirms 2,000 running sick-leave certificates, by statements
 * sent and by time. The commands go through the workstation's dispatcher, while a separate
 * connection fills the tables and runs the bare query for comparison. Statement counts are taken
 * first, one run each, then the medians, and the figures are printed last.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "core/failure.h"
#include "figure.h"
#include "support/workstation.h"

using namespace talvoran;

namespace {

using Clock = std::chrono::steady_clock;

// Tied to the 400 patients and the division by 5 in `fill`: certificate 2000 would fall to a 401st
// patient, and the join would drop it without an error.
constexpr int certificates = 2000;

// Runs `work` the given number of times, at least once, and gives the middle time in milliseconds:
// index 4 of nine sorted runs, index 2 of five. An even count gives the upper of the two middle
// ones.
template <class Work>
double median_ms(int runs, Work&& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto started = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

/// 400 patients with five running certificates each, every one with a log of some length.
void fill(const Db& db) {
    // The certificates' series below recurses about 2,000 times, one row a step. The limit belongs
    // to the session, so it has to be set on the same connection as the inserts.
    db.execute("SET SESSION max_recursive_iterations = 100000");
    db.execute(
        "INSERT INTO pacienti (jmeno, prijmeni, rodne_cislo, pojistovna_kod) "
        "WITH RECURSIVE seq AS (SELECT 1 AS n UNION ALL SELECT n + 1 FROM seq WHERE n < 400) "
        "SELECT CONCAT('Jan', n), CONCAT('Novák', n), CONCAT('8001', LPAD(n, 6, '0')), '111' FROM seq");
    // Numbers run from 0, hence the bound of one less than the total. n DIV 5 picks the patient: 0
    // to 4 go to the first, 1995 to 1999 to the one 399 ids later, which relies on the ids being
    // consecutive. Each log starts with 20 entries.
    db.execute(
        fmt::format("INSERT INTO neschopenky (pacient_id, cislo_pn, odeslana_cssz, datum_vystaveni, neschopnost_od, "
                    "komunikacni_log) "
                    "WITH RECURSIVE seq AS (SELECT 0 AS n UNION ALL SELECT n + 1 FROM seq WHERE n < {}) "
                    "SELECT p.id, CONCAT('12345678250115', LPAD(seq.n, 4, '0')), TRUE, '2025-01-15', '2025-01-15', "
                    "REPEAT('01.01.2025 08:00:00\\nOdeslání neschopenky\\n\\n', 20) "
                    "FROM seq JOIN pacienti p ON p.id = (SELECT MIN(id) FROM pacienti) + seq.n DIV 5",
                    certificates - 1));
}

// Turns a refused command into a failure carrying the reply's text, so that no count or time is
// taken from a command that did not do its work.
Reply run(test::Workstation& workstation, const char* command, const std::string& arguments) {
    Reply reply = workstation.dispatcher().run(command, arguments);
    if (!reply.ok) fail("{}", reply.text);
    return reply;
}

}  // namespace

// Listing and confirming every running certificate of a practice, against the bare statements.
int main() {
    try {
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const std::string database = test::create_migrated_database(server);
        const Db db = server.connect(database);
        fill(db);
        // Created after the rows are in, so the commands meet a filled database from the start.
        test::Workstation workstation(server, database);

        std::vector<std::int64_t> ids = db.all<std::int64_t>("SELECT CAST(id AS SIGNED) FROM neschopenky");
        // Doubled braces stand for single ones in the format string: ids 1 and 2 give
        // {"input":{"sickLeaveIds":[1,2]}}.
        const std::string all_ids = fmt::format("{{\"input\":{{\"sickLeaveIds\":[{}]}}}}", fmt::join(ids, ","));

        run(workstation, "get_active_sick_leaves", "{}");  // the first command of a connected database does its upkeep
        const auto list_counts = server.count_statements([&] { run(workstation, "get_active_sick_leaves", "{}"); });
        const auto bulk_counts = server.count_statements([&] { run(workstation, "bulk_extend_sick_leaves", all_ids); });
        const auto bulk_all_counts =
            server.count_statements([&] { run(workstation, "bulk_extend_sick_leaves", "{\"input\":{}}"); });

        const double list_ms = median_ms(9, [&] { run(workstation, "get_active_sick_leaves", "{}"); });
        // The rows are fetched and dropped by an empty callback, so this is the cost of the query
        // and its transfer without the command's work on top.
        const double bare_list_ms = median_ms(9, [&] {
            db.each_row(
                "SELECT n.id, p.prijmeni, p.jmeno, p.rodne_cislo, n.cislo_pn, n.datum_vystaveni FROM neschopenky n "
                "JOIN pacienti p ON p.id = n.pacient_id WHERE n.odeslana_cssz AND NOT n.ukoncena_stav "
                "ORDER BY p.prijmeni, p.jmeno, n.id DESC",
                {}, [](const Row&) {});
        });
        // The log grows by one entry a run, so the measured runs are few and alike.
        const double bulk_ms = median_ms(5, [&] { run(workstation, "bulk_extend_sick_leaves", all_ids); });

        fmt::print("{} running certificates\n", ids.size());
        fmt::print("listing: {} statements, {} DDL; {:.1f} ms against {:.1f} ms bare (ratio {:.2f})\n",
                   list_counts.statements, list_counts.ddl, list_ms, bare_list_ms, list_ms / bare_list_ms);
        fmt::print("bulk confirmation of all {} by id: {} statements, {} DDL; {:.1f} ms\n", ids.size(),
                   bulk_counts.statements, bulk_counts.ddl, bulk_ms);
        fmt::print("bulk confirmation of all with an empty selection: {} statements, {} DDL\n",
                   bulk_all_counts.statements, bulk_all_counts.ddl);
        // The counts are integers, and braces do not allow the narrowing to a floating-point
        // figure without a cast.
        const auto count = [](std::int64_t value) { return static_cast<double>(value); };
        bench::print_figure({.name = fmt::format("Listing {} running certificates, against a simpler join", ids.size()),
                             .measured = list_ms,
                             .unit = "ms",
                             .bare = bare_list_ms});
        bench::print_figure({.name = "Statements of that listing", .measured = count(list_counts.statements)});
        // The three counts are added into one figure, so a single schema statement in any of the
        // commands is enough to miss the aim.
        bench::print_figure({.name = "DDL of the listing and the confirmations",
                             .measured = count(list_counts.ddl + bulk_counts.ddl + bulk_all_counts.ddl),
                             .aim = "<= 0"});
        bench::print_figure(
            {.name = fmt::format("Confirming {} certificates at once", ids.size()), .measured = bulk_ms, .unit = "ms"});
        bench::print_figure({.name = "Statements of that confirmation", .measured = count(bulk_counts.statements)});
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
