#include "support/loopback.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "core/numbers.h"
#include "core/text.h"
#include "platform/files.h"

namespace talvoran::test {

Listener::Listener() : descriptor_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    socklen_t size = sizeof address;
    if (bind(descriptor_, generic, size) || listen(descriptor_, 64) || getsockname(descriptor_, generic, &size)) {
        fail("cannot listen on loopback");
    }
    port_ = ntohs(address.sin_port);
}

Listener::~Listener() {
    close(descriptor_);
}

std::optional<std::uint16_t> port_said_by(platform::Process& peer, const fs::path& output_file) {
    while (peer.is_running()) {
        const std::string said = platform::try_read_file(output_file).value_or("");
        if (said.starts_with("ready ") && said.ends_with('\n'))
            return parse_integer<std::uint16_t>(trim(std::string_view(said).substr(6)));
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return std::nullopt;
}

ClosedPort::ClosedPort() : descriptor_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    socklen_t size = sizeof address;
    // Without SO_REUSEADDR: no other socket may bind the port beside it, and no connection goes out from it.
    if (bind(descriptor_, generic, size) || getsockname(descriptor_, generic, &size)) fail("cannot hold a port closed");
    port_ = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort() {
    close(descriptor_);
}

std::uint16_t server_port() {
    // The system's range for port 0 and for connections out; the usual one where it cannot be read.
    std::uint32_t low = 32768;
    std::uint32_t high = 60999;
    if (const auto range = platform::try_read_file("/proc/sys/net/ipv4/ip_local_port_range")) {
        const auto bounds = split_whitespace(*range);
        const auto first = bounds.size() == 2 ? parse_integer<std::uint16_t>(bounds[0]) : std::nullopt;
        const auto last = bounds.size() == 2 ? parse_integer<std::uint16_t>(bounds[1]) : std::nullopt;
        if (first && last) {
            low = *first;
            high = *last;
        }
    }
    // Above the ports of the usual services; all of them where the range leaves none outside it.
    const std::uint32_t floor = 20000;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> outside;
    if (low > floor) outside.emplace_back(floor, low - 1);
    if (high < 65535) outside.emplace_back(std::max(high + 1, floor), 65535);
    if (outside.empty()) outside.emplace_back(1024, 65535);
    std::uint32_t count = 0;
    for (const auto& [first, last] : outside) count += last - first + 1;
    thread_local std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 200; ++attempt) {
        std::uint32_t pick = std::uniform_int_distribution<std::uint32_t>(0, count - 1)(random);
        std::uint32_t port = 0;
        for (const auto& [first, last] : outside) {
            if (pick <= last - first) {
                port = first + pick;
                break;
            }
            pick -= last - first + 1;
        }
        // Free on every address, and of no connection waiting out TIME_WAIT.
        const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<std::uint16_t>(port))};
        const bool free = probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (probe >= 0) close(probe);
        if (free) return static_cast<std::uint16_t>(port);
    }
    fail("no free port outside the system's range for port 0");
}

std::uint16_t reserved_port() {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int accepted = -1;
    const int reuse = 1;
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    socklen_t size = sizeof address;
    char ignored = 0;
    // The end that closes first waits out TIME_WAIT: the accepted one, whose port is the listener's. The port keeps
    // the listener's SO_REUSEADDR, without which no later bind could take it.
    const bool done =
        listener >= 0 && client >= 0 && !setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) &&
        !bind(listener, generic, size) && !listen(listener, 1) && !getsockname(listener, generic, &size) &&
        !connect(client, generic, size) && (accepted = accept(listener, nullptr, nullptr)) >= 0 &&
        !close(std::exchange(accepted, -1)) && read(client, &ignored, 1) == 0;
    for (const int descriptor : {accepted, client, listener}) {
        if (descriptor >= 0) close(descriptor);
    }
    if (!done) fail("cannot reserve a port on loopback");
    return ntohs(address.sin_port);
}

}  // namespace talvoran::test
