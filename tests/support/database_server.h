#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/pool.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/stale_folders.h"

namespace talvoran::test {

struct StatementCounts {
    std::int64_t statements = 0;
    /// Those that create or alter tables and indexes.
    std::int64_t ddl = 0;
};

/// A throw-away MariaDB server on a free loopback port. `root` has the password `DatabaseServer::root_password`.
class DatabaseServer {
public:
    enum class Tuning {
        /// Small, and never waits for the disk.
        for_tests,
        /// As a practice would run it.
        for_measuring,
    };
    static constexpr const char* root_password = "root-of-tests";

    explicit DatabaseServer(Tuning tuning = Tuning::for_tests);

    /// The server that the tests of this program share.
    static DatabaseServer& shared();

    void start();
    /// As a power cut would.
    void kill();

    std::uint16_t port() const { return port_; }
    ServerLogin login(const std::string& database = "") const;
    std::string url(const std::string& database) const;
    Db connect(const std::string& database = "") const { return Pool::open(login(database))->acquire(); }

    /// Each gives the name of a new database.
    std::string create_empty_database();
    std::string create_copy_of(const std::string& original);

    /// What the server was asked to do, by anyone, while `work` ran.
    StatementCounts count_statements(const std::function<void()>& work) const;

private:
    std::vector<std::string> options() const;

    Tuning tuning_;
    platform::TemporaryFolder folder_;
    MadeHere made_here_{folder_.path()};
    std::uint16_t port_ = 0;
    std::unique_ptr<platform::Process> process_;
    int databases_ = 0;
    bool shared_ = false;
};

}  // namespace talvoran::test
