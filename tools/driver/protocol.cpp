#include "protocol.h"

#include <unistd.h>

#include "records/json.h"
#include "records/writer.h"

namespace talvoran::driver {
namespace {

std::string reply_line(const std::string& id, const Reply& reply) {
    if (reply.ok) return "{\"id\":" + id + ",\"ok\":" + reply.text + "}";
    // A refusal of a kind follows its text with the kind and the fields it names, for a caller that acts on them.
    const bool told = reply.refusal.kind != RefusalKind::other || !reply.refusal.fields.empty();
    return "{\"id\":" + id + ",\"error\":" + to_json(reply.text) +
           (told ? ",\"refusal\":" + refusal_json(reply.refusal) : std::string()) + "}";
}

}  // namespace

void LineWriter::write(std::string line) {
    line += '\n';
    const std::lock_guard lock(mutex_);
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = ::write(descriptor_, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        // Nobody reads any longer; the commands still finish.
        if (written <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

void DriverWindow::send_event(std::string_view name, const std::string& payload_json) {
    output_.write("{\"event\":" + to_json(std::string(name)) + ",\"payload\":" + payload_json + "}");
}

void serve(std::istream& input, Dispatcher& dispatcher, LineWriter& output) {
    for (std::string line; std::getline(input, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string id = "null";
        try {
            // In the order written, so that the arguments reach the command as they were sent.
            Json request = parse_json(line, MemberOrder::as_written);
            if (!request.as<Json::Object>()) fail("a request is a JSON object");
            if (const Json* given = request.find("id")) id = to_json(*given);
            const Json* command = request.find("command");
            if (!command || !command->as<std::string>()) fail("a request names its command as a string");
            const Json* arguments = request.find("args");
            dispatcher.dispatch_invoke(*command->as<std::string>(), arguments ? to_json(*arguments) : "{}",
                                       [&output, id](Reply reply) { output.write(reply_line(id, reply)); });
        } catch (const Failure& unreadable) {
            output.write(reply_line(id, {false, unreadable.what()}));
        }
    }
}

}  // namespace talvoran::driver
