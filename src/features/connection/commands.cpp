#include "features/connection/commands.h"

#include "commands/app_state.h"
#include "features/connection/connect.h"
#include "features/connection/database_url.h"
#include "features/connection/db_config.h"
#include "features/connection/local_server.h"
#include "features/connection/system_status.h"

namespace talvoran::connection {
namespace {

/// The settings as the screen shows them: the password never leaves this side.
struct DbConfigView {
    std::string host;
    std::uint16_t port = 0;
    std::string database;
    std::string username;
    bool password_set = false;
    std::string config_path;
    std::vector<DbProfileItem> profiles;

    void describe(Fields& f) {
        f.field("host", host);
        f.field("port", port);
        f.field("database", database);
        f.field("username", username);
        f.field("passwordSet", password_set);
        f.field("configPath", config_path);
        f.field("profiles", profiles);
    }
};

DbConfigView get_db_config(Call& call) {
    AppState& state = call.state();
    const DbConnectionConfig config =
        db_config_exists() ? load_db_config(state.arguments) : parse_database_url(state.database.get().url);
    return {.host = config.host,
            .port = config.port,
            .database = config.database,
            .username = config.username,
            .password_set = !config.password.empty(),
            .config_path = config.config_path,
            .profiles = config.profiles};
}

SystemStatus reconnect_database(Call& call, const std::string& database_url) {
    call.release_db();
    connect_database(call.state(), database_url);
    return build_system_status(call.state());
}

SystemStatus save_db_config(Call& call, DbConnectionConfig config) {
    // The screen sends an empty password when the user left it unchanged.
    if (config.password.empty()) config.password = load_db_config(call.state().arguments).password;
    const std::string url = save_db_config_file(config);
    call.release_db();
    connect_database(call.state(), url);
    return build_system_status(call.state());
}

}  // namespace

void add_commands(CommandTable& table) {
    table.add("get_db_config", get_db_config).no_stored_record();
    table.add("reconnect_database", reconnect_database, {"databaseUrl"}).no_stored_record();
    table.add("save_db_config", save_db_config, {"config"}).no_stored_record();
    table.add("install_mariadb_silent", install_mariadb_silent, {"rootPassword"}).no_stored_record();
    table.add("check_mariadb_status", check_mariadb_status).no_stored_record();
    table.add("enable_mariadb_lan_access", enable_mariadb_lan_access).no_stored_record();
    // The start screen's, which a station whose session has ended still reaches.
    for (const auto* name : {"get_db_config", "reconnect_database", "save_db_config", "install_mariadb_silent",
                             "check_mariadb_status", "enable_mariadb_lan_access"})
        table.allow_outside_session(name);
}

}  // namespace talvoran::connection
