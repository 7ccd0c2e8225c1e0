#include <fmt/format.h>
#include <gmock/gmock.h>

#include <fstream>
#include <iostream>

#include "core/failure.h"
#include "db/parameters.h"
#include "support/driver_process.h"
#include "support/sandbox.h"
#include "support/workstation.h"

// What the running program holds while it looks into a laboratory folder that holds a file of a gigabyte.
namespace talvoran::test {
namespace {

constexpr std::int64_t megabyte = 1 << 20;

TEST(LabMemoryTest, AGigabyteFileInTheFolderIsNeitherReadNorHeld) {
    DatabaseServer& server = DatabaseServer::shared();
    Sandbox sandbox;
    const std::string database = create_migrated_database(server);
    const fs::path folder = sandbox.home() / "lab";
    fs::create_directories(folder);
    std::ofstream(folder / "velky.xml").put('<');
    fs::resize_file(folder / "velky.xml", std::uintmax_t{1} << 30);
    set_parameter(server.connect(database), "cesta_import_lab_xml", folder.string(), "VARCHAR", "");

    // A program of its own for each, since the system counts only the highest mark of a process.
    for (const std::string_view command : {"check_lab_import_folder", "import_lab_results_dasta"}) {
        DriverProcess driver(sandbox.home(), std::string(command), server.url(database));
        driver.run(1, "get_system_status", nlohmann::json::object());
        const std::int64_t before = driver.peak_memory();
        const auto reply = driver.run(2, command, nlohmann::json::object());
        const std::int64_t held = driver.peak_memory() - before;
        std::cout << fmt::format("{} with a file of 1 GiB: the program's peak memory grew by {:.1f} MB\n", command,
                                 static_cast<double>(held) / megabyte);
        EXPECT_TRUE(reply.contains("ok")) << reply.dump();
        EXPECT_LT(held, 50 * megabyte) << command;
        driver.finish();
    }
    failure_of([&] { server.connect().execute("DROP DATABASE " + database); });
}

}  // namespace
}  // namespace talvoran::test
