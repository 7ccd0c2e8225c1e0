/*
 * Runs an FTP server as a Python child process from a script held in this program, and learns its
 * port from the line that the script prints. The constructor returns only once that port is known,
 * so a client can connect straight away.
 */
#include "support/ftp_peer.h"

#include "core/failure.h"
#include "support/loopback.h"

namespace talvoran::test {
namespace {

// It binds a port of its own choice and says which, and each passive transfer's too.
constexpr std::string_view server_script = R"(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
folder, user, password = sys.argv[1:4]
logging.basicConfig(level=logging.WARNING)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, folder, perm='elradfmwMT')
FTPHandler.authorizer = authorizer
server = FTPServer(('127.0.0.1', 0), FTPHandler)
print('ready', server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";

// The system's interpreter has the system's packages.
fs::path python() {
    return platform::is_file("/usr/bin/python3") ? fs::path("/usr/bin/python3") : fs::path("python3");
}

}  // namespace

FtpPeer::FtpPeer(const fs::path& folder, const std::string& user, const std::string& password) {
    platform::create_folders(folder);
    // With -c, what follows the script becomes sys.argv[1:4], so folder, user and password must
    // keep this order.
    platform::Program program{.path = python(),
                              .arguments = {"-c", std::string(server_script), folder.string(), user, password},
                              .output_file = work_.path() / "ready"};
    process_ = std::make_unique<platform::Process>(program);
    const auto port = port_said_by(*process_, program.output_file);
    if (!port) {
        // No port can also mean a line whose number did not parse, from a server still running; it
        // is killed before finish() collects its errors.
        process_->kill();
        fail("the FTP server did not say which port it listens on: {}", process_->finish().errors);
    }
    port_ = *port;
}

}  // namespace talvoran::test
