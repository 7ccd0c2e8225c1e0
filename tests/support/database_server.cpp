#include "support/database_server.h"

#include <unistd.h>

#include <mutex>

#include "core/text.h"
#include "platform/environment.h"
#include "support/child_programs.h"
#include "support/loopback.h"
#include "support/namespaces.h"
#include "support/timing.h"

namespace talvoran::test {
namespace {

/// The server's own word that another program holds its port.
struct PortTaken : Failure {
    using Failure::Failure;
};

// Not in a sandbox's temporary folder, which goes with its test. Memory, where there is room and this user may write,
// makes DDL fast; a system may give /dev/shm room and no one the right to write there.
fs::path parent_folder(DatabaseServer::Tuning tuning) {
    // What killed test programs left there goes before the first server of this one starts: it may be memory.
    static std::once_flag cleaned;
    std::call_once(cleaned, [] {
        for (const char* parent : {"/dev/shm", "/tmp"}) remove_stale_folders(parent, "talvoran-mariadb-");
    });
    std::error_code absent;
    const auto memory = fs::space("/dev/shm", absent);
    const bool fits = !absent && memory.available > (std::uintmax_t{2} << 30);
    const bool writable = access("/dev/shm", W_OK | X_OK) == 0;
    return tuning == DatabaseServer::Tuning::for_tests && fits && writable ? "/dev/shm" : "/tmp";
}

StatementCounts counts_so_far(const Db& db) {
    StatementCounts counts;
    for (const auto& [name, value] :
         db.all<std::tuple<std::string, std::int64_t>>("SHOW GLOBAL STATUS LIKE 'Com\\_%'")) {
        const bool is_ddl = name.starts_with("Com_create_") || name.starts_with("Com_alter_");
        if (is_ddl && name != "Com_create_temporary_table") counts.ddl += value;
        const bool is_protocol = name.starts_with("Com_stmt_") || name == "Com_admin_commands" ||
                                 name == "Com_show_status" || name == "Com_set_option";
        if (!is_protocol) counts.statements += value;
    }
    return counts;
}

}  // namespace

DatabaseServer::DatabaseServer(Tuning tuning) : DatabaseServer(tuning, Setup{}) {}

DatabaseServer::DatabaseServer(Tuning tuning, Setup setup)
    : tuning_(tuning), setup_(std::move(setup)), folder_("talvoran-mariadb-", parent_folder(tuning)) {
    if (!setup_.temporary_folder_size.empty() || !setup_.data_folder_size.empty()) {
        const std::string why_not =
            setup_.data_folder_size.empty() ? why_no_small_temporary_folder() : why_no_small_data_disk();
        if (!why_not.empty()) fail("{}", why_not);
        fs::create_directories(small_temporary_folder());
        fs::create_directories(small_data_folder());
    }
    auto arguments = options();
    // What the data files are made of is set when they are made.
    arguments.insert(arguments.end(), setup_.options.begin(), setup_.options.end());
    // Without --force the tool refuses where this computer's name cannot be looked up; the tests log in by address.
    arguments.insert(arguments.end(), {"--skip-test-db", "--auth-root-authentication-method=normal", "--force"});
    const auto installed = platform::run_process({.path = "/usr/bin/mariadb-install-db", .arguments = arguments});
    if (!installed.succeeded()) fail("mariadb-install-db failed: {}{}", installed.output, installed.errors);
    platform::write_file(folder_.path() / "init.sql",
                         fmt::format("ALTER USER root@'127.0.0.1' IDENTIFIED BY '{}';\n", root_password));

    // The server is told its port, which another program may take before the server binds it: the server says so and
    // ends before it serves anything, and another port is chosen. Any other failure is the test's.
    for (int chosen = 1;; ++chosen) {
        port_ = server_port();
        try {
            start();
            return;
        } catch (const PortTaken&) {
            if (chosen == 10) throw;
        }
    }
}

DatabaseServer& DatabaseServer::shared() {
    static DatabaseServer& server = []() -> DatabaseServer& {
        static DatabaseServer made;
        made.shared_ = true;
        lives_across_tests(made.process_->id());
        return made;
    }();
    return server;
}

std::string DatabaseServer::why_no_small_temporary_folder() {
    const NamespaceEntry& entry = own_mount_and_network();
    return entry.why_not.empty() ? "" : "a server's small temporary folder needs mounts of its own: " + entry.why_not;
}

std::string DatabaseServer::why_no_small_data_disk() {
    const NamespaceEntry& entry = own_mount_and_network();
    return entry.why_not.empty() ? "" : "a server's full data disk needs mounts of its own: " + entry.why_not;
}

fs::path DatabaseServer::small_temporary_folder() const {
    return folder_.path() / "tmp";
}

fs::path DatabaseServer::small_data_folder() const {
    return folder_.path() / "data-small";
}

std::vector<std::string> DatabaseServer::options() const {
    std::vector<std::string> options = {"--no-defaults", "--datadir=" + (folder_.path() / "data").string(),
                                        "--tmpdir=" + folder_.path().string(), "--skip-name-resolve"};
    if (platform::runs_as_superuser()) options.emplace_back("--user=root");
    if (tuning_ == Tuning::for_tests) {
        options.insert(options.end(),
                       {"--innodb-log-file-size=16M", "--innodb-buffer-pool-size=64M", "--innodb-use-native-aio=0",
                        "--innodb-flush-method=nosync", "--innodb-file-per-table=0", "--debug-no-sync"});
    }
    return options;
}

void DatabaseServer::start() {
    // The server must not outlive a test program that crashed. The system ties that to the starting thread.
    std::vector<std::string> arguments = {"--pdeathsig=KILL", "/usr/sbin/mariadbd"};
    for (std::string& option : options()) arguments.push_back(std::move(option));
    arguments.insert(arguments.end(),
                     {"--bind-address=127.0.0.1", fmt::format("--port={}", port_),
                      "--socket=", "--max-allowed-packet=256M", "--character-set-server=utf8mb4",
                      "--collation-server=utf8mb4_czech_ci", "--init-file=" + (folder_.path() / "init.sql").string()});
    arguments.insert(arguments.end(), setup_.options.begin(), setup_.options.end());
    platform::Program server{.path = "/usr/bin/setpriv", .arguments = arguments};
    if (!setup_.temporary_folder_size.empty() || !setup_.data_folder_size.empty()) {
        // In a mount namespace of its own, whose file systems of those sizes no other program sees; each program
        // replaces the one before it, so that the server is still the process started here.
        if (!setup_.temporary_folder_size.empty()) arguments.push_back("--tmpdir=" + small_temporary_folder().string());
        if (!setup_.data_folder_size.empty()) arguments.push_back("--datadir=" + small_data_folder().string());
        if (!platform::runs_as_superuser()) arguments.emplace_back("--user=root");
        std::vector<std::string> wrapped;
        for (const std::string& argument : own_mount_and_network().arguments) {
            if (argument != "--net") wrapped.push_back(argument);
        }
        wrapped.insert(wrapped.end(),
                       {"sh", "-c",
                        R"(if [ -n "$1" ]; then mount -t tmpfs -o size="$1" tmpfs "$2" || exit 1; fi
if [ -n "$3" ]; then mount -t tmpfs -o size="$3" tmpfs "$4" && cp -a "$5"/. "$4"/ || exit 1; fi
shift 5; exec "$@")",
                        "sh", setup_.temporary_folder_size, small_temporary_folder().string(), setup_.data_folder_size,
                        small_data_folder().string(), (folder_.path() / "data").string(), "/usr/bin/setpriv"});
        wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
        server = {.path = "unshare", .arguments = wrapped};
    }
    process_ = std::make_unique<platform::Process>(server);
    if (shared_) lives_across_tests(process_->id());
    wait_until(
        "the server answers",
        [&] {
            if (!process_->is_running()) {
                const std::string said = process_->finish().errors;
                if (contains(said, "Bind on TCP/IP port"))
                    throw PortTaken(fmt::format("port {} was taken: {}", port_, said));
                fail("mariadbd ended: {}", said);
            }
            return !failure_of([&] {
                if (!connect().one<std::string>("SELECT @@datadir").starts_with(folder_.path().string()))
                    fail("another");
            });
        },
        server_start_wait);
}

