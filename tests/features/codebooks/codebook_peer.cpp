/*
 * Runs a small Python web server as a child process, so that the tests download over a real
 * connection. The constructor makes a certificate if TLS is wanted, starts the server and waits
 * for the port it reports, from which the base address is built. Server and test share the work
 * folder: the server writes its port and its request log there, and `requests` reads the log back.
 */
#include "codebook_peer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/text.h"
#include "support/loopback.h"

namespace talvoran::test {
namespace {

// The request is logged before the file is looked up, so paths answered with 404 are recorded too.
// Below `/cut/` the full length is announced but half the bytes are sent: of 9 bytes, 4 arrive. An
// empty certificate argument means plain HTTP. The `ready` line is flushed because output to a
// file is buffered, and the waiting constructor would not see it.
constexpr std::string_view server_script = R"(
import http.server, os, ssl, sys
folder, log, cert, key = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args): pass
    def do_GET(self):
        with open(log, 'a') as f: f.write(self.path + '\n')
        cut = self.path.startswith('/cut/')
        name = self.path[5:] if cut else self.path
        path = os.path.join(folder, name.lstrip('/'))
        if not os.path.isfile(path):
            self.send_response(404); self.send_header('Content-Length', '0'); self.end_headers(); return
        data = open(path, 'rb').read()
        self.send_response(200)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data[:len(data) // 2] if cut else data)
        self.wfile.flush()
        if cut: self.close_connection = True
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
if cert:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print('ready', server.server_address[1], flush=True)
server.serve_forever()
)";

}  // namespace

CodebookPeer::CodebookPeer(const fs::path& folder, bool tls) {
    std::string key;
    if (tls) {
        certificate_ = work_.path() / "peer.pem";
        key = (work_.path() / "peer.key").string();
        // The address is given as a subject alternative name because clients check an IP address
        // against that entry. `-nodes` leaves the key without a passphrase, which the server would
        // otherwise have to ask for.
        const auto made = platform::run_process(
            {"openssl",
             {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
              "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", certificate_.string()}});
        // A fatal assertion can't be used in a constructor, so a failure is recorded here and the
        // code runs on.
        EXPECT_TRUE(made.succeeded()) << made.errors;
    }
    // The peer binds a port of its own choice and says which: a port chosen here and freed for it could be taken by
    // another program before the peer starts. The peer dies with the test program, even when it crashes.
    platform::Program program{"/usr/bin/setpriv",
                              {"--pdeathsig=KILL", "python3", "-c", std::string(server_script), folder.string(),
                               (work_.path() / "requests.log").string(), tls ? certificate_.string() : "", key}};
    // Must be set before the process is created from this description, since the port is read from
    // that file.
    program.output_file = work_.path() / "ready";
    process_ = std::make_unique<platform::Process>(program);
    const auto port = port_said_by(*process_, program.output_file);
    EXPECT_TRUE(port) << "the web peer did not say which port it listens on";
    base_ = fmt::format("{}://127.0.0.1:{}", tls ? "https" : "http", port.value_or(0));
}

// The script serves forever, so it has to be killed. This happens before the members go, and with
// them the work folder it writes to.
CodebookPeer::~CodebookPeer() {
    process_->kill();
}

// The base address has no slash at its end, so a path must begin with one.
std::string CodebookPeer::url(std::string_view path) const {
    return base_ + std::string(path);
}

std::vector<std::string> CodebookPeer::requests() const {
    // Stays empty when there is no log, which is the case until the first request arrives.
    std::vector<std::string> paths;
    // The views point into the text, so it must outlive the loop.
    const std::string log = platform::try_read_file(work_.path() / "requests.log").value_or("");
    for (const auto line : split(log, '\n'))
        if (!line.empty()) paths.emplace_back(line);
    return paths;
}

}  // namespace talvoran::test
