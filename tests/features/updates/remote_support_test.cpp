/*
 * Covers both halves of remote support: the texts that carry server settings to the RustDesk
 * client, and the setup that finds, downloads, configures and starts it. The first tests call the
 * text functions alone. The fixture then serves a client over HTTPS from a test authority and
 * records starts instead of performing them. The number of requests tells a reused client from one
 * fetched again.
 */
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "core/encodings.h"
#include "core/failure.h"
#include "core/text.h"
#include "crypto/hashes.h"
#include "features/updates/remote_support.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "support/sandbox.h"
#include "support/test_certificates.h"
#include "support/web_peer.h"

namespace talvoran::test {
namespace {

using nlohmann::json;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using updates::RemoteSupportSettings;

// The apostrophe in the key shows how each output treats it: the configuration file drops it, the
// import string keeps it.
const RemoteSupportSettings servers_of_support{"podpora.example:21200", "relay.example", "kl'ic=", "", ""};

// The old text mixes what must be replaced with what must stay. The top-level server and the relay
// get new values, [OPTIONS] is matched despite its case and written in lower case, and jine,
// direct-server and [ui] survive. All lines end in CRLF afterwards, the one that already did
// without a second carriage return.
TEST(ClientConfiguration, PutsTheSupportServersInAndKeepsTheRest) {
    const std::string old =
        "rendezvous_server = 'stary:1'\n"
        "jine = 1\n"
        "[OPTIONS]\n"
        "relay-server = 'stary'\n"
        "direct-server = 'Y'\n"
        "[ui]\n"
        "theme = 'dark'\r\n"
        "\n";
    EXPECT_EQ(updates::updated_client_configuration(old, servers_of_support),
              "rendezvous_server = 'podpora.example:21200'\r\n"
              "jine = 1\r\n"
              "\r\n"
              "[options]\r\n"
              "custom-rendezvous-server = 'podpora.example:21200'\r\n"
              "relay-server = 'relay.example'\r\n"
              "key = 'klic='\r\n"
              "direct-server = 'Y'\r\n"
              "\r\n"
              "[ui]\r\n"
              "theme = 'dark'\r\n"
              "\r\n");
    // The wanted values are all there, though under another section and in another order, so
    // nullopt says there is nothing to write.
    const std::string current =
        "[x]\n key = 'klic='\nrelay-server = 'relay.example'\n"
        "custom-rendezvous-server = 'podpora.example:21200'\n"
        "rendezvous_server = 'podpora.example:21200'\n";
    EXPECT_EQ(updates::updated_client_configuration(current, servers_of_support), std::nullopt);

    // Without a port, rendezvous_server gets 21116 appended, while custom-rendezvous-server keeps
    // the address as given.
    RemoteSupportSettings without_port = servers_of_support;
    without_port.id_server = "podpora.example";
    EXPECT_THAT(*updates::updated_client_configuration("", without_port),
                testing::StartsWith("rendezvous_server = 'podpora.example:21116'\r\n\r\n[options]\r\n"
                                    "custom-rendezvous-server = 'podpora.example'\r\n"));
}

TEST(ClientConfiguration, ImportStringCarriesTheSettingsAsRead) {
    // The import string is Base64 written backwards and without padding. It is turned round first,
    // because the padding belongs at the end of the original order; then = is added up to a
    // multiple of four.
    std::string encoded = reverse_chars(updates::client_import_string(servers_of_support));
    while (encoded.size() % 4 != 0) encoded += '=';
    EXPECT_EQ(decode_base64(encoded),
              R"({"api":"","host":"podpora.example:21200","key":"kl'ic=","relay":"relay.example"})");
}

class RemoteSupport : public testing::Test {
protected:
    // OpenSSL reads its trusted authorities from SSL_CERT_FILE, so the download accepts the test
    // server's certificate.
    RemoteSupport() {
        sandbox.set_variable("SSL_CERT_FILE",
                             sandbox.write("authorities.pem", authority.own().certificate_pem()).string());
        // The answer reads client at each request, so a test that changes the member changes what
        // is served next.
        peer.answer([this](const WebPeer::Request&) { return http_answer(200, client); });
        write_settings(encode_hex(sha256(client)));
    }

    void write_settings(const std::string& digest) const {
        // The spaces around idServer must not reach the message or the client, and no relay is
        // named, so one has to be derived.
        sandbox.write("work/app-info.json", json{{"remoteSupport",
                                                  {{"idServer", " podpora.example "},
                                                   {"publicKey", "klic="},
                                                   {"downloadUrl", peer.url("/rustdesk_64.exe")},
                                                   {"sha256", digest}}}}
                                                .dump());
    }
    std::string setup() {
        return updates::setup_remote_support([this](const fs::path& started) { starts.push_back(started); });
    }
    std::string failure_of_setup() {
        return failure_of([&] { setup(); }).value_or("no failure");
    }

    Sandbox sandbox;
    // The order matters: the authority issues the certificate, and the server needs that
    // certificate to start.
    const Authority authority{"Testovací autorita serverů"};
    const Issued certificate = authority.server();
    WebPeer peer{WebPeer::Tls{certificate.certificate_pem(), certificate.key_pem()}};
    // Four header bytes and 499,996 more make 500,000, exactly the smallest size that is accepted.
    std::string client =
        "\x7F"
        "ELF" +
        std::string(499'996, 'c');
    const fs::path downloaded = platform::user_cache_dir() / "support/rustdesk_64.exe";
    std::vector<fs::path> starts;
};

TEST_F(RemoteSupport, StartsADownloadedClientThatMatchesItsDigestAndReusesIt) {
    EXPECT_EQ(setup(), "Vzdálená pomoc (RustDesk – podpora.example) byla spuštěna (" + downloaded.string() +
                           "). Nadiktujte prosím podpoře zobrazené ID a potvrďte připojení tlačítkem Přijmout.");
    EXPECT_EQ(platform::read_file(downloaded), client);
    EXPECT_THAT(starts, ElementsAre(downloaded));
    EXPECT_THAT(platform::read_file(sandbox.home() / ".config/rustdesk/RustDesk2.toml"),
                HasSubstr("key = 'klic='\r\n"));
    const fs::path shortcut = sandbox.home() / ".local/share/applications/talvoran-vzdalena-pomoc.desktop";
    // The path is quoted in Exec, so a folder name with a space would still be one argument.
    EXPECT_THAT(platform::read_file(shortcut), HasSubstr("\nExec=\"" + downloaded.string() + "\"\n"));
    EXPECT_EQ(peer.requests().size(), 1u);

    // A copy of just the smallest size is fetched again; a larger one is used without the server.
    platform::remove_quietly(shortcut);
    setup();
    EXPECT_EQ(peer.requests().size(), 2u);
    // The shortcut is put back by every setup that finds it gone, not just by the first.
    EXPECT_TRUE(platform::is_file(shortcut));
    // One byte more makes 500,001. The copy on disk is still the old one, so the next setup
    // fetches the third and last time, and the one after it reuses the file: three requests for
    // four starts.
    client += 'c';
    write_settings(encode_hex(sha256(client)));
    setup();
    setup();
    EXPECT_EQ(peer.requests().size(), 3u);
    EXPECT_EQ(platform::read_file(downloaded), client);
    EXPECT_EQ(starts.size(), 4u);
}

TEST_F(RemoteSupport, StartsNothingThatDoesNotMatchItsDigest) {
    // An empty digest does not switch the check off: even the right client is refused.
    write_settings("");
    const std::string refused = "Stažený soubor z " + peer.url("/rustdesk_64.exe") + " není platná aplikace.";
    EXPECT_EQ(failure_of_setup(), refused);
    // A well-formed digest of other content gets the same refusal.
    write_settings(encode_hex(sha256("jiný klient")));
    EXPECT_EQ(failure_of_setup(), refused);
    // Neither the finished file nor the partial download may stay, or a later setup could come
    // upon it.
    EXPECT_FALSE(platform::path_exists(downloaded));
    EXPECT_FALSE(platform::path_exists(downloaded.parent_path() / "rustdesk_64.part"));

    // A failed request has its own message, apart from that for a file that was fetched and
    // refused.
    peer.answer(404, "");
    EXPECT_THAT(failure_of_setup(), testing::StartsWith("Nelze stáhnout " + peer.url("/rustdesk_64.exe") + ": "));
    EXPECT_THAT(starts, IsEmpty());
}

TEST_F(RemoteSupport, UsesAnInstalledClientAndGivesItTheSettings) {
    const fs::path installed = sandbox.stand_in("rustdesk", "# " + std::string(100'000, 'x'));
    setup();
    EXPECT_THAT(starts, ElementsAre(installed));
    // The relay is the ID server again, since the settings name none, and both come without the
    // spaces around them.
    EXPECT_THAT(sandbox.arguments_of("rustdesk"), ElementsAre("--config", updates::client_import_string({
                                                                              "podpora.example",
                                                                              "podpora.example",
                                                                              "klic=",
                                                                          })));
    // An installed client makes the download needless, although an address and a digest are
    // configured.
    EXPECT_TRUE(peer.requests().empty());
}

}  // namespace
}  // namespace talvoran::test
