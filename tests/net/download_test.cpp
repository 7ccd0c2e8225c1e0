#include <gmock/gmock.h>

#include "core/failure.h"
#include "net/file_transfer.h"
#include "platform/files.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/web_peer.h"

namespace talvoran::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class Download : public testing::Test {
protected:
    std::string failure_downloading(const std::string& url, Schemes schemes = Schemes::web) {
        return failure_of([&] { curl_download(url, destination, schemes); }).value_or("no failure");
    }
    static std::string failure_text(const std::string& url) {
        return fmt::format("Stažení souboru z {} selhalo (HTTP chyba nebo nedostupný server).", url);
    }
    std::vector<std::string> files_beside() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(destination.parent_path())) {
            names.push_back(entry.path().filename());
        }
        return names;
    }

    Sandbox sandbox;
    const fs::path destination = sandbox.home() / "ciselniky" / "nove" / "vykony.zip";
    WebPeer peer;
};

TEST_F(Download, ReplacesTheFileOnlyWhenAllOfItArrived) {
    peer.answer(200, "první verze");
    curl_download(peer.url("/vykony.zip"), destination, Schemes::web);
    EXPECT_EQ(platform::read_file(destination), "první verze");

    const std::string url = peer.url("/chybi.zip");
    peer.answer(404, "nenalezeno");
    EXPECT_EQ(failure_downloading(url), failure_text(url));
    peer.answer(
        [](const WebPeer::Request&) { return std::string("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nkus"); });
    EXPECT_EQ(failure_downloading(url), failure_text(url));
    peer.answer(200, "");
    peer.answer([](const WebPeer::Request&) { return std::string("nesmysl\r\n\r\n"); });
    EXPECT_EQ(failure_downloading(url), failure_text(url));

    EXPECT_EQ(platform::read_file(destination), "první verze");
    EXPECT_THAT(files_beside(), ElementsAre("vykony.zip"));

    const ClosedPort closed;
    const std::string nobody = fmt::format("http://127.0.0.1:{}/x", closed.port());
    EXPECT_EQ(failure_downloading(nobody), failure_text(nobody));
}

TEST_F(Download, FollowsRedirectsOnlyToTheSchemesAllowed) {
    sandbox.write("tajne.txt", "soubor tohoto počítače");
    peer.answer([&](const WebPeer::Request& request) {
        if (request.head.starts_with("GET /nova ")) return http_answer(200, "nová verze");
        if (request.head.starts_with("GET /stara ")) return http_answer(302, "", "Location: /nova\r\n");
        if (request.head.starts_with("GET /soubor ")) {
            return http_answer(302, "",
                               fmt::format("Location: file://{}\r\n", (sandbox.home() / "tajne.txt").string()));
        }
        return http_answer(302, "", "Location: ftp://127.0.0.1:1/x\r\n");
    });
    curl_download(peer.url("/stara"), destination, Schemes::web);
    EXPECT_EQ(platform::read_file(destination), "nová verze");

    for (const char* path : {"/soubor", "/ftp"}) {
        EXPECT_EQ(failure_downloading(peer.url(path)), failure_text(peer.url(path)));
    }
    const std::size_t asked = peer.requests().size();
    EXPECT_EQ(failure_downloading(peer.url("/nova"), Schemes::https), failure_text(peer.url("/nova")));
    EXPECT_EQ(failure_downloading("file:///etc/hostname"), failure_text("file:///etc/hostname"));
    EXPECT_EQ(peer.requests().size(), asked);
    EXPECT_EQ(platform::read_file(destination), "nová verze");
}

}  // namespace
}  // namespace talvoran::test
