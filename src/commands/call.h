#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "db/db.h"

namespace talvoran {

class AppState;
namespace platform {
class Window;
}

inline constexpr std::string_view database_not_connected = "MariaDB databáze není připojena.";

/// One run of a command, and all that its handler can reach.
class Call {
public:
    Call(AppState& state, platform::Window& window) : state_(state), window_(window) {}

    /// The command's one connection, taken at first use. Without a database it fails with `not_connected`.
    Db db(std::string_view not_connected = database_not_connected);
    bool has_database();
    /// Lets go of the connection before a long wait or a reconnect. It is free once no copy of it is left.
    void release_db();

    AppState& state() const { return state_; }
    platform::Window& window() const { return window_; }

private:
    AppState& state_;
    platform::Window& window_;
    std::shared_ptr<Pool> pool_;
    std::optional<Db> db_;
};

}  // namespace talvoran
