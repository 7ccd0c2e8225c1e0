#include "commands/dispatcher.h"

#include "records/json.h"

namespace talvoran {

Dispatcher::Dispatcher(CommandTable table, AppState& state, platform::Window& window)
    : table_(std::move(table)), state_(state), window_(window) {}

Reply Dispatcher::run(std::string_view command, std::string_view arguments_json, std::function<void(std::string)> ahead,
                      bool rows) const {
    try {
        const auto found = table_.commands().find(command);
        if (found == table_.commands().end()) fail("Command {} not found", command);
        Json values = on_failure("invalid args: ", [&] { return parse_json(arguments_json); });
        Arguments arguments(command, values);
        Call call(state_, window_);
        if (found->second.outside_session) call.skip_session_check();
        call.send_ahead_to(std::move(ahead));
        if (rows) call.write_rows();
        std::string text = found->second.run(call, arguments);
        // Only a list of records and a record are written in rows form; any other reply stays as it is.
        const ValueType* reply = found->second.reply;
        const bool in_rows = rows && reply &&
                             (reply->kind == ValueType::record ||
                              (reply->kind == ValueType::list && reply->element().kind == ValueType::record));
        return {true, std::move(text), in_rows};
    } catch (const Failure& failure) {
        return {false, failure.what()};
    } catch (const std::exception& unexpected) {
        return {false, fmt::format("Interní chyba příkazu {}: {}", command, unexpected.what())};
    } catch (...) {
        return {false, fmt::format("Interní chyba příkazu {}.", command)};
    }
}

void Dispatcher::dispatch_invoke(std::string command, std::string arguments_json, std::function<void(Reply)> answer,
                                 std::function<void(std::string)> ahead, bool rows) {
    workers_.start([this, command = std::move(command), arguments = std::move(arguments_json),
                    answer = std::move(answer), ahead = std::move(ahead),
                    rows]() mutable { answer(run(command, arguments, std::move(ahead), rows)); });
}

}  // namespace talvoran
