#include "codebook_peer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/text.h"
#include "support/loopback.h"

namespace talvoran::test {
namespace {

constexpr std::string_view server_script = R"(
import http.server, os, ssl, sys
folder, port, log, cert, key = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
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
server = http.server.ThreadingHTTPServer(('127.0.0.1', port), Handler)
if cert:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print('ready', flush=True)
server.serve_forever()
)";

}  // namespace

CodebookPeer::CodebookPeer(const fs::path& folder, bool tls) {
    const std::uint16_t port = free_port();
    std::string key;
    if (tls) {
        certificate_ = work_.path() / "peer.pem";
        key = (work_.path() / "peer.key").string();
        const auto made = platform::run_process(
            {"openssl",
             {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
              "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", certificate_.string()}});
        EXPECT_TRUE(made.succeeded()) << made.errors;
    }
    // The peer dies with the test program, even when it crashes.
    platform::Program program{
        "/usr/bin/setpriv",
        {"--pdeathsig=KILL", "python3", "-c", std::string(server_script), folder.string(), std::to_string(port),
         (work_.path() / "requests.log").string(), tls ? certificate_.string() : "", key}};
    program.output_file = work_.path() / "ready";
    process_ = std::make_unique<platform::Process>(program);
    base_ = fmt::format("{}://127.0.0.1:{}", tls ? "https" : "http", port);
    for (int i = 0; i < 200 && !contains(platform::try_read_file(program.output_file).value_or(""), "ready"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

CodebookPeer::~CodebookPeer() {
    process_->kill();
}

std::string CodebookPeer::url(std::string_view path) const {
    return base_ + std::string(path);
}

std::vector<std::string> CodebookPeer::requests() const {
    std::vector<std::string> paths;
    // The views point into the text, so it must outlive the loop.
    const std::string log = platform::try_read_file(work_.path() / "requests.log").value_or("");
    for (const auto line : split(log, '\n'))
        if (!line.empty()) paths.emplace_back(line);
    return paths;
}

}  // namespace talvoran::test
