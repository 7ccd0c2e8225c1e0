/*
 * Publishes prepared codebooks to an FTP server and checks what arrived, what was skipped and what
 * the user is told. The FTP peer and the web peer work on the same folder, so an uploaded file can
 * at once be fetched under the web address. Account and addresses come from a JSON configuration
 * in the sandbox, which the first fixture writes for its tests. The second fixture tests how that
 * configuration is found, without any server.
 */
#include <gmock/gmock.h>

#include "codebook_peer.h"
#include "platform/files.h"
#include "support/command_test.h"
#include "support/ftp_peer.h"

namespace talvoran::test {
namespace {

// Prepares two codebooks and a working account. The members are initialised before the constructor
// body runs, so `configure` can already ask both peers for their addresses.
class CodebookPublishingTest : public CommandTest {
protected:
    CodebookPublishingTest() {
        sandbox.write(local / "UHRADY.3", "U1,Úhrada\n");
        sandbox.write(local / "Stav.xml", R"(<a verze="DS5"><veta kod="1" popis="svobodný"/></a>)");
        configure(password);
    }

    // Rewrites the whole configuration with another password and leaves the rest alike, so a test
    // can call it again between two uploads.
    void configure(const std::string& ftp_password) {
        sandbox.write("app-info.json", json({{"ftpPublish",
                                              {{"host", "127.0.0.1"},
                                               {"port", ftp.port()},
                                               {"username", "publikace"},
                                               {"password", ftp_password},
                                               {"remotePath", "/ciselniky/"},
                                               {"webBaseUrl", web.url("/ciselniky/")},
                                               {"localDir", local.string()}}}})
                                           .dump());
    }
    // Without an argument `forceAll` is sent as JSON null, which has to behave like an ordinary
    // upload of changes.
    json publish(const json& force_all = nullptr) {
        return call("publish_codebooks_to_ftp", {{"forceAll", force_all}});
    }

    const std::string password = "tajne-heslo-123";
    const fs::path local = sandbox.home() / "pripravene";
    // Declared before both peers because they take it in their initialisers. The same holds for
    // the password and the FTP peer.
    const fs::path ftp_root = sandbox.home() / "ftp";
    FtpPeer ftp{ftp_root, "publikace", password};
    CodebookPeer web{ftp_root, false};
};

TEST_F(CodebookPublishingTest, OnlyWhatChangedIsUploadedAndTheManifestLast) {
    EXPECT_THAT(call("get_ftp_publish_status"),
                Has({{"available", true},
                     {"localDir", local.string()},
                     {"remoteHost", "127.0.0.1"},
                     {"configPath", fs::canonical(sandbox.home() / "app-info.json").string()}}));

    // Nothing is on the server yet, so both files go up. The manifest follows them, so it doesn't
    // announce a file that has yet to arrive.
    const json first = publish();
    EXPECT_EQ(first["uploadedFiles"], json::array({"UHRADY.3", "Stav.xml", "manifest.json"}));
    EXPECT_EQ(first["skippedCount"], 0);
    EXPECT_THAT(
        first["summaryMessage"].get<std::string>(),
        StartsWith("Úspěšně nahrány 3 soubory na FTP (127.0.0.1 -> " + web.url("/ciselniky/") +
                   ", Verze DR VZP 6.2.48, 0 číselníků beze změny přeskočeno): UHRADY.3, Stav.xml, manifest.json"));
    EXPECT_EQ(platform::read_file(ftp_root / "ciselniky/UHRADY.3"), "U1,Úhrada\n");
    EXPECT_EQ(json::parse(platform::read_file(ftp_root / "ciselniky/manifest.json"))["codebooks"].size(), 2u);

    // Both codebooks are unchanged and skipped, but the manifest is uploaded all the same, and the
    // message differs from that of a real upload.
    const json second = publish();
    EXPECT_EQ(second["uploadedFiles"], json::array({"manifest.json"}));
    EXPECT_EQ(second["summaryMessage"], "Všechny 2 číselníky na " + web.url("/ciselniky/") +
                                            " již měly aktuální verzi (aktualizován manifest.json včetně Verze DR VZP "
                                            "6.2.48).");

    // `UHRADY.3` still lies beside the new file, but just the higher version is published.
    // `Stav.xml` is skipped until the forced run, which sends it again.
    sandbox.write(local / "UHRADY.4", "U1,Nová\n");
    EXPECT_EQ(publish()["uploadedFiles"], json::array({"UHRADY.4", "manifest.json"}));
    EXPECT_EQ(publish(true)["uploadedFiles"], json::array({"UHRADY.4", "Stav.xml", "manifest.json"}));
}

TEST_F(CodebookPublishingTest, AFailedUploadKeepsTheServersManifestAndNoPassword) {
    // Puts a valid manifest on the server first, so there is something that the failed upload
    // could spoil.
    publish();
    const std::string published = platform::read_file(ftp_root / "ciselniky/manifest.json");
    sandbox.write(local / "UHRADY.4", "U1,Nová\n");
    configure("spatne-heslo-456");
    // Forcing makes the upload start with a codebook. With the wrong password it fails there,
    // before the turn of the manifest, so the published one stays as it was. The message names the
    // file but must not repeat the password.
    const std::string error = error_of("publish_codebooks_to_ftp", {{"forceAll", true}});
    EXPECT_THAT(error, StartsWith("FTP upload souboru UHRADY.4 selhal: "));
    EXPECT_THAT(error, Not(HasSubstr("spatne-heslo-456")));
    EXPECT_EQ(platform::read_file(ftp_root / "ciselniky/manifest.json"), published);
}

}  // namespace
}  // namespace talvoran::test

