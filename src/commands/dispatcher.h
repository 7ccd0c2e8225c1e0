#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "commands/command_table.h"
#include "commands/workers.h"

namespace talvoran {

struct Reply {
    bool ok = false;
    /// The value as JSON, or the error text.
    std::string text;
};

/// The one place where a command's arguments are JSON and its failure becomes a value.
class Dispatcher {
public:
    Dispatcher(CommandTable table, AppState& state, platform::Window& window);

    /// Runs the command on this thread.
    Reply run(std::string_view command, std::string_view arguments_json) const;
    /// Returns at once; `answer` is called exactly once, on another thread.
    void dispatch_invoke(std::string command, std::string arguments_json, std::function<void(Reply)> answer);

    const CommandTable& table() const { return table_; }

private:
    const CommandTable table_;
    AppState& state_;
    platform::Window& window_;
    Workers workers_;
};

}  // namespace talvoran
