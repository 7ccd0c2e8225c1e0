#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "commands/app_state.h"
#include "commands/dispatcher.h"
#include "platform/window.h"
#include "support/database_server.h"

namespace talvoran::test {

/// Replies are read by a JSON library that shares no code with the program.
using json = nlohmann::json;

/// Stands for the person at the screen: it keeps events, and answers dialogs once told how.
class RecordingWindow : public platform::Window {
public:
    struct Event {
        std::string name;
        json payload;
    };

    void send_event(std::string_view name, const std::string& payload_json) override;
    std::optional<fs::path> ask_for_path(const platform::FileDialog& dialog) override;
    void quit() override { was_asked_to_quit = true; }

    Guarded<std::vector<Event>> events;
    std::function<std::optional<fs::path>(const platform::FileDialog&)> on_dialog;
    bool was_asked_to_quit = false;
};

/// One running program without its window: its own state, pool and command table.
class Workstation {
public:
    /// Not connected.
    explicit Workstation(std::vector<std::string> arguments = {});
    /// Connected to a database that is already up to date.
    Workstation(const DatabaseServer& server, const std::string& database);

    /// The command's reply; an error is thrown.
    json call(std::string_view command, const json& arguments = json::object());
    /// The command's error text; a reply is thrown.
    std::string error_of(std::string_view command, const json& arguments = json::object());
    Reply run(std::string_view command, const json& arguments = json::object());

    void disconnect();
    AppState& state() { return *state_; }
    RecordingWindow& window() { return window_; }
    Dispatcher& dispatcher() { return dispatcher_; }

private:
    std::unique_ptr<AppState> state_;
    RecordingWindow window_;
    Dispatcher dispatcher_;
};

/// Creates a database and brings it up to date the way a first connect does.
std::string create_migrated_database(DatabaseServer& server);

}  // namespace talvoran::test
