#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace talvoran::test {

/// Drives a page of the window through the engine's remote-debugging port, as a person's clicks would reach it.
class DevTools {
public:
    /// Attaches to the page at `url` once it is listed on the port.
    DevTools(std::uint16_t port, const std::string& url);
    DevTools(const DevTools&) = delete;
    DevTools& operator=(const DevTools&) = delete;
    ~DevTools();

    /// The addresses of the pages that the engine shows.
    static std::vector<std::string> pages(std::uint16_t port);

    /// The value of a script expression; a promise is awaited. A thrown error or a rejection is thrown.
    nlohmann::json evaluate(const std::string& expression);

    /// Until the expression is true; it may fail meanwhile.
    void wait_for(const std::string& expression);

private:
    void send(const std::string& text);
    std::string receive();
    void read_exactly(char* target, std::size_t size);

    int socket_ = -1;
    int next_id_ = 1;
};

}  // namespace talvoran::test
