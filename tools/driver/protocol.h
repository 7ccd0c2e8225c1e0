#pragma once

#include <istream>
#include <mutex>
#include <string>

#include "commands/dispatcher.h"
#include "platform/window.h"

// One JSON object a line in, one a line out:
//     {"id":1,"command":"get_system_status","args":{}}
//     {"id":1,"ok":<the reply as written>}   or   {"id":1,"error":"<text>"}
//     a refusal of a kind: {"id":1,"error":"<text>","refusal":{"kind":"heldElsewhere","fields":[…]}}
//     {"event":"<name>","payload":<the payload as written>}
namespace talvoran::driver {

/// Writes whole lines to a file descriptor, one thread at a time, each at once.
class LineWriter {
public:
    explicit LineWriter(int descriptor) : descriptor_(descriptor) {}

    void write(std::string line);

private:
    std::mutex mutex_;
    int descriptor_;
};

/// Without a screen: events become lines, and a dialog fails as it does in any program without a window.
class DriverWindow : public platform::Window {
public:
    explicit DriverWindow(LineWriter& output) : output_(output) {}

    void send_event(std::string_view name, const std::string& payload_json) override;

private:
    LineWriter& output_;
};

/// Starts the command of each line as it comes, and returns at the end of input. The dispatcher's end waits for
/// those still running.
void serve(std::istream& input, Dispatcher& dispatcher, LineWriter& output);

}  // namespace talvoran::driver
