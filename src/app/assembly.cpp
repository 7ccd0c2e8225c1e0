#include "app/assembly.h"

namespace talvoran {

std::unique_ptr<AppState> build_app_state(std::vector<std::string> arguments) {
    auto state = std::make_unique<AppState>();
    state->arguments = std::move(arguments);
    return state;
}

void before_window_opens() {}

}  // namespace talvoran
