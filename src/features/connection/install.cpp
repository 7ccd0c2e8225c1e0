#include <mutex>

#include "commands/app_state.h"
#include "core/text.h"
#include "features/connection/account.h"
#include "features/connection/connect.h"
#include "features/connection/database_url.h"
#include "features/connection/local_server.h"
#include "platform/installation_settings.h"
#include "platform/local_server.h"
#include "platform/window.h"
#include "records/writer.h"

namespace talvoran::connection {
namespace {

namespace server = platform::local_server;

constexpr std::string_view install_failed = "Tichá instalace MariaDB skončila chybou: ";
// Only the packages need the consent of the computer's administrator, asked for in a window of the system.
constexpr std::string_view packages_refused =
    "Tichá instalace MariaDB skončila chybou (ujistěte se, že jste v okně systému povolili instalaci balíčků heslem "
    "správce počítače): ";
constexpr std::string_view database_name = "talvoranais";

struct MariaDbInstallProgress {
    std::uint8_t step = 0;
    std::uint8_t total_steps = 4;
    std::uint8_t percent = 0;
    std::string phase;
    std::string detail;
    bool waiting_uac = false;

    void describe(Fields& f) {
        f.field("step", step);
        f.field("totalSteps", total_steps);
        f.field("percent", percent);
        f.field("phase", phase);
        f.field("detail", detail);
        f.field("waitingUac", waiting_uac);
    }
};

struct Installing {
    std::mutex one_at_a_time;
};

void report(Call& call, std::uint8_t step, std::uint8_t percent, std::string_view phase, std::string_view detail,
            bool waiting = false) {
    const MariaDbInstallProgress progress{.step = step,
                                          .percent = percent,
                                          .phase = std::string(phase),
                                          .detail = std::string(detail),
                                          .waiting_uac = waiting};
    failure_of([&] { call.window().send_event("mariadb-install-progress", to_json(progress)); });
}

void report_ready(Call& call) {
    report(call, 4, 100, "Databáze MariaDB je připravena!", "Přecházím k dalšímu kroku nastavení programu.");
}

template <class Step>
decltype(auto) installation_step(Step&& step) {
    return on_failure(install_failed, std::forward<Step>(step));
}

server::Programs server_programs(Call& call) {
    if (auto programs = server::find_programs()) return *programs;
    report(call, 2, 50, "Čekám na povolení instalace balíčků MariaDB...",
           "Povolte prosím instalaci v okně systému, které žádá heslo správce počítače.", true);
    const platform::Outcome installed = on_failure(packages_refused, [] { return server::install_packages(); });
    if (!installed.succeeded()) {
        const std::string errors = trim(installed.errors);
        fail("{}{}", packages_refused, errors.empty() ? trim(installed.output) : errors);
    }
    if (auto programs = server::find_programs()) return *programs;
    fail("{}balíčky databázového serveru MariaDB se nepodařilo nainstalovat", packages_refused);
}

std::vector<std::string> bootstrap_statements(const std::string& password) {
    std::vector<std::string> statements = {
        "FLUSH PRIVILEGES",
        fmt::format("CREATE DATABASE IF NOT EXISTS `{}` CHARACTER SET utf8mb4 COLLATE utf8mb4_czech_ci",
                    database_name)};
    for (std::string& statement : program_account_statements({"localhost", "127.0.0.1"}, password)) {
        statements.push_back(std::move(statement));
    }
    for (std::string& statement : account_statements("root", "127.0.0.1", password)) {
        statements.push_back(std::move(statement));
    }
    statements.emplace_back("FLUSH PRIVILEGES");
    return statements;
}

std::string connect_to_installed_server(Call& call, const std::string& password) {
    report(call, 4, 85, "Připojuji se k databázi talvoranais...",
           "Ověřuji připojení a vytvářím případné chybějící tabulky.");
    AppState& state = call.state();
    const ConnectOutcome first = connect_database(state);
    if (first.connected) {
        report_ready(call);
        return "MariaDB je již nainstalována a aktivní. " + first.status;
    }

    // The stored password is replaced only once the repaired one has worked.
    DbConnectionConfig repaired = load_db_config(state.arguments);
    if (is_blank(repaired.username) || repaired.username == "root") repaired.username = "talvoran";
    repaired.password = password;
    const ConnectOutcome second = connect_database(state, build_database_url(repaired));
    if (!second.connected) throw Failure(second.status);
    save_db_config_file(repaired);
    report_ready(call);
    return fmt::format("MariaDB je připravena a databáze talvoranais byla inicializována ({}).", second.status);
}

std::string install_new_server(Call& call, const std::string& password) {
    const server::Programs programs = server_programs(call);
    report(call, 2, 53, "Instaluji databázový server MariaDB...",
           "Probíhá instalace MariaDB a příprava datových souborů (obvykle trvá 2-4 minuty, prosím vyčkejte).");
    installation_step([&] { server::create_data(programs, bootstrap_statements(password)); });
    report(call, 3, 78, "Spouštím službu MariaDB...", "Čekám na dokončení startu databázového serveru.");
    const std::uint16_t port = installation_step(
        [&] { return server::start_on_free_port(programs, installation::private_server_first_port(), "127.0.0.1"); });
    report(call, 3, 86, "Zakládám databázi talvoranais...", "Vytvářím databázi ordinace a přístupový účet talvoran.");

    report(call, 4, 93, "Připojuji se k databázi a vytvářím tabulky...",
           "Inicializuji databázové schéma programu Talvoran AIS.");
    AppState& state = call.state();
    const DbConnectionConfig installed{.host = "localhost",
                                       .port = port,
                                       .database = std::string(database_name),
                                       .username = "talvoran",
                                       .password = password,
                                       .profiles = load_db_config(state.arguments).profiles};
    const std::string url = save_db_config_file(installed);
    const ConnectOutcome connected = connect_database(state, url);
    if (!connected.connected) throw Failure(connected.status);
    report_ready(call);
    return "MariaDB Server byl úspěšně nainstalován, služba spuštěna a databáze talvoranais (s účtem talvoran) "
           "inicializována.";
}

}  // namespace

std::string install_mariadb_silent(Call& call, const std::optional<std::string>& root_password) {
    const std::lock_guard one_at_a_time(call.state().shared<Installing>().one_at_a_time);
    report(call, 1, 4, "Kontroluji stav databáze MariaDB...",
           "Ověřuji, zda je databázový server v počítači již nainstalován.");
    call.release_db();
    const MariadbStatus status = probe_mariadb_status(call.state());
    const std::string password = chosen_account_password(trim_view(root_password.value_or("")));

    if (!status.installed) return install_new_server(call, password);
    if (!status.service_running && status.service_name == "MariaDB") {
        report(call, 2, 45, "Spouštím službu MariaDB...", "MariaDB je již nainstalována — spouštím její službu.");
        failure_of([] {
            if (const auto programs = server::find_programs()) server::start(*programs);
        });
    }
    return connect_to_installed_server(call, password);
}

}  // namespace talvoran::connection
