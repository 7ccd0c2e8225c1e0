#include "app/assembly.h"

#include "features/connection/database_url.h"

namespace talvoran {

std::unique_ptr<AppState> build_app_state(std::vector<std::string> arguments) {
    auto state = std::make_unique<AppState>();
    state->arguments = std::move(arguments);
    state->database.change([&](DatabaseState& database) {
        database.url = connection::build_database_url(connection::load_db_config(state->arguments));
    });
    return state;
}

void before_window_opens() {}

}  // namespace talvoran
