#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/failure.h"
#include "net/file_transfer.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/timing.h"

namespace talvoran::test {
namespace {

using testing::StartsWith;

bool accepts_connections(std::uint16_t port) {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    const bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

fs::path python() {
    // The system's interpreter has the system's packages.
    return platform::is_file("/usr/bin/python3") ? fs::path("/usr/bin/python3") : fs::path("python3");
}

/// An FTP server on loopback that writes into a folder of the sandbox; it is stopped with its scope.
class FtpPeer {
public:
    FtpPeer(const fs::path& folder, const std::string& user, const std::string& password)
        : process_({.path = python(),
                    .arguments = {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", std::to_string(port_), "-w", "-d",
                                  folder.string(), "-u", user, "-P", password}}) {
        wait_until("the FTP server listens", [&] {
            if (!process_.is_running()) fail("the FTP server ended: {}", process_.finish().errors);
            return accepts_connections(port_);
        });
    }

    std::uint16_t port() const { return port_; }

private:
    std::uint16_t port_ = free_port();
    platform::Process process_;
};

class FtpUpload : public testing::Test {
protected:
    FtpServer server(std::string remote_path) const {
        return {.host = " 127.0.0.1 ",
                .port = peer.port(),
                .username = " publikace ",
                .password = password,
                .remote_path = std::move(remote_path)};
    }

    Sandbox sandbox;
    const fs::path published = sandbox.write("ftp/.keep", "").parent_path();
    // Signs that would cut a URL or a command line short.
    const std::string password = "p@ss:w/rd heslo";
    FtpPeer peer{published, "publikace", password};
    const fs::path local = sandbox.write("vykony.zip", "obsah číselníku");
};

TEST_F(FtpUpload, PutsTheFileBelowTheRemoteFolderAndMakesMissingFolders) {
    curl_ftp_upload(server(" /ciselniky/ "), local, "2026/ vykony 1.zip");
    EXPECT_EQ(platform::read_file(published / "ciselniky" / "2026" / " vykony 1.zip"), "obsah číselníku");

    curl_ftp_upload(server(""), local, "manifest.json");
    EXPECT_EQ(platform::read_file(published / "manifest.json"), "obsah číselníku");
}

TEST_F(FtpUpload, ReportsRefusalsAndMissingFiles) {
    FtpServer wrong = server("ciselniky");
    wrong.password = "jiné";
    EXPECT_THAT(failure_of([&] { curl_ftp_upload(wrong, local, "vykony.zip"); }).value_or(""),
                StartsWith("FTP upload souboru vykony.zip selhal: "));
    EXPECT_FALSE(platform::path_exists(published / "ciselniky"));

    const fs::path missing = sandbox.home() / "neni.zip";
    EXPECT_EQ(failure_of([&] { curl_ftp_upload(server(""), missing, "neni.zip"); }),
              fmt::format("Lokální soubor neexistuje: {}", missing.string()));

    FtpServer nobody = server("");
    nobody.port = free_port();
    EXPECT_THAT(failure_of([&] { curl_ftp_upload(nobody, local, "x.zip"); }).value_or(""),
                StartsWith("FTP upload souboru x.zip selhal: "));
}

TEST_F(FtpUpload, DownloadsOverFtpOnlyWhereThatIsAllowed) {
    curl_ftp_upload(server("ciselniky"), local, "vykony.zip");
    const std::string url =
        fmt::format("ftp://publikace:p%40ss%3Aw%2Frd%20heslo@127.0.0.1:{}/ciselniky/vykony.zip", peer.port());
    const fs::path destination = sandbox.home() / "stazene" / "vykony.zip";
    curl_download(url, destination, Schemes::web_and_ftp);
    EXPECT_EQ(platform::read_file(destination), "obsah číselníku");

    const fs::path elsewhere = sandbox.home() / "jinam.zip";
    EXPECT_TRUE(failure_of([&] { curl_download(url, elsewhere, Schemes::web); }));
    EXPECT_TRUE(failure_of([&] { curl_download(url + ".chybi", elsewhere, Schemes::web_and_ftp); }));
    EXPECT_FALSE(platform::path_exists(elsewhere));
}

}  // namespace
}  // namespace talvoran::test
