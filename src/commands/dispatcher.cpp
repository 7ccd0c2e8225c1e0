#include "commands/dispatcher.h"

#include "db/compared_save.h"
#include "records/json.h"

namespace talvoran {
namespace {

const Json* at_path(const Json& arguments, std::string_view path) {
    const Json* value = &arguments;
    for (std::size_t start = 0; value != nullptr;) {
        const auto end = path.find('.', start);
        value = value->find(path.substr(start, end == std::string_view::npos ? path.npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return value;
}

/// A save that carries what its screen read writes, of each field that its station left as read, what is stored now,
/// under the row's lock until it has written: so two stations that changed different fields both keep their changes.
void keep_stored(Call& call, const CommandTable::Command& command, const StoredRecord& record, Json& arguments,
                 std::optional<StoredKept>& kept) {
    Json* read = arguments.find("read");
    const std::string_view object = record.id.substr(0, record.id.find('.'));
    Json* saved = arguments.find(object);
    if (!read || !saved || !read->as<Json::Object>() || !saved->as<Json::Object>()) return;
    Params key;
    for (const std::string_view path : {record.id, record.compared_row_also}) {
        if (path.empty()) continue;
        const Json* value = at_path(arguments, path);
        if (value == nullptr) return;
        if (const auto* whole = value->as<std::int64_t>()) {
            key.emplace_back(*whole);
        } else if (const auto* text = value->as<std::string>()) {
            key.emplace_back(*text);
        } else {
            return;
        }
    }
    // The patient whose record this is, as sent: a record of another patient's is the save's to refuse, never to be
    // taken over under this one's id.
    std::vector<std::string_view> as_sent;
    if (command.patient.starts_with(object) && command.patient.size() > object.size() &&
        command.patient[object.size()] == '.')
        as_sent.push_back(command.patient.substr(object.size() + 1));
    kept.emplace(call.db(), record.compared_row, key, *saved, *read, *record.compared, as_sent);
}

}  // namespace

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
        std::optional<StoredKept> kept;
        for (const StoredRecord& record : found->second.records)
            if (record.compared != nullptr) keep_stored(call, found->second, record, values, kept);
        // Another command's write, which does not wait for the named lock, may land between the merge and the save:
        // each transaction of the save that writes the row's table finds the row as the merge took it, or writes
        // nothing.
        if (kept) kept->watch(call.db());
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
