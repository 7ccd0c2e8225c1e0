#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/dates.h"
#include "db/pool.h"
#include "features/patients/patient_list.h"
#include "features/patients/record_counts.h"
#include "figure.h"
#include "measuring.h"
#include "platform/process.h"
#include "reference_practice.h"
#include "support/workstation.h"

using namespace talvoran;
using namespace talvoran::bench;

namespace {

/// A line of /proc/self/status in MB, such as the peak resident size "VmHWM".
double status_mb(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(name + ":")) return std::stod(line.substr(name.size() + 1)) / 1024;
    }
    return 0;
}

// In a process of its own, so that its peak memory is the program's and not the generator's.
int measure(std::uint16_t port, const std::string& database) {
    test::Workstation workstation;
    const ServerLogin login{"127.0.0.1", port, "root", test::DatabaseServer::root_password, database};
    workstation.state().database.change([&](DatabaseState& state) { state.pool = Pool::open(login); });
    const Db bare = Pool::open(login)->acquire();
    const std::string in_order = fmt::format("{}{}", patients::patient_list_query, patients::in_list_order);
    // The list's three statements as the command reads them: the running certificates, the kept counts and the rows
    // in the list's order, each row as it arrives.
    const auto bare_query = [&] {
        std::size_t rows = 0;
        bare.each_row(patients::running_sick_leaves_query, params_of(local_today()), [&](const Row&) {});
        bare.each_row(patients::kept_counts_query, {}, [&](const Row&) {});
        bare.each_row_as_read(in_order, {}, [&](const Row&) { ++rows; });
        return rows;
    };
    std::size_t reply_size = 0;
    const auto command = [&] {
        const Reply reply = workstation.run("get_patients");
        if (!reply.ok) throw std::runtime_error(reply.text);
        reply_size = reply.text.size();
    };

    // The first call adds the list's index; the server then has the tables in memory for both.
    command();
    const std::size_t rows = bare_query();
    const double idle_mb = status_mb("VmRSS");
    std::vector<double> bare_times, command_times;
    for (int round = 0; round < 7; ++round) {
        bare_times.push_back(seconds_of(bare_query));
        command_times.push_back(seconds_of(command));
    }
    const double bare_s = median(bare_times), command_s = median(command_times);
    fmt::print("get_patients: {} patients, reply {:.1f} MB\n", rows, reply_size / 1e6);
    fmt::print("bare statements {:.3f} s, command {:.3f} s (medians of 7): {:.2f} times the bare ones (at most 1.25)\n",
               bare_s, command_s, command_s / bare_s);
    fmt::print("memory: {:.0f} MB before the calls, {:.0f} MB at the peak (under 150)\n", idle_mb, status_mb("VmHWM"));
    // Where the statements' time goes: the rows in the table's order and in the index's, the patients sorted by the
    // server instead, each grouped count alone, and the counts that the list keeps as they are made anew.
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"the rows in the table's order", std::string(patients::patient_list_query)},
        {"the rows in the list's order, from the names' index", in_order},
        {"the kept counts", std::string(patients::kept_counts_query)},
        {"the patients, sorted by the server",
         "SELECT id, jmeno, prijmeni, rodne_cislo, ulice, obec, telefon, email FROM pacienti "
         "ORDER BY prijmeni, jmeno"},
        {"material grouped",
         "SELECT pacient_id, COUNT(*) FROM ambulantni_zulp_zum WHERE pacient_id IS NOT NULL GROUP BY pacient_id"},
        {"visits grouped",
         "SELECT pacient_id, COUNT(*), MAX(datum), MAX(pracoviste_id) FROM navstevy "
         "WHERE pacient_id IS NOT NULL GROUP BY pacient_id"},
        {"procedures grouped",
         "SELECT pacient_id, COUNT(*) FROM ambulantni_vykony WHERE pacient_id IS NOT NULL "
         "GROUP BY pacient_id"},
        {"the kept counts made anew (six tables grouped)", std::string(patients::grouped_record_counts)},
        {"prescriptions grouped",
         "SELECT pacient_id, COUNT(*) FROM recepty WHERE pacient_id IS NOT NULL GROUP BY pacient_id"},
    };
    for (const auto& [name, sql] : parts) {
        std::vector<double> times;
        for (int round = 0; round < 5; ++round) {
            times.push_back(seconds_of([&] { bare.each_row(sql, {}, [](const Row&) {}); }));
        }
        fmt::print("  {}: {:.3f} s\n", name, median(times));
    }
    bench::print_figure({.name = fmt::format("The statements of `get_patients`, {} patients, median of 7", rows),
                         .measured = bare_s,
                         .unit = "s",
                         .aim = "< 0.1"});
    bench::print_figure({.name = fmt::format("`get_patients`, {} patients, median of 7", rows),
                         .measured = command_s,
                         .unit = "s",
                         .bare = bare_s,
                         .aim = "ratio <= 1.25"});
    bench::print_figure(
        {.name = "`get_patients` peak memory", .measured = status_mb("VmHWM"), .unit = "MB", .aim = "< 150"});
    return 0;
}

}  // namespace

// Builds the reference practice and measures the patient list on it against its own statement run bare.
int main(int argc, char** argv) {
    try {
        if (argc == 4 && std::string_view(argv[1]) == "--measure") {
            return measure(static_cast<std::uint16_t>(std::stoi(argv[2])), argv[3]);
        }
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server);
        const auto outcome =
            platform::run_process({.path = platform::executable_path(),
                                   .arguments = {"--measure", std::to_string(server.port()), practice.database}});
        fmt::print("{}{}", outcome.output, outcome.errors);
        return outcome.exit_code;
    } catch (const std::exception& failure) {
        fmt::print(stderr, "{}\n", failure.what());
        return 1;
    }
}
