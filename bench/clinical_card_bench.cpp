/*
 * Times the loading of a patient's clinical card against a replay of the SELECT statements that
 * the load itself sent, taken from the server's general log. It also compares the number of
 * statements for a patient with many visits and one with a single visit, and checks that later
 * loads and saves change no table definitions. The order matters: the first load does one-off
 * upkeep, the log is read before the replay, and the saves come last because they add rows to the
 * patients measured before.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "figure.h"
#include "reference_practice.h"
#include "support/workstation.h"

using namespace talvoran;

namespace {

using Clock = std::chrono::steady_clock;

/// The median of several runs, in milliseconds.
template <class Work>
double median_ms(int runs, Work&& work) {
    // The runs go one after another, and the middle time is taken: index 7 of 15, index 2 of 5.
    // For an even count this is the upper of the two middle times. At least one run is needed,
    // since an empty list has no middle.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto started = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

/// The statements that one load of the card sent, as the server's log recorded them.
std::vector<std::string> statements_of(const Db& root, const std::function<void()>& load) {
    // Emptying the log first leaves only what this load sends. The log must go to a table to be
    // readable with a query, and it covers the whole server, so nothing else may be running
    // meanwhile.
    root.execute("TRUNCATE mysql.general_log");
    root.execute("SET GLOBAL log_output = 'TABLE', general_log = 1");
    load();
    // Switched off before the reading, so that neither the query below nor the later timed runs
    // are logged.
    root.execute("SET GLOBAL general_log = 0");
    // Only executed prepared statements that begin with SELECT are kept, in the order they were
    // sent; other statements of the load are not replayed.
    return root.all<std::string>(
        "SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log "
        "WHERE command_type = 'Execute' AND argument LIKE 'SELECT%' ORDER BY event_time");
}

}  // namespace

// The clinical card of the practice's busiest patient against the bare reading of the same rows.
int main() {
    try {
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server);
        test::Workstation workstation(server, practice.database);
        const Db db = server.connect(practice.database);
        const std::int64_t busy = practice.busiest_patient_id;
        // Someone with exactly one visit, as the low end of the statement comparison. save_visit
        // further down adds visits to this patient, so the counts have to be taken before it.
        const std::int64_t small = db.one<std::int64_t>(
            "SELECT CAST(pacient_id AS SIGNED) FROM navstevy GROUP BY pacient_id HAVING COUNT(*) = 1 LIMIT 1");

        std::size_t reply_size = 0;
        const auto load = [&](std::int64_t patient) {
            const Reply reply =
                workstation.dispatcher().run("get_patient_clinical_card", fmt::format("{{\"patientId\":{}}}", patient));
            // fail ends the benchmark, so an error reply is never timed as a card.
            if (!reply.ok) fail("{}", reply.text);
            reply_size = reply.text.size();
        };
        load(busy);  // the first load of a connected database does its upkeep
        // Counted on the second load, after the upkeep of the first, so any DDL seen here would
        // come back with each opening of a card.
        const auto first_again = server.count_statements([&] { load(busy); });
        // If the card read its visits one by one, the busy patient's count would grow with them;
        // equal counts show that it does not.
        const auto small_counts = server.count_statements([&] { load(small); });
        const auto busy_counts = server.count_statements([&] { load(busy); });

        // Recorded once, then used both for the bare replay and for the list of the slowest
        // statements.
        const std::vector<std::string> statements = statements_of(server.connect(), [&] { load(busy); });
        const auto bare = [&] {
            // Each statement binds the patient, but for the orphan-result probe, which scans just the same.
            for (const std::string& sql : statements) {
                // One copy of the patient's id for each question mark in the text; a statement
                // without any gets an empty list.
                const Params params(std::count(sql.begin(), sql.end(), '?'), Param(busy));
                db.each_row(sql, params, [](const Row&) {});
            }
        };
        // An untimed replay first, as the card has had its own loads by now.
        bare();
        const double card_ms = median_ms(15, [&] { load(busy); });
        const double bare_ms = median_ms(15, bare);
        {
            // Where the card's time goes: its slowest statements, each bare.
            std::vector<std::pair<double, std::string>> slowest;
            for (const std::string& sql : statements) {
                const Params params(std::count(sql.begin(), sql.end(), '?'), Param(busy));
                slowest.emplace_back(median_ms(5, [&] { db.each_row(sql, params, [](const Row&) {}); }), sql);
            }
            // Compares the times the other way round, which puts the slowest statement first.
            std::sort(slowest.begin(), slowest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            // The limit keeps the loop inside the list when the card sent fewer than four
            // statements.
            for (std::size_t i = 0; i < std::min<std::size_t>(slowest.size(), 4); ++i) {
                std::string sql = slowest[i].second;
                // Line breaks become spaces so that each statement prints as one line, which the
                // format then cuts at 160 characters.
                std::replace(sql.begin(), sql.end(), '\n', ' ');
                fmt::print("  {:.1f} ms: {:.160}\n", slowest[i].first, sql);
            }
        }

        fmt::print("card of patient {} ({} visits): {:.1f} ms, {} bytes of reply\n", busy,
                   db.one<std::int64_t>("SELECT COUNT(*) FROM navstevy WHERE pacient_id = ?", busy), card_ms,
                   reply_size);
        fmt::print("the same {} reads, bare: {:.1f} ms; ratio {:.2f} (at most 3)\n", statements.size(), bare_ms,
                   card_ms / bare_ms);
        fmt::print("statements: {} for the busiest card, {} for a card with one visit\n", busy_counts.statements,
                   small_counts.statements);
        fmt::print("DDL in a later load: {}\n", first_again.ddl);
        bench::print_figure({.name = "The 900-visit card, median of 15",
                             .measured = card_ms,
                             .unit = "ms",
                             .bare = bare_ms,
                             .aim = "ratio <= 3"});
        // The one-visit card stands as the bare value, so the aim is met when the busy card sends
        // no more statements than it.
        bench::print_figure({.name = "Statements of the 900-visit card, against a one-visit card",
                             .measured = static_cast<double>(busy_counts.statements),
                             .bare = static_cast<double>(small_counts.statements),
                             .aim = "<= bare"});
        bench::print_figure(
            {.name = "DDL in a later card load", .measured = static_cast<double>(first_again.ddl), .aim = "<= 0"});

        {
            // A prescription's save, which the card then shows: the save alone.
            const auto save_prescription = [&] {
                const Reply reply = workstation.dispatcher().run(
                    "save_patient_prescription",
                    fmt::format(R"({{"input":{{"patientId":{},"items":[{{"name":"Paralen"}}]}}}})", busy));
                if (!reply.ok) fail("{}", reply.text);
            };
            // One untimed save before the five timed ones, so the patient ends up with six new
            // prescriptions. They come after the card's timing, which they would otherwise change.
            save_prescription();
            fmt::print("a prescription of patient {} saved: {:.1f} ms\n", busy, median_ms(5, save_prescription));
        }
        const auto save_visit = [&] {
            const Reply reply = workstation.dispatcher().run(
                "create_patient_visit", fmt::format(R"({{"input":{{"patientId":{},"date":"5.3.2024"}}}})", small));
            if (!reply.ok) fail("{}", reply.text);
        };
        save_visit();  // the first save of a connected database looks after its columns
        // Covers the second save only, since the first may still add columns; the aim is no DDL at
        // all.
        const auto later_save = server.count_statements(save_visit);
        fmt::print("DDL in a later visit save: {}\n", later_save.ddl);
        bench::print_figure(
            {.name = "DDL in a later visit save", .measured = static_cast<double>(later_save.ddl), .aim = "<= 0"});
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
