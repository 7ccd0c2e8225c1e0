#include "support/ftp_peer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/failure.h"
#include "platform/files.h"
#include "support/timing.h"

namespace talvoran::test {
namespace {

bool accepts_connections(std::uint16_t port) {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    const bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

// The system's interpreter has the system's packages.
fs::path python() {
    return platform::is_file("/usr/bin/python3") ? fs::path("/usr/bin/python3") : fs::path("python3");
}

}  // namespace

FtpPeer::FtpPeer(const fs::path& folder, const std::string& user, const std::string& password)
    : process_({.path = python(),
                .arguments = {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", std::to_string(port_), "-w", "-d",
                              (platform::create_folders(folder), folder.string()), "-u", user, "-P", password}}) {
    wait_until("the FTP server listens", [&] {
        if (!process_.is_running()) fail("the FTP server ended: {}", process_.finish().errors);
        return accepts_connections(port_);
    });
}

}  // namespace talvoran::test
