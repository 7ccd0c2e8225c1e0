#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <map>
#include <thread>

#include "app/assembly.h"
#include "commands/dispatcher.h"
#include "core/text.h"
#include "db/data_generation.h"
#include "figure.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/database_server.h"
#include "support/sandbox.h"
#include "support/workstation.h"

// What a command costs before it does anything, and what the program holds while it waits for one.
namespace talvoran::test {
namespace {

bool do_nothing(Call&, std::int64_t) {
    return true;
}

class NoWindow : public platform::Window {
public:
    void send_event(std::string_view, const std::string&) override {}
};

Dispatcher& dispatcher() {
    static AppState state;
    static NoWindow window;
    static Dispatcher instance = [] {
        CommandTable table = build_command_table();
        table.add("do_nothing", do_nothing, {"patientId"});
        return Dispatcher(std::move(table), state, window);
    }();
    return instance;
}

/// Looked up among the whole table, the arguments decoded, the reply written: on the caller's thread.
void dispatch_on_this_thread(benchmark::State& state) {
    for (auto _ : state) {
        const Reply reply = dispatcher().run("do_nothing", R"({"patientId":42})");
        if (!reply.ok) state.SkipWithError(reply.text.c_str());
        benchmark::DoNotOptimize(reply);
    }
}

/// As the window does: handed to a worker thread, and the answer handed back.
void dispatch_as_the_window_does(benchmark::State& state) {
    for (auto _ : state) {
        std::promise<Reply> answered;
        dispatcher().dispatch_invoke("do_nothing", R"({"patientId":42})",
                                     [&](Reply reply) { answered.set_value(std::move(reply)); });
        const Reply reply = answered.get_future().get();
        if (!reply.ok) state.SkipWithError(reply.text.c_str());
    }
}

DatabaseServer& measuring_server() {
    static DatabaseServer server(DatabaseServer::Tuning::for_measuring);
    return server;
}

/// The smallest round trip that the database itself can make, for comparison.
void bare_database_round_trip(benchmark::State& state) {
    static const Db db = measuring_server().connect();
    for (auto _ : state) benchmark::DoNotOptimize(db.one<std::int64_t>("SELECT 1"));
}

/// A command that reads a short catalogue, outside a session or in one, whose every command first compares the data's
/// mark with the one that it began on.
void short_read(benchmark::State& state, bool in_session) {
    static const std::string database = create_migrated_database(measuring_server());
    static Workstation station(measuring_server(), database);
    const std::string mark = data_generation(measuring_server().connect(database));
    station.state().session_data.change(
        [&](std::optional<std::string>& began_on) { began_on = in_session ? std::optional(mark) : std::nullopt; });
    for (auto _ : state) {
        const Reply reply = station.run("get_blood_groups");
        if (!reply.ok) state.SkipWithError(reply.text.c_str());
    }
}

std::int64_t resident_kib(long pid) {
    const std::string status = platform::read_file(fmt::format("/proc/{}/status", pid));
    const auto at = status.find("VmRSS:");
    return std::stoll(status.substr(at + 6));
}

/// The driver, connected to a migrated database, waiting on an open standard input for its next line.
void driver_idle_memory(benchmark::State& state) {
    DatabaseServer& server = DatabaseServer::shared();
    Sandbox sandbox;
    sandbox.set_variable("DATABASE_URL", server.url(create_migrated_database(server)));
    const fs::path requests = sandbox.home() / "requests";
    if (mkfifo(requests.c_str(), 0600) != 0) return state.SkipWithError("mkfifo failed");
    // Opened both ways, so that neither side waits for the other to open it.
    const int writer = open(requests.c_str(), O_RDWR | O_CLOEXEC);
    platform::Process driver({.path = built_program("talvoran-driver"), .input_file = requests});
    const std::string request = "{\"id\":1,\"command\":\"get_system_status\"}\n";
    if (write(writer, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
        return state.SkipWithError("the request could not be written");
    }
    std::int64_t kib = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        kib = resident_kib(driver.id());
    }
    close(writer);
    const auto outcome = driver.finish(std::chrono::seconds(60));
    if (outcome.output.find("\"dbConnected\":true") == std::string::npos) {
        return state.SkipWithError(("the driver was not connected: " + outcome.output + outcome.errors).c_str());
    }
    state.counters["resident_MiB"] = static_cast<double>(kib) / 1024.0;
}

BENCHMARK(dispatch_on_this_thread)->Unit(benchmark::kMicrosecond);
BENCHMARK(dispatch_as_the_window_does)->Unit(benchmark::kMicrosecond);
BENCHMARK(bare_database_round_trip)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(short_read, outside_a_session, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(short_read, in_a_session, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(driver_idle_memory)->Iterations(1)->Unit(benchmark::kMillisecond);

/// The console's table, and each run kept for the figures.
class FigureReporter : public benchmark::ConsoleReporter {
public:
    // Without colours, which would run into the figure lines.
    FigureReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) this->runs[run.benchmark_name()] = run;
    }
    std::map<std::string, Run> runs;
};

}  // namespace
}  // namespace talvoran::test

int main(int argc, char** argv) {
    using talvoran::bench::print_figure;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    talvoran::test::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& runs = reporter.runs;
    const auto microseconds = [&](const std::string& name) { return runs.at(name).GetAdjustedRealTime(); };
    print_figure({.name = "A command that does no work, on the calling thread",
                  .measured = microseconds("dispatch_on_this_thread"),
                  .unit = "µs",
                  .aim = "< 100"});
    print_figure({.name = "The same through a worker thread, against `SELECT 1`",
                  .measured = microseconds("dispatch_as_the_window_does"),
                  .unit = "µs",
                  .bare = microseconds("bare_database_round_trip"),
                  .aim = "< 100"});
    print_figure({.name = "A short catalogue read in a session, against the same read outside one",
                  .measured = microseconds("short_read/in_a_session"),
                  .unit = "µs",
                  .bare = microseconds("short_read/outside_a_session"),
                  .aim = "ratio <= 2"});
    print_figure({.name = "The driver idling, connected",
                  .measured = runs.at("driver_idle_memory/iterations:1").counters.at("resident_MiB").value,
                  .unit = "MiB",
                  .aim = "< 60"});
    return 0;
}
