#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace talvoran::test {

/// Drives a page of the window through the engine's remote-debugging port, as a person's clicks would reach it.
class DevTools {
public:
    /// Attaches to the page at `url` once it is listed on the port; gives up at once where `program`, which shows the
    /// page, has ended.
    DevTools(std::uint16_t port, const std::string& url, platform::Process* program = nullptr);
    DevTools(const DevTools&) = delete;
    DevTools& operator=(const DevTools&) = delete;
    ~DevTools();

    /// The addresses of the pages that the engine shows.
    static std::vector<std::string> pages(std::uint16_t port);

    /// The value of a script expression; a promise is awaited. A thrown error or a rejection is thrown.
    nlohmann::json evaluate(const std::string& expression);

    /// Until the expression is true; it may fail meanwhile.
    void wait_for(const std::string& expression);

    /// The page as drawn now, as PNG bytes.
    std::string screenshot();

    /// A key pressed and let go on the focused element, as the keyboard sends it: "Enter", "Tab", "Escape", an arrow
    /// such as "ArrowDown", or one character. `control` holds Ctrl down meanwhile.
    void press_key(const std::string& key, bool control = false);
    /// The text typed character by character into the focused element.
    void type_text(std::string_view text);

    /// A method of the debugging protocol, such as "Runtime.getHeapUsage", and its result.
    nlohmann::json call(const std::string& method, const nlohmann::json& params);

private:
    void send(const std::string& text);
    std::string receive();
    void read_exactly(char* target, std::size_t size);

    int socket_ = -1;
    int next_id_ = 1;
};

}  // namespace talvoran::test
