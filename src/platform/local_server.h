#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folders.h"
#include "platform/process.h"

// The private database server that the program installs for this computer's practice. It belongs to the user and
// lives in `mariadb/` under the shared data folder. A step that fails is a `Failure` with the server's own output.
namespace talvoran::platform::local_server {

struct Programs {
    fs::path server;
    fs::path install_db;
};

fs::path folder();
/// Nothing when the server's packages are missing.
std::optional<Programs> find_programs();
/// Asks the system, with the user's consent, for the server's packages.
Outcome install_packages();

/// Its data exists.
bool is_installed();
/// The pid file names a running server.
bool is_running();
/// The port of its configuration.
std::optional<std::uint16_t> configured_port();
/// The command-line client that goes with it.
std::optional<fs::path> client_path();
/// The interface that the running server listens on, from its configuration.
std::string bind_address();

/// A new data folder whose accounts `statements` set up. An existing one is never touched.
void create_data(const Programs& programs, const std::vector<std::string>& statements);
void write_configuration(std::uint16_t port, std::string_view bind_address);
/// Starts the server so that it outlives this program, and waits until it answers. A server that does not is ended,
/// by force if need be.
void start(const Programs& programs);
/// Configures the first free port from `first` on and starts the server there. Another program may take the port
/// before the server binds it, if only for a moment: a server that could not bind it is started on the next one free.
/// The port where it answers.
std::uint16_t start_on_free_port(const Programs& programs, std::uint16_t first, std::string_view bind_address);
/// Asks the server to stop and waits for it; one that has not stopped within `limit` is killed, and the stop fails
/// saying so.
void stop(std::chrono::seconds limit = std::chrono::seconds(60));

/// From `first` on, the first port that nobody listens on.
std::uint16_t first_free_port(std::uint16_t first);
/// This computer's address in the local network, or "" when there is none.
std::string lan_ip_address();

}  // namespace talvoran::platform::local_server
