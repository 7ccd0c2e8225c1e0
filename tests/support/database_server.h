#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/pool.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/stale_folders.h"

namespace talvoran::test {

/// How long a start of the server waits for it to answer: after a kill, its recovery of what it had in hand comes
/// first.
inline constexpr std::chrono::seconds server_start_wait{60};

struct StatementCounts {
    std::int64_t statements = 0;
    /// Those that create or alter tables and indexes.
    std::int64_t ddl = 0;
};

/// A throw-away MariaDB server on a loopback port of its own. `root` has the password `DatabaseServer::root_password`.
class DatabaseServer {
public:
    enum class Tuning {
        /// Small, and never waits for the disk.
        for_tests,
        /// As a practice would run it.
        for_measuring,
    };
    static constexpr const char* root_password = "root-of-tests";

    /// What a test may ask of a server of its own besides its tuning.
    struct Setup {
        /// Options after the tuning's, which they override, for the installation too.
        std::vector<std::string> options;
        /// The size of a temporary folder of its own on a file system of that size ("512k"), where not empty: the
        /// server runs in a mount namespace of its own, which `why_no_small_temporary_folder` says whether it gets.
        std::string temporary_folder_size;
        /// The same of its data folder, which holds what the installation made there: the server gets a copy of it
        /// on a file system of that size at each start, so that its data do not outlive a restart.
        std::string data_folder_size;
    };
    explicit DatabaseServer(Tuning tuning = Tuning::for_tests);
    DatabaseServer(Tuning tuning, Setup setup);
    /// Empty where this computer lets a server have a small temporary folder of its own; else why not.
    static std::string why_no_small_temporary_folder();
    /// Empty where this computer lets a server have a small data disk of its own; else why not.
    static std::string why_no_small_data_disk();

    /// The server that the tests of this program share.
    static DatabaseServer& shared();

    /// Waits for it to answer, at most `server_start_wait`.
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

    /// Runs a shell command where the server's small folders are mounted, with the path of its data folder as $1:
    /// what the command prints.
    std::string run_beside_data(const std::string& command) const;

    /// What the server was asked to do, by anyone, while `work` ran.
    StatementCounts count_statements(const std::function<void()>& work) const;

    /// Whether a restore's swap waits to take `practice`'s tables away: it tries its first rename until they are free.
    bool swap_waits(const std::string& practice) const;
    /// The connections whose statement is that swap, as a KILL names them.
    std::vector<std::int64_t> swap_statements(const std::string& practice) const;

private:
    std::vector<std::string> options() const;
    fs::path small_temporary_folder() const;
    fs::path small_data_folder() const;

    Tuning tuning_;
    Setup setup_;
    platform::TemporaryFolder folder_;
    MadeHere made_here_{folder_.path()};
    std::uint16_t port_ = 0;
    std::unique_ptr<platform::Process> process_;
    int databases_ = 0;
    bool shared_ = false;
};

}  // namespace talvoran::test
