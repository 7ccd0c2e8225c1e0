#include "features/connection/connect.h"

#include <mutex>

#include "core/text.h"
#include "db/connection.h"
#include "db/pool.h"
#include "features/connection/account.h"
#include "features/connection/database_url.h"
#include "features/connection/local_server.h"
#include "platform/installation_settings.h"
#include "platform/local_server.h"
#include "platform/network.h"
#include "schema/schema.h"

namespace talvoran::connection {
namespace {

using namespace std::chrono_literals;

/// Two connects at once would both migrate the same database.
struct Connecting {
    std::mutex one_at_a_time;
};

ServerLogin login_of(const DbConnectionConfig& config, bool with_database = true) {
    return {config.host, config.port, config.username, config.password, with_database ? config.database : ""};
}

/// The name after the host's "/", when the URL has one without options.
std::optional<std::string> database_to_prepare(std::string_view url) {
    std::size_t host_start = 0;
    if (const auto at = url.rfind('@'); at != std::string_view::npos) {
        host_start = at + 1;
    } else if (const auto scheme = url.find("://"); scheme != std::string_view::npos) {
        host_start = scheme + 3;
    }
    const auto slash = url.find('/', host_start);
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view name = url.substr(slash + 1);
    if (name.empty() || contains(name, "?")) return std::nullopt;
    return replace_all(name, "`", "");
}

std::string preparation_statement(std::string_view database) {
    return fmt::format("CREATE DATABASE IF NOT EXISTS `{}` CHARACTER SET utf8mb4 COLLATE utf8mb4_czech_ci", database);
}

std::shared_ptr<Pool> try_open(const ServerLogin& login, std::chrono::seconds wait) {
    std::shared_ptr<Pool> pool;
    failure_of([&] { pool = Pool::open(login, {.connections = 1, .wait = wait}); });
    return pool;
}

struct AdministratorLogin {
    std::string user;
    std::string password;
};

std::vector<AdministratorLogin> candidate_logins(const std::string& account_password) {
    const std::string fallback = default_database_password();
    std::vector<AdministratorLogin> candidates = {
        {"root", account_password}, {"root", fallback}, {"talvoran", fallback}};
    if (auto legacy = installation::legacy_root_password()) candidates.push_back({"root", *legacy});
    candidates.push_back({"root", ""});
    return candidates;
}

/// Sets up the program's own account through the first administrator login that opens, and saves a configuration
/// that uses it. Gives the URL to go on with, or nothing when no login opened.
std::optional<std::string> set_up_program_account(const DbConnectionConfig& parsed, const std::string& database,
                                                  const std::vector<std::string>& arguments) {
    std::string account_password = is_blank(parsed.password) ? default_database_password() : parsed.password;
    std::shared_ptr<Pool> administrator;
    AdministratorLogin opened;
    for (AdministratorLogin& candidate : candidate_logins(account_password)) {
        administrator = try_open({parsed.host, parsed.port, candidate.user, candidate.password, ""}, 2s);
        if (administrator) {
            opened = std::move(candidate);
            break;
        }
    }
    if (!administrator) return std::nullopt;

    if (is_legacy_root_password(account_password)) account_password = default_database_password();
    failure_of([&] {
        const Db db = administrator->acquire();
        db.try_execute(preparation_statement(database));
        for (const std::string& statement : program_account_statements({"localhost", "127.0.0.1"}, account_password)) {
            db.try_execute(statement);
        }
    });
    administrator.reset();

    DbConnectionConfig config{.host = parsed.host,
                              .port = parsed.port,
                              .database = database,
                              .username = "talvoran",
                              .password = account_password,
                              .profiles = load_db_config(arguments).profiles};
    if (!try_open(login_of(config), 2s)) {
        config.username = opened.user;
        config.password = opened.password;
    }
    failure_of([&] { save_db_config_file(config); });
    return build_database_url(config);
}

/// Why nothing took the connection, in Czech, before the client's own text: the client names the same cause for a
/// server that is not running and for an address where no computer answers. `trouble` gets the cause as data.
std::string unreached_because(const ServerLogin& login, const DbError& error, std::chrono::seconds waited,
                              ConnectTrouble& trouble) {
    trouble = connect_trouble_of(error, login);
    if (!error.found_no_server()) return error.what();
    const std::string host = login.bare_host();
    const platform::TcpReach reach =
        waited >= connect_wait ? platform::TcpReach::no_answer : platform::reach_tcp(host, login.port, 3s);
    std::string cause;
    switch (reach) {
        case platform::TcpReach::accepted:
            return error.what();
        case platform::TcpReach::refused:
            if (is_local_host(host) && !platform::local_server::is_installed()) {
                trouble.kind = "notInstalledHere";
                cause = "Na tomto počítači zatím není nainstalován databázový server";
            } else if (is_local_host(host) && platform::local_server::configured_port() == login.port) {
                trouble.kind = "notRunningHere";
                cause = "Databázový server na tomto počítači neběží";
            } else {
                trouble.kind = "refusedAt";
                cause = fmt::format(
                    "Na adrese {}:{} nepřijímá spojení žádný databázový server: neběží, nebo naslouchá na jiném portu",
                    host, login.port);
            }
            break;
        case platform::TcpReach::unreachable:
            trouble.kind = "unreachable";
            cause = fmt::format(
                "Počítač {} není v síti dosažitelný: adresa je zapsána špatně, nebo počítač není připojen k síti",
                host);
            break;
        case platform::TcpReach::no_answer:
            trouble.kind = "noAnswer";
            cause = fmt::format(
                "Počítač {} neodpověděl do {} s: adresa je zapsána špatně, počítač je vypnutý, nebo spojení blokuje "
                "firewall",
                host, connect_wait.count());
            break;
    }
    trouble.clause = cause;
    return fmt::format("{}; {}", cause, error.what());
}

}  // namespace

ConnectOutcome connect_database(AppState& state, const std::optional<std::string>& url) {
    const std::lock_guard one_at_a_time(state.shared<Connecting>().one_at_a_time);
    // Another database, or the same after a restore: the session that began on the earlier data is over.
    state.session_data.change([](std::optional<std::string>& began_on) { began_on.reset(); });
    if (url) state.database.change([&](DatabaseState& current) { current.url = *url; });
    std::string run_url = state.database.get().url;

    const DbConnectionConfig parsed = parse_database_url(run_url);
    // Nothing starts the private server with the computer, so a connect does.
    if (is_local_host(parsed.host)) failure_of([&] { start_local_server_for(parsed.port); });

    // A name that gives no address is waited for once, not by each of the tries below.
    std::string status;
    ConnectTrouble trouble;
    try {
        ensure_host_resolves(login_of(parsed).bare_host(), connect_wait);
    } catch (const DbError& error) {
        status = fmt::format("Nepřipojeno k MariaDB ({})", error.what());
        trouble = connect_trouble_of(error, login_of(parsed));
    } catch (const std::exception& error) {
        status = fmt::format("Nepřipojeno k MariaDB ({})", error.what());
    }

    // A database that is there already opens at once: only one that is not yet made, or an account that cannot log in
    // yet, takes the steps below, the first with a connection of its own. A server that is not reached is told now, as
    // the steps below would only wait for it again.
    std::shared_ptr<Pool> pool;
    if (status.empty()) {
        const auto started = std::chrono::steady_clock::now();
        try {
            pool = Pool::open(login_of(parsed), {.wait = connect_wait});
        } catch (const DbError& error) {
            const auto waited =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
            if (error.found_no_server())
                status = fmt::format("Nepřipojeno k MariaDB ({})",
                                     unreached_because(login_of(parsed), error, waited, trouble));
        } catch (const std::exception&) {
            // Left to the steps below, which say it.
        }
    }

    if (const auto database = status.empty() && !pool ? database_to_prepare(run_url) : std::nullopt) {
        if (const auto server = try_open(login_of(parsed, false), 3s)) {
            failure_of([&] { server->acquire().try_execute(preparation_statement(*database)); });
        } else if (is_local_host(parsed.host)) {
            std::optional<std::string> account_url;
            failure_of([&] { account_url = set_up_program_account(parsed, *database, state.arguments); });
            if (account_url) {
                run_url = std::move(*account_url);
                state.database.change([&](DatabaseState& current) { current.url = run_url; });
            }
        }
    }

    const DbConnectionConfig target = parse_database_url(run_url);
    if (status.empty() && !pool) {
        const auto started = std::chrono::steady_clock::now();
        try {
            pool = Pool::open(login_of(target), {.wait = connect_wait});
        } catch (const DbError& error) {
            const auto waited =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
            status =
                fmt::format("Nepřipojeno k MariaDB ({})", unreached_because(login_of(target), error, waited, trouble));
        } catch (const std::exception& error) {
            status = fmt::format("Nepřipojeno k MariaDB ({})", error.what());
        }
    }
    std::string notice;
    std::vector<StartNotice> untold;
    std::shared_ptr<NamedLock> untold_claim;
    if (pool) {
        if (state.finish_interrupted_work) {
            failure_of([&] { notice = state.finish_interrupted_work(state, pool->acquire()); });
        }
        // A claim of this station's earlier connect goes first: what it has not given is told by this one.
        state.database.change([](DatabaseState& current) {
            current.untold.clear();
            current.untold_claim.reset();
        });
        // Also what a start that died before it was given them kept.
        failure_of([&] {
            ClaimedStartNotices claimed = claim_start_notices(pool->acquire());
            untold = std::move(claimed.notices);
            untold_claim = std::move(claimed.claim);
        });
        std::vector<std::string> told;
        for (const StartNotice& kept : untold) told.push_back(kept.sentence);
        if (!notice.empty()) told.push_back(std::move(notice));
        notice = join(told, " ");
        try {
            const std::size_t applied = state.prepare_database ? state.prepare_database(pool->acquire()) : 0;
            status = fmt::format("Připojeno k MariaDB {} ({}{})", target.database,
                                 applied == 0 ? "schéma v" : "aktualizována na v", newest_schema_version);
        } catch (const std::exception& error) {
            pool.reset();
            status = fmt::format("Připojeno k MariaDB, ale selhala aktualizace schématu DB: {}", error.what());
            trouble = {.kind = "schemaUpdate", .database = target.database};
        }
    }
    // The person learns what an interrupted restore left, first thing at the start.
    if (!notice.empty()) status += ". " + notice;
    state.database.change([&](DatabaseState& current) {
        current.pool = pool;
        current.status = status;
        current.trouble = trouble;
        current.untold = std::move(untold);
        current.untold_claim = std::move(untold_claim);
    });
    if (pool && state.after_connect) failure_of([&] { state.after_connect(pool->acquire()); });
    // A restore connects before it answers: what is read ahead does not hold it up.
    if (pool && state.read_ahead) {
        state.background.start([pool, read = state.read_ahead] { failure_of([&] { read(pool->acquire()); }); });
    }
    return {pool != nullptr, status};
}

}  // namespace talvoran::connection
