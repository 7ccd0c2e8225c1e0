#include "platform/local_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <thread>

#include "core/failure.h"
#include "core/numbers.h"
#include "core/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/linux/descriptor.h"

namespace talvoran::platform::local_server {
namespace {

using namespace std::chrono_literals;

constexpr auto start_limit = 15s;
constexpr auto stop_limit = 60s;

fs::path data_folder() {
    return folder() / "data";
}
fs::path configuration_file() {
    return folder() / "my.cnf";
}
fs::path pid_file() {
    return folder() / "mariadb.pid";
}
fs::path error_log() {
    return folder() / "error.log";
}
/// The only folder where the server may read or write files on a statement's behalf; nothing of ours asks it to.
fs::path server_files_folder() {
    return folder() / "files";
}

std::optional<fs::path> find_on_path_or(std::string_view name, const fs::path& usual_folder) {
    if (auto found = find_program(name)) return found;
    const fs::path usual = usual_folder / name;
    if (is_file(usual) && access(usual.c_str(), X_OK) == 0) return usual;
    return std::nullopt;
}

/// The server refuses to run as root unless told to.
void add_user_option(std::vector<std::string>& arguments) {
    if (runs_as_superuser()) arguments.emplace_back("--user=root");
}

/// A step of the new data that failed: what failed in Czech, then the tool's own words.
void check(const Outcome& outcome, std::string_view what_failed) {
    if (outcome.succeeded()) return;
    std::string words = trim(outcome.errors);
    if (words.empty()) words = trim(outcome.output);
    if (words.empty()) words = fmt::format("kód {}", outcome.exit_code);
    fail("{}, databázový server proto nainstalován není. Hlášení nástroje: {}", what_failed, words);
}

/// The value of `option` in the configuration, as this program writes it: one "name=value" a line.
std::optional<std::string> configured(std::string_view option) {
    const auto text = try_read_file(configuration_file());
    if (!text) return std::nullopt;
    for (const std::string_view line : split(*text, '\n')) {
        const auto equals = line.find('=');
        if (equals != std::string_view::npos && trim_view(line.substr(0, equals)) == option) {
            return trim(line.substr(equals + 1));
        }
    }
    return std::nullopt;
}

std::optional<pid_t> running_pid() {
    const auto text = try_read_file(pid_file());
    if (!text) return std::nullopt;
    const auto pid = parse_integer<pid_t>(trim_view(*text));
    if (!pid || *pid <= 0) return std::nullopt;
    const auto name = try_read_file(fs::path("/proc") / std::to_string(*pid) / "comm");
    if (!name || trim_view(*name) != "mariadbd") return std::nullopt;
    return pid;
}

bool takes_connections(std::uint16_t port) {
    const Descriptor socket_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    return connect(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

/// A connection to the port that the server has greeted, as it does each client first, once it is ready: until then
/// it leaves connections waiting, and a server told to stop meanwhile may never end.
class Greeting {
public:
    explicit Greeting(std::uint16_t port) : port_(port) {}

    /// Waits up to `limit` for the greeting.
    bool arrived_within(std::chrono::milliseconds limit) {
        if (!socket_) {
            socket_.emplace(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port_), .sin_addr = {htonl(INADDR_LOOPBACK)}};
            if (connect(socket_->get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                socket_.reset();
                return false;
            }
        }
        pollfd waiting{.fd = socket_->get(), .events = POLLIN};
        if (poll(&waiting, 1, static_cast<int>(limit.count())) <= 0) return false;
        char first = 0;
        if (recv(socket_->get(), &first, 1, 0) == 1) return true;
        // Hung up before a word: the next try connects anew.
        socket_.reset();
        return false;
    }

private:
    std::uint16_t port_;
    std::optional<Descriptor> socket_;
};

/// Whether the process holds a socket that listens on the port: what answers there is then that process, and not
/// another server that took the port first.
bool listens_on(pid_t pid, std::uint16_t port) {
    std::vector<std::string> sockets;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        const auto text = try_read_file(table);
        if (!text) continue;
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode
        for (const std::string_view line : split(*text, '\n')) {
            const auto fields = split_whitespace(line);
            if (fields.size() < 10 || fields[3] != "0A") continue;
            const std::string_view local = fields[1].substr(fields[1].rfind(':') + 1);
            std::uint16_t listening = 0;
            const auto [end, failed] = std::from_chars(local.data(), local.data() + local.size(), listening, 16);
            if (failed == std::errc() && end == local.data() + local.size() && listening == port)
                sockets.push_back(fmt::format("socket:[{}]", fields[9]));
        }
    }
    if (sockets.empty()) return false;
    std::error_code error;
    for (auto entry = fs::directory_iterator(fmt::format("/proc/{}/fd", pid), error);
         !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::error_code unreadable;
        const std::string target = fs::read_symlink(entry->path(), unreadable).string();
        if (!unreadable && std::find(sockets.begin(), sockets.end(), target) != sockets.end()) return true;
    }
    return false;
}

/// Still running, neither ended nor waiting to be reaped.
bool is_alive(pid_t pid) {
    const auto stat = try_read_file(fmt::format("/proc/{}/stat", pid));
    if (!stat) return false;
    const auto end_of_name = stat->rfind(')');
    return end_of_name != std::string::npos && end_of_name + 2 < stat->size() && (*stat)[end_of_name + 2] != 'Z';
}

bool is_free(std::uint16_t port) {
    const Descriptor socket_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_ANY)}};
    return bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && !takes_connections(port);
}

