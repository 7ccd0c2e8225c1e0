#pragma once

#include <cstdint>
#include <optional>

#include "platform/process.h"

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

/// The port that a peer of the tests, started with `output_file`, says that it listens on, in a line "ready PORT";
/// nothing where it ended before it said so; it is waited for as long as it runs. A peer that binds port 0 and says
/// which port it got cannot lose it to another program, as one told a port that was free a moment before can.
std::optional<std::uint16_t> port_said_by(platform::Process& peer, const fs::path& output_file);

/// A port of 127.0.0.1 that refuses every connection while this lives: a socket bound to it that never listens, which
/// no other socket can share. For a test of a peer out of reach; a port merely free now may be another program's by
/// the time the program connects.
class ClosedPort {
public:
    ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    ~ClosedPort();

    std::uint16_t port() const { return port_; }

private:
    int descriptor_;
    std::uint16_t port_;
};

/// A port of 127.0.0.1 for a server that must be told its port before it starts. Nothing holds it now, and it lies
/// outside the range from which the system gives ports to sockets that bind port 0 or connect out, so that only
/// another server told the same port can take it before this one binds it, or while it is down between a kill and a
/// start. A server that finds it taken all the same says so, and its fixture chooses again.
std::uint16_t server_port();

/// A port of 127.0.0.1 that the system gives no other socket for a minute, neither to one that binds port 0 nor to
/// one that connects out, while a server that binds it with SO_REUSEADDR, as the web engine's debugging server does,
/// may take it. It is one end of a closed connection, waiting out TIME_WAIT. A port merely free may be taken between
/// the test's choice and the server's bind; the engine cannot be asked for port 0 and say which it bound.
std::uint16_t reserved_port();

}  // namespace talvoran::test
