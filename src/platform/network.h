#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace talvoran::platform {

enum class HostLookup {
    found,
    /// The name server said that no computer has the name.
    unknown,
    /// No answer within the limit: the name server cannot be reached, or is too slow.
    no_answer,
};

/// Whether the name gives an address within `limit`; a limit of zero waits as long as the system does. A lookup that
/// outlives its limit ends on its own, unwaited for.
HostLookup look_up_host(const std::string& name, std::chrono::milliseconds limit);

enum class TcpReach {
    accepted,
    /// The computer answered that nothing listens at the port.
    refused,
    /// No way leads to the computer.
    unreachable,
    /// Nothing answered within the limit, or the name gave no address.
    no_answer,
};

/// What a connect to the port finds within `limit`; an accepted connection is closed at once.
TcpReach reach_tcp(const std::string& host, std::uint16_t port, std::chrono::milliseconds limit);

enum class SocketHeard {
    /// Nothing has arrived since the last read, and the peer has not closed the connection.
    nothing,
    /// The peer closed the connection, or it failed.
    closed,
    /// Bytes wait to be read.
    bytes,
};

/// What a connected socket has heard by now, asking nothing over the network.
SocketHeard socket_heard(int descriptor);

/// This computer's name in the network, as its owner named it; "" where it has none.
std::string computer_name();

}  // namespace talvoran::platform
