#include <gmock/gmock.h>

#include "core/failure.h"
#include "net/file_transfer.h"
#include "platform/files.h"
#include "support/ftp_peer.h"
#include "support/loopback.h"
#include "support/sandbox.h"

namespace talvoran::test {
namespace {

using testing::StartsWith;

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
    const ClosedPort closed;
    nobody.port = closed.port();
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
