#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "figure.h"
#include "platform/files.h"
#include "platform/process.h"
#include "reference_practice.h"
#include "support/workstation.h"

using namespace talvoran;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_of(const std::function<void()>& work) {
    const auto started = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - started).count();
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

}  // namespace

// A backup of the reference practice against the dump tool piped into gzip at its default level.
int main() {
    try {
        test::DatabaseServer server(test::DatabaseServer::Tuning::for_measuring);
        const auto practice = bench::generate_reference_practice(server);
        test::Workstation workstation(server, practice.database);
        const platform::TemporaryFolder folder("backup-bench-");
        const fs::path archive = folder.path() / "praxe.zip";
        const fs::path gzipped = folder.path() / "praxe.sql.gz";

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
        for (int run = 0; run < 3; ++run) {
            theirs.push_back(seconds_of([&] {
                if (!platform::run_process(bare).succeeded()) throw std::runtime_error("mariadb-dump | gzip failed");
            }));
            ours.push_back(seconds_of([&] {
                workstation.call("create_database_backup_zip", {{"targetZipPath", archive}});
            }));
        }
        const double mib = 1024.0 * 1024.0;
        fmt::print(
            "backup {:.2f} s, {:.1f} MiB; mariadb-dump | gzip -6 {:.2f} s, {:.1f} MiB; ratio {:.2f} (aim: at most "
            "1.5, under 200 MB)\n",
            median(ours), static_cast<double>(fs::file_size(archive)) / mib, median(theirs),
            static_cast<double>(fs::file_size(gzipped)) / mib, median(ours) / median(theirs));
        bench::print_figure(
            {.name = "A backup of the reference practice, against `mariadb-dump | gzip -6`, median of 3",
             .measured = median(ours),
             .unit = "s",
             .bare = median(theirs),
             .aim = "ratio <= 1.5"});
        bench::print_figure({.name = "The size of that backup",
                             .measured = static_cast<double>(fs::file_size(archive)) / mib,
                             .unit = "MiB",
                             .bare = static_cast<double>(fs::file_size(gzipped)) / mib});
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
