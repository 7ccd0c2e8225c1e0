/*
 * Runs the program's commands in a test without a real window. Workstation sends each command
 * through its dispatcher as JSON text; call and error_of build on run and fail the test on the
 * opposite outcome, while events raised meanwhile collect in the RecordingWindow.
 */
#include "support/workstation.h"

#include "app/assembly.h"
#include "core/failure.h"
#include "features/patients/record_counts.h"

namespace talvoran::test {

// A payload that is not valid JSON throws here, so it is never recorded.
void RecordingWindow::send_event(std::string_view name, const std::string& payload_json) {
    events.change([&](auto& all) { all.push_back({std::string(name), json::parse(payload_json)}); });
}

std::optional<fs::path> RecordingWindow::ask_for_path(const platform::FileDialog& dialog) {
    return on_dialog ? on_dialog(dialog) : Window::ask_for_path(dialog);
}

// The dispatcher refers to the state and the window, so it must stay declared after both: it is
// then destroyed first, and its end waits for commands still running.
Workstation::Workstation(std::vector<std::string> arguments)
    : state_(build_app_state(std::move(arguments))), dispatcher_(build_command_table(), *state_, window_) {}

Workstation::Workstation(const DatabaseServer& server, const std::string& database) : Workstation() {
    const DatabaseState connected{Pool::open(server.login(database)), server.url(database)};
    // As the program's connection does: what a command then writes moves the list's counts from there on. Held
    // elsewhere just now (another station counting), the counts are made by the first command that needs them.
    failure_of([&] { patients::ensure_record_counts(connected.pool->acquire()); });
    // Published only after the attempt at counting, whose failure is dropped.
    state_->database.change([&](DatabaseState& current) { current = connected; });
}

Reply Workstation::run(std::string_view command, const json& arguments) {
    return dispatcher_.run(command, arguments.dump());
}

json Workstation::call(std::string_view command, const json& arguments) {
    const Reply reply = run(command, arguments);
    if (!reply.ok) fail("{} failed: {}", command, reply.text);
    return json::parse(reply.text);
}

// The format cuts a long unexpected answer to 500 characters.
std::string Workstation::error_of(std::string_view command, const json& arguments) {
    const Reply reply = run(command, arguments);
    if (reply.ok) fail("{} should have failed, but answered {:.500}", command, reply.text);
    return reply.text;
}

// Only the pool is cleared; the URL stays.
void Workstation::disconnect() {
    state_->database.change([](DatabaseState& current) { current.pool = nullptr; });
}

std::string create_migrated_database(DatabaseServer& server) {
    const std::string name = server.create_empty_database();
    build_app_state({})->prepare_database(server.connect(name));
    return name;
}

}  // namespace talvoran::test