std::string DatabaseServer::run_beside_data(const std::string& command) const {
    // The server is the program that the namespace's own started, in its place.
    std::vector<std::string> arguments = {"--target", std::to_string(process_->id()), "--mount"};
    if (!platform::runs_as_superuser()) arguments.insert(arguments.end(), {"--user", "--preserve-credentials"});
    arguments.insert(arguments.end(), {"sh", "-c", command, "sh", small_data_folder().string()});
    const auto ran = platform::run_process({.path = "/usr/bin/nsenter", .arguments = arguments});
    if (!ran.succeeded()) fail("nsenter failed: {}{}", ran.output, ran.errors);
    return ran.output;
}

void DatabaseServer::kill() {
    process_.reset();
}

ServerLogin DatabaseServer::login(const std::string& database) const {
    return {"127.0.0.1", port_, "root", root_password, database};
}

std::string DatabaseServer::url(const std::string& database) const {
    return fmt::format("mysql://root:{}@127.0.0.1:{}/{}", root_password, port_, database);
}

std::string DatabaseServer::create_empty_database() {
    const std::string name = fmt::format("praxe_{}", ++databases_);
    connect().execute(fmt::format("CREATE DATABASE {} CHARACTER SET utf8mb4 COLLATE utf8mb4_czech_ci", name));
    return name;
}

std::string DatabaseServer::create_copy_of(const std::string& original) {
    const std::string name = create_empty_database();
    const Db db = connect(name);
    db.execute("SET foreign_key_checks = 0");
    const auto tables = db.all<std::tuple<std::string, std::string>>(R"(
        SELECT table_name, GROUP_CONCAT('`', column_name, '`') FROM information_schema.columns
        WHERE table_schema = ? AND is_generated = 'NEVER' GROUP BY table_name)",
                                                                     original);
    for (const auto& [table, columns] : tables) {
        const std::string source = fmt::format("{}.`{}`", original, table);
        db.execute(std::get<1>(db.one<std::tuple<std::string, std::string>>("SHOW CREATE TABLE " + source)));
        db.execute(fmt::format("INSERT INTO `{0}` ({1}) SELECT {1} FROM {2}", table, columns, source));
    }
    return name;
}

StatementCounts DatabaseServer::count_statements(const std::function<void()>& work) const {
    const Db db = connect();
    const StatementCounts before = counts_so_far(db);
    work();
    const StatementCounts after = counts_so_far(db);
    return {after.statements - before.statements, after.ddl - before.ddl};
}

bool DatabaseServer::swap_waits(const std::string& practice) const {
    return !swap_statements(practice).empty();
}

std::vector<std::int64_t> DatabaseServer::swap_statements(const std::string& practice) const {
    const std::string escaped = replace_all(practice, "_", "\\_");
    return connect().all<std::int64_t>(
        "SELECT id FROM information_schema.processlist WHERE id <> CONNECTION_ID() AND (info LIKE CONCAT('BEGIN NOT "
        "ATOMIC %RENAME TABLE `', ?, '`.%') OR info LIKE CONCAT('RENAME TABLE `', ?, '`.%'))",
        escaped, escaped);
}

}  // namespace talvoran::test
