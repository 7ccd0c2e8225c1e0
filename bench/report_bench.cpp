/*
 * Measures what the report commands cost beyond the SQL they rest on. A list pairs each command
 * with the statements and parameters that stand for its database work; the loop then runs both
 * sides on the same database, compares their median times, and counts the command's statements
 * over the long period and over one day. The added calendar rows and the workstation's pool have
 * to be in place before the first command runs.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "core/dates.h"
#include "db/pool.h"
#include "features/reports/calendar.h"
#include "features/reports/patient_counts.h"
#include "features/reports/period_journals.h"
#include "features/reports/period_patients.h"
#include "features/reports/period_statistics.h"
#include "features/reports/visit_fields.h"
#include "figure.h"
#include "measuring.h"
#include "reference_practice.h"
#include "support/workstation.h"

using namespace talvoran;
using namespace talvoran::bench;
using test::json;

namespace {

// One statement with its parameters in placeholder order. `sql` is only a view, so the text behind
// it must outlive the list, as string literals do.
struct Bare {
    std::string_view sql;
    Params params;
};

// One report: `name` is the command given to the workstation, and `statements` is the work it is
// compared with. The list is kept by hand, so when a command's queries or parameters change,
// change them here too, or the ratio compares different work.
struct Measured {
    std::string name;
    json arguments;
    /// The same arguments over one day, to show that the statements do not grow with the patients.
    json one_day;
    std::vector<Bare> statements;
};

}  // namespace

// Each report against its own statements run bare, on the reference practice with a calendar added.
int main() {
    try {
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server);
        const Db bare = server.connect(practice.database);
        // Takes the visits whose id divides by 20, about 20,000 of the default 400,000, on top of
        // the diary entries already generated.
        bare.execute(
            "INSERT INTO kalendar_udalosti (pacient_id, datum_od, cas_od, predmet) "
            "SELECT pacient_id, datum, cas, 'Kontrola' FROM navstevy WHERE id % 20 = 0");
        // The period is anchored to the newest visit rather than to today, so its last day has
        // visits. Both ends count: 30 days back makes 31 days.
        const auto [first, last] = bare.one<std::tuple<std::string, std::string>>(
            "SELECT DATE_FORMAT(MAX(datum) - INTERVAL 30 DAY, '%Y-%m-%d'), DATE_FORMAT(MAX(datum), '%Y-%m-%d') "
            "FROM navstevy");
        const std::string none;
        // An empty optional carries a type here, text or number, which a plain std::nullopt would
        // not.
        const std::optional<std::string> no_text;
        const std::optional<std::int64_t> no_id;

        test::Workstation workstation;
        const auto login = server.login(practice.database);
        // The commands draw on this pool and the bare statements on `bare`; both lead to the same
        // database.
        workstation.state().database.change([&](DatabaseState& state) { state.pool = Pool::open(login); });

        const json period = {{"dateFrom", first}, {"dateTo", last}};
        const json day = {{"dateFrom", last}, {"dateTo", last}};
        // `arguments` is taken by value, so `period` and `day` stay unchanged for the other
        // reports.
        const auto with = [](json arguments, const json& more) {
            arguments.update(more);
            return arguments;
        };
        // Dates repeat in params_of because each placeholder takes its own value. The calendar
        // differs from the rest: its long run has no dates at all, and its one-day run uses the
        // keys fromDate and toDate.
        const std::vector<Measured> reports = {
            {"get_clinic_period_stats",
             period,
             day,
             {{reports::statistics_query, params_of(first, last, first, last, first, last, first, last, first, last,
                                                    first, last, first, last, local_today(), first, last)}}},
            {"get_report_patient_counts",
             with(period, {{"insuranceCode", "111"}}),
             with(day, {{"insuranceCode", "111"}}),
             {{"SELECT COALESCE(nazev, '') FROM pojistovny WHERE TRIM(kod) = ? LIMIT 1", params_of("111")},
              {reports::patient_counts_query, params_of(first, last, "111", "111")}}},
            {"get_calendar_events",
             json::object(),
             {{"fromDate", last}, {"toDate", last}},
             {{reports::calendar_list_query, params_of(no_text, no_text, no_text, no_text, no_id, no_id)}}},
            {"get_registry_visit_fields_report",
             period,
             day,
             {{reports::visit_fields_query, params_of(first, first, last, last, none, none, none, none)}}},
            {"get_registry_period_patients",
             period,
             day,
             {{reports::patients_treated_query, params_of(first, last, first, last)},
              {reports::scopes_query, params_of(first, last, first, last)},
              {reports::procedures_query, params_of(first, last)},
              {reports::material_query, params_of(first, last)},
              {reports::prescriptions_query, params_of(first, last)},
              {reports::visit_diagnoses_query, params_of(first, last)},
              {reports::standing_diagnoses_query, params_of(first, last)},
              {reports::diagnosis_names_query, {}}}},
        };

        fmt::print("period {} to {}\n", first, last);
        for (const Measured& report : reports) {
            std::size_t rows = 0;
            // `rows` starts again at zero on each run, so after all the rounds it still holds the
            // rows of one run, summed over the report's statements.
            const auto run_bare = [&] {
                rows = 0;
                for (const Bare& statement : report.statements) {
                    bare.each_row(statement.sql, statement.params, [&](const Row&) { ++rows; });
                }
            };
            std::size_t reply_size = 0;
            // A failed reply throws, since an early error would otherwise be timed as a fast
            // report. `reply_size` keeps the last run; the timing rounds come after the one-day
            // run, so the printed size belongs to the full period.
            const auto run_command = [&](const json& arguments) {
                const Reply reply = workstation.run(report.name, arguments);
                if (!reply.ok) throw std::runtime_error(report.name + ": " + reply.text);
                reply_size = reply.text.size();
            };
            // One untimed run of each side first, so that the costs of a first run, such as cold
            // caches, stay out of the medians.
            run_command(report.arguments);
            run_bare();
            // Statements are counted outside the timed rounds, so counting cannot weigh on the
            // times.
            const auto counted = server.count_statements([&] { run_command(report.arguments); });
            const auto counted_day = server.count_statements([&] { run_command(report.one_day); });
            std::vector<double> bare_times, command_times;
            // Both sides take turns within a round, so a slow spell of the machine tends to hit
            // both instead of shifting the ratio.
            for (int round = 0; round < 5; ++round) {
                bare_times.push_back(seconds_of(run_bare));
                command_times.push_back(seconds_of([&] { run_command(report.arguments); }));
            }
            const double bare_s = median(bare_times), command_s = median(command_times);
            // Times are in seconds until printed. With 40 ms bare and 52 ms by the command the
            // ratio is 1.30; the limit of 1.5 is printed beside it and does not affect the exit
            // status.
            fmt::print(
                "{}: {} rows, reply {:.1f} MB; bare {:.1f} ms, command {:.1f} ms (medians of 5): {:.2f} times "
                "(at most 1.5); statements {} bare, {} by the command, {} over one day, {} DDL\n",
                report.name, rows, reply_size / 1e6, bare_s * 1e3, command_s * 1e3, command_s / bare_s,
                report.statements.size(), counted.statements, counted_day.statements, counted.ddl);
            bench::print_figure({.name = fmt::format("`{}`, median of 5", report.name),
                                 .measured = command_s * 1e3,
                                 .unit = "ms",
                                 .bare = bare_s * 1e3,
                                 .aim = "ratio <= 1.5"});
            // `bare` holds the one-day count here, not a count of bare statements: a command that
            // sends 8 statements over either span gives 8 against 8.
            bench::print_figure(
                {.name = fmt::format("Statements of `{}` over the period, against over one day", report.name),
                 .measured = static_cast<double>(counted.statements),
                 .bare = static_cast<double>(counted_day.statements),
                 .aim = "<= bare"});
            // With one or two statements the total says enough; from three on, each is timed alone
            // to show where the time goes.
            if (report.statements.size() < 3) continue;
            for (const Bare& statement : report.statements) {
                // A single run, not a median, so read it as a rough share.
                const double took =
                    seconds_of([&] { bare.each_row(statement.sql, statement.params, [](const Row&) {}); });
                // The text is cut at the first " AS " to keep the line short; where there is none,
                // find gives npos and substr keeps the whole statement.
                fmt::print("  {:.1f} ms: {}\n", took * 1e3, statement.sql.substr(0, statement.sql.find(" AS ")));
            }
        }
        return 0;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
