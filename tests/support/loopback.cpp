#include "support/loopback.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include "core/failure.h"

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