/// The process that holds a lock on one of the files that the server locks in its data while it runs, whether or not
/// it has written its pid file yet.
std::optional<pid_t> data_lock_holder() {
    for (const char* name : {"ibdata1", "aria_log_control"}) {
        const int opened = open((data_folder() / name).c_str(), O_RDONLY | O_CLOEXEC);
        if (opened < 0) continue;
        const Descriptor file(opened);
        struct flock lock = {.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = 0, .l_len = 0};
        if (fcntl(file.get(), F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) return lock.l_pid;
    }
    return std::nullopt;
}

enum class Ended { on_request, by_force };

/// Asks the server to stop; one that has not ended within `limit` is killed, since a server may hang on the way out
/// for good.
Ended end_for_good(pid_t server, std::chrono::seconds limit) {
    kill(server, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (is_alive(server) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(100ms);
    if (!is_alive(server)) return Ended::on_request;
    kill(server, SIGKILL);
    const auto killed_by = std::chrono::steady_clock::now() + 10s;
    while (is_alive(server)) {
        if (std::chrono::steady_clock::now() > killed_by) {
            fail("databázový server (proces {}) se nepodařilo zastavit ani násilně", server);
        }
        std::this_thread::sleep_for(100ms);
    }
    return Ended::by_force;
}

/// A start that gave up because another program listens on the configured port.
class PortTaken : public Failure {
public:
    using Failure::Failure;
};

std::string end_of_error_log() {
    const std::string log = try_read_file(error_log()).value_or("");
    constexpr std::size_t shown = 2000;
    return trim(log.size() > shown ? std::string_view(log).substr(log.size() - shown) : std::string_view(log));
}

/// The server said, after the first `from` bytes of its log, that it could not bind its port.
bool could_not_bind(std::size_t from) {
    const std::string log = try_read_file(error_log()).value_or("");
    return from < log.size() &&
           std::string_view(log).substr(from).find("Bind on TCP/IP port") != std::string_view::npos;
}

}  // namespace

fs::path folder() {
    return program_data_dir() / "mariadb";
}

std::optional<Programs> find_programs() {
    auto server = find_on_path_or("mariadbd", "/usr/sbin");
    auto install_db = find_program("mariadb-install-db");
    if (!server || !install_db) return std::nullopt;
    return Programs{std::move(*server), std::move(*install_db)};
}

Outcome install_packages() {
    return run_process(
        {.path = "pkexec", .arguments = {"apt-get", "install", "-y", "mariadb-server-core", "mariadb-client"}});
}

bool is_installed() {
    return is_folder(data_folder());
}

bool is_running() {
    return running_pid().has_value();
}

std::optional<std::uint16_t> configured_port() {
    const auto port = configured("port");
    return port ? parse_integer<std::uint16_t>(*port) : std::nullopt;
}

std::optional<fs::path> client_path() {
    return find_on_path_or("mariadb", "/usr/bin");
}

std::string bind_address() {
    return configured("bind-address").value_or("");
}

void create_data(const Programs& programs, const std::vector<std::string>& statements) {
    if (path_exists(data_folder())) fail("{} již existuje", data_folder().string());
    const fs::path fresh = folder() / "data.new";
    create_folders(folder());
    remove_quietly(fresh);

    // The accounts are set up by address, so the installation need not look up this computer's name, which a bare
    // system cannot do (no /etc/hosts): without --force the tool refuses then.
    std::vector<std::string> arguments = {"--no-defaults", "--datadir=" + fresh.string(), "--skip-test-db",
                                          "--skip-name-resolve", "--force"};
    add_user_option(arguments);
    check(run_process({.path = programs.install_db, .arguments = arguments}),
          "datovou složku databázového serveru se nepodařilo založit (mariadb-install-db)");

    std::string input;
    for (const std::string& statement : statements) input += statement + ";\n";
    arguments = {"--no-defaults", "--bootstrap", "--datadir=" + fresh.string(), "--skip-name-resolve"};
    add_user_option(arguments);
    check(run_process({.path = programs.server, .arguments = arguments, .input = input}),
          "databázi a účty programu se v novém databázovém serveru nepodařilo založit (mariadbd --bootstrap)");

    fs::rename(fresh, data_folder());
}

void write_configuration(std::uint16_t port, std::string_view bind_address) {
    create_folders(folder());
    const std::string text = fmt::format(
        "[mariadbd]\n"
        "datadir={}\n"
        "pid-file={}\n"
        "log-error={}\n"
        "bind-address={}\n"
        // No socket file, so the length of the folder's path does not matter.
        "socket=\n"
        "skip-name-resolve\n"
        "character-set-server=utf8mb4\n"
        "collation-server=utf8mb4_czech_ci\n"
        "max_allowed_packet=256M\n"
        "secure-file-priv={}\n"
        "port={}\n",
        data_folder().string(), pid_file().string(), error_log().string(), bind_address, server_files_folder().string(),
        port);
    create_folders(server_files_folder());
    write_file(configuration_file(), text);
}

void start(const Programs& programs) {
    const auto port = configured_port();
    if (!port) fail("{} neuvádí port", configuration_file().string());
    // A configuration written by an earlier version lets the server reach any file that it may.
    if (!configured("secure-file-priv")) write_configuration(*port, bind_address());
    // The server does not start without that folder.
    create_folders(server_files_folder());
    // One data folder, one server: a second one would only wait for the first one's locks, or write beside it.
    auto holder = running_pid();
    if (!holder) holder = data_lock_holder();
    if (holder) fail("databázový server nespuštěn: jeho data již používá běžící proces {}", *holder);
    std::vector<std::string> arguments = {"--defaults-file=" + configuration_file().string()};
    add_user_option(arguments);
    // What this start writes to the log, which keeps every earlier start's lines.
    const std::size_t log_before = try_read_file(error_log()).value_or("").size();
    const auto server = static_cast<pid_t>(start_detached({.path = programs.server, .arguments = arguments}));
    const auto deadline = std::chrono::steady_clock::now() + start_limit;
    Greeting greeting(*port);
    // Another program may have taken the port since it was chosen: a server that answers there is not this one.
    while (!listens_on(server, *port) || !greeting.arrived_within(100ms)) {
        if (!is_alive(server) || std::chrono::steady_clock::now() > deadline) {
            const bool ended_by_itself = !is_alive(server);
            // A server that took longer would otherwise come up later beside the next one started on these data.
            const Ended ended = end_for_good(server, stop_limit);
            std::string said = ended_by_itself
                                   ? std::string("databázový server se nespustil")
                                   : fmt::format("databázový server se do {} s nespustil", start_limit.count());
            if (ended == Ended::by_force) {
                said += fmt::format(", na pokyn k ukončení do {} s nereagoval, a byl proto násilně ukončen",
                                    stop_limit.count());
            }
            const std::string log = end_of_error_log();
            if (!log.empty()) said += ". Jeho záznam chyb končí: " + log;
            // A program that held the port only for a moment may have let it go before the server ended: its own word
            // that it could not bind decides.
            if (ended_by_itself && (could_not_bind(log_before) || !is_free(*port))) throw PortTaken(said);
            throw Failure(said);
        }
        std::this_thread::sleep_for(100ms);
    }
}

std::uint16_t start_on_free_port(const Programs& programs, std::uint16_t first, std::string_view bind_address) {
    std::uint16_t port = first;
    for (int attempt = 1;; ++attempt) {
        port = first_free_port(port);
        write_configuration(port, bind_address);
        try {
            start(programs);
            return port;
        } catch (const PortTaken&) {
            // That port may be free again by now, but the next start would race for it just as this one did.
            if (attempt == 5 || port == 65535) throw;
            ++port;
        }
    }
}

void stop(std::chrono::seconds limit) {
    const auto pid = running_pid();
    if (!pid) return;
    if (end_for_good(*pid, limit) == Ended::by_force) {
        fail(
            "databázový server se do {} s nezastavil, a byl proto násilně ukončen; svá data obnoví při příštím "
            "spuštění",
            limit.count());
    }
}

std::uint16_t first_free_port(std::uint16_t first) {
    for (std::uint32_t port = first; port <= 65535; ++port) {
        if (is_free(static_cast<std::uint16_t>(port))) return static_cast<std::uint16_t>(port);
    }
    fail("žádný volný port od {}", first);
}

std::string lan_ip_address() {
    std::string address;
    failure_of([&] {
        const Descriptor socket_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        // A documentation address: connecting a datagram socket only picks the outgoing interface.
        sockaddr_in remote{.sin_family = AF_INET, .sin_port = htons(80)};
        inet_pton(AF_INET, "192.0.2.1", &remote.sin_addr);
        if (connect(socket_.get(), reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) return;
        sockaddr_in local{};
        socklen_t size = sizeof local;
        if (getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&local), &size) != 0) return;
        char text[INET_ADDRSTRLEN] = {};
        if (!inet_ntop(AF_INET, &local.sin_addr, text, sizeof text)) return;
        address = text;
    });
    if (address.starts_with("127.") || address == "0.0.0.0") return "";
    return address;
}

}  // namespace talvoran::platform::local_server
