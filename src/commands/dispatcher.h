#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_table.h"
#include "commands/workers.h"
#include "core/failure.h"

namespace talvoran {

struct Reply {
    bool ok = false;
    /// The value as JSON, or the error text.
    std::string text;
    /// The value is a list of records or a record in rows form, as `rows` asked.
    bool rows = false;
    /// Of an error: what kind of refusal it is and the fields it names, beside its text.
    Refusal refusal = {};
};

/// `{"kind":"…","fields":[{"key":"…","label":"…","stored":"…"}],"sentence":"…"}`, as the page reads a refusal beside
/// its text.
std::string refusal_json(const Refusal& refusal);

/// The one place where a command's arguments are JSON and its failure becomes a value.
class Dispatcher {
public:
    Dispatcher(CommandTable table, AppState& state, platform::Window& window);

    /// Runs the command on this thread. With `ahead`, a list's first elements may go there as a JSON array before
    /// the reply, which then holds only the rest. With `rows`, a list of records is written in rows form, both the
    /// reply and what goes ahead of it, and so is each list of records of a record. `keys`, in rows form, names the
    /// fields of a list reply's records that the caller reads, and only they are written.
    Reply run(std::string_view command, std::string_view arguments_json, std::function<void(std::string)> ahead = {},
              bool rows = false, std::vector<std::string> keys = {}) const;
    /// Returns at once; `answer` is called exactly once, and `ahead` before it if at all, on another thread.
    void dispatch_invoke(std::string command, std::string arguments_json, std::function<void(Reply)> answer,
                         std::function<void(std::string)> ahead = {}, bool rows = false,
                         std::vector<std::string> keys = {});

    const CommandTable& table() const { return table_; }

private:
    const CommandTable table_;
    AppState& state_;
    platform::Window& window_;
    Workers workers_;
};

}  // namespace talvoran
