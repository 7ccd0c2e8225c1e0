#pragma once

#include <cstdint>

namespace talvoran::test {

/// A socket that listens on a port of 127.0.0.1 which the system chose.
class Listener {
public:
    Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener();

    int descriptor() const { return descriptor_; }
    std::uint16_t port() const { return port_; }

private:
    int descriptor_;
    std::uint16_t port_;
};

/// A port on which nothing listens just now.
inline std::uint16_t free_port() {
    return Listener().port();
}

/// A port of 127.0.0.1 that the system gives no other socket for a minute, neither to one that binds port 0 nor to
/// one that connects out, while a server that binds it with SO_REUSEADDR, as the web engine's debugging server does,
/// may take it. It is one end of a closed connection, waiting out TIME_WAIT. A port from free_port() may be taken
/// between the test's choice and the server's bind; the engine cannot be asked for port 0 and say which it bound.
std::uint16_t reserved_port();

}  // namespace talvoran::test
