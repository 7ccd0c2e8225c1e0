#include "commands/app_state.h"
#include "core/text.h"
#include "db/pool.h"
#include "features/connection/account.h"
#include "features/connection/connect.h"
#include "features/connection/database_url.h"
#include "features/connection/local_server.h"
#include "platform/local_server.h"

namespace talvoran::connection {
namespace {

namespace server = platform::local_server;

constexpr std::string_view private_service = "MariaDB";
constexpr std::string_view other_service = "MySQL";
constexpr std::string_view lan_failed = "Přístup pro další stanice v síti LAN se nepodařilo povolit: ";

bool is_loopback(std::string_view address) {
    return address.starts_with("127.") || address == "::1" || address == "localhost";
}

std::shared_ptr<Pool> local_pool(AppState& state) {
    auto pool = state.database.get().pool;
    return pool && is_local_host(pool->login().host) ? pool : nullptr;
}

bool is_private_server(const Pool& pool) {
    return server::is_running() && server::configured_port() == pool.login().port;
}

/// Stops the server; the connect that follows starts it with its new configuration.
void restart_private_server(AppState& state) {
    auto& control = state.shared<LocalServerControl>();
    if (control.restart_after_reconfiguration) {
        control.restart_after_reconfiguration();
    } else {
        server::stop();
    }
}

}  // namespace

void start_local_server_for(std::uint16_t port) {
    if (!server::is_installed() || server::is_running() || server::configured_port() != port) return;
    if (const auto programs = server::find_programs()) server::start(*programs);
}

MariadbStatus probe_mariadb_status(AppState& state) {
    MariadbStatus status{.lan_ip_address = server::lan_ip_address()};
    const auto pool = local_pool(state);
    const DbConnectionConfig config = load_db_config(state.arguments);
    if (pool && is_local_host(config.host)) {
        failure_of([&] {
            const Db db = pool->acquire();
            status.lan_access_enabled =
                db.one<std::int64_t>("SELECT COUNT(*) FROM mysql.user WHERE User = 'talvoran' AND Host = '%'") > 0;
            status.lan_firewall_allowed = !is_loopback(db.one<std::string>("SELECT COALESCE(@@bind_address, '')"));
        });
    }

    if (server::is_installed()) {
        status.service_name = private_service;
        status.service_running = server::is_running();
    }
    // Any other server on this computer shows only while the program works with it.
    if (!status.service_running && pool && !is_private_server(*pool)) {
        status.service_name = other_service;
        status.service_running = true;
    }
    if (!status.service_name.empty()) {
        if (const auto client = server::client_path()) status.binary_path = client->string();
    }
    status.installed = !status.service_name.empty() || !status.binary_path.empty();

    if (status.installed && status.service_running) {
        status.detail = fmt::format("Služba {} běží ({})", status.service_name,
                                    status.binary_path.empty() ? "lokální instalace" : status.binary_path);
    } else if (status.installed) {
        status.detail = fmt::format("MariaDB je nainstalována ({}), ale služba {} aktuálně neběží.", status.binary_path,
                                    status.service_name);
    } else {
        status.detail =
            "MariaDB server nebyl v počítači nalezen. Můžete jej nainstalovat jedním kliknutím v tichém režimu.";
    }
    return status;
}

MariadbStatus check_mariadb_status(Call& call) {
    return probe_mariadb_status(call.state());
}

std::string enable_mariadb_lan_access(Call& call) {
    AppState& state = call.state();
    const DbConnectionConfig config = load_db_config(state.arguments);
    if (!is_local_host(config.host)) {
        fail(
            "Tuto funkci spustíte pouze na hlavním počítači (serveru), kde běží lokální databáze MariaDB "
            "(Host: localhost).");
    }
    call.release_db();
    if (!call.has_database()) {
        connect_database(state);
        call.release_db();
    }
    const std::string password = chosen_account_password(config.password);
    const std::uint16_t port = config.port == 0 ? 3306 : config.port;

    bool reaches_network = false;
    {
        const Db db = call.db("Lokální databáze MariaDB není připojena. Nejprve prosím nainstalujte nebo připojte "
                              "MariaDB na tomto hlavním počítači.")
                          .on_failure(std::string(lan_failed));
        reaches_network = !is_loopback(db.one<std::string>("SELECT COALESCE(@@bind_address, '')"));
        // Another server's settings are its administrator's: it gets no accounts that it could not serve.
        if (!reaches_network && !is_private_server(db.pool())) {
            fail("{}databázový server naslouchá jen na adrese tohoto počítače a program jej nespravuje", lan_failed);
        }
        for (const std::string_view name : {"talvoran", "root"}) {
            for (const std::string& statement : account_statements(name, "%", password)) db.execute(statement);
        }
        db.execute("FLUSH PRIVILEGES");
    }
    call.release_db();

    if (!reaches_network) {
        // The private server listens on loopback only until it is told otherwise.
        on_failure(lan_failed, [&] {
            server::write_configuration(*server::configured_port(), "0.0.0.0");
            restart_private_server(state);
        });
        const ConnectOutcome reconnected = connect_database(state);
        if (!reconnected.connected) fail("{}{}", lan_failed, reconnected.status);
    }

    const std::string address = server::lan_ip_address();
    const std::string hint = address.empty() ? "IP adresu tohoto hlavního počítače (např. 192.168.1.x)"
                                             : "IP adresu serveru (Host): " + address;
    return fmt::format(
        "Přístup pro další stanice v síti LAN byl povolen (síťový účet 'talvoran' v MariaDB + port {0} ve Windows "
        "Firewallu). Na dalších počítačích v ordinaci zadejte {1}, port: {0}, DB uživatel: talvoran.",
        port, hint);
}

}  // namespace talvoran::connection
