#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "commands/call.h"
#include "records/record.h"

// The database server on this computer: the private one that the program installs, or another that it connects to.
namespace talvoran::connection {

struct MariadbStatus {
    bool installed = false;
    bool service_running = false;
    std::string service_name;
    std::string binary_path;
    std::string detail;
    bool lan_access_enabled = false;
    bool lan_firewall_allowed = false;
    std::string lan_ip_address;

    void describe(Fields& f) {
        f.field("installed", installed);
        f.field("serviceRunning", service_running);
        f.field("serviceName", service_name);
        f.field("binaryPath", binary_path);
        f.field("detail", detail);
        f.field("lanAccessEnabled", lan_access_enabled);
        f.field("lanFirewallAllowed", lan_firewall_allowed);
        f.field("lanIpAddress", lan_ip_address);
    }
};

/// How the private server takes a new configuration. Tests replace it where a real restart cannot run.
struct LocalServerControl {
    std::function<void()> restart_after_reconfiguration;
};

/// Starts the private server when it is the one at `port` and is stopped.
void start_local_server_for(std::uint16_t port);
MariadbStatus probe_mariadb_status(AppState& state);

MariadbStatus check_mariadb_status(Call& call);
std::string enable_mariadb_lan_access(Call& call);
std::string install_mariadb_silent(Call& call, const std::optional<std::string>& root_password);

}  // namespace talvoran::connection