namespace talvoran::test {
namespace {

// Has no servers and no ready configuration, since these tests place the files themselves in
// several folders.
class PublishConfigTest : public CommandTest {};

TEST_F(PublishConfigTest, TheConfigurationIsTakenWholeFromTheFirstPlaceThatHoldsOne) {
    // This file holds the settings directly, while `app-info.json` wraps them in `ftpPublish`. No
    // port is given, and the configuration is still usable.
    const json config = {{"host", "ftp.example"}, {"username", " u "},         {"password", "p"},
                         {"remotePath", "r"},     {"webBaseUrl", "https://w"}, {"localDir", sandbox.home().string()}};
    sandbox.write(".talvoranais/ftp_config.json", config.dump());
    EXPECT_THAT(call("get_ftp_publish_status"),
                Has({{"available", true},
                     {"remoteHost", "ftp.example"},
                     {"configPath", (sandbox.home() / ".talvoranais/ftp_config.json").string()}}));

    // Without a local folder, or with a blank account, nothing can be published from here.
    json elsewhere = config;
    elsewhere["localDir"] = "/nikde";
    sandbox.write("work/app-info.json", json({{"ftpPublish", elsewhere}}).dump());
    // The file in `work` is found first and used as a whole. Its folder doesn't exist, so
    // publishing is off, and the good folder from the other file isn't borrowed.
    EXPECT_THAT(call("get_ftp_publish_status"), Has({{"available", false}, {"localDir", "/nikde"}}));
    json wide = config;
    // Ports end at 65535. A value beyond that makes the file count as holding no configuration, so
    // the search moves on to the next place.
    wide["port"] = 70000;
    sandbox.write("work/app-info.json", json({{"ftpPublish", wide}}).dump());
    EXPECT_THAT(call("get_ftp_publish_status"),
                Has({{"available", true}, {"configPath", (sandbox.home() / ".talvoranais/ftp_config.json").string()}}));

    // A repeated key spoils the file; the built-in copy holds no account.
    sandbox.write(".talvoranais/ftp_config.json", R"({"host": "a", "host": "b"})");
    // The file in `work` still has the port 70000, so both places are passed over and the built-in
    // copy is reported.
    EXPECT_THAT(call("get_ftp_publish_status"), Has({{"available", false}, {"configPath", "app-info.json"}}));
}

}  // namespace
}  // namespace talvoran::test
