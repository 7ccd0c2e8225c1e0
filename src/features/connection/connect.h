#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "commands/app_state.h"

namespace talvoran::connection {

/// How long a connect waits for the server's name to be looked up, and then for the server itself.
inline constexpr std::chrono::seconds connect_wait{20};

struct ConnectOutcome {
    bool connected = false;
    /// The text that the status now shows.
    std::string status;
};

/// Connects with `url`, or with the current one, brings the schema up to date and replaces the pool. One connect runs
/// at a time. A command calls `release_db` before it, to get the new pool afterwards.
ConnectOutcome connect_database(AppState& state, const std::optional<std::string>& url = std::nullopt);

}  // namespace talvoran::connection
