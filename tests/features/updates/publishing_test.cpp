/*
 * Publishes a made-up build to a local FTP server and compares what arrives there with the result,
 * the local manifest and app-info.json. The fixture writes settings that point at the server's
 * port and places the build where publishing looks for it. The tests cover a full release, a
 * manifest on its own, and refusals that must leave both server and settings untouched.
 */
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "core/encodings.h"
#include "core/failure.h"
#include "crypto/hashes.h"
#include "features/updates/publishing.h"
#include "platform/files.h"
#include "support/ftp_peer.h"
#include "support/sandbox.h"

namespace talvoran::test {
namespace {

using nlohmann::json;
using testing::StartsWith;
using updates::publish_app_release;

class Publishing : public testing::Test {
protected:
    // The members are initialised before this body runs, so the server's port is already known
    // when the settings are written.
    Publishing() {
        write_settings("publikace");
        sandbox.write("work/build/release/bin/talvoran", program);
    }

    void write_settings(const std::string& user, bool passive = true) const {
        sandbox.write("work/app-info.json", json{{"version", "4.0.33"},
                                                 {"appUpdate",
                                                  {{"webBaseUrl", "https://soubory.example/didevovadade/"},
                                                   {"remotePath", "/aktualizace/"},
                                                   {"releaseNotes", "Předchozí"}}},
                                                 {"ftpPublish",
                                                  {{"host", "127.0.0.1"},
                                                   {"port", ftp.port()},
                                                   {"username", user},
                                                   {"password", password},
                                                   {"passiveMode", passive}}}}
                                                .dump());
    }
    std::string failure_publishing() {
        return failure_of([&] { publish_app_release(std::nullopt, std::nullopt, false); }).value_or("no failure");
    }
    json settings() const { return json::parse(platform::read_file(sandbox.home() / "work/app-info.json")); }

    Sandbox sandbox;
    // Quotes inside and spaces at both ends: a password trimmed or badly escaped on its way would
    // no longer equal the one the server was given.
    const std::string password = " heslo \"s\" mezerou ";
    const fs::path root = sandbox.home() / "ftp";
    FtpPeer ftp{root, "publikace", password};
    // The literal is split because a hex escape takes in every hex digit that follows, and the E
    // would be one. Four header bytes and 12,582,908 more make 12,582,912, which is 12 × 1024 ×
    // 1024 and shows as 12.00 MB.
    const std::string program =
        "\x7F"
        "ELF" +
        std::string(12'582'908, 'x');
    const std::string digest = encode_hex(sha256(program));
};

TEST_F(Publishing, UploadsTheBuildAndItsManifestAndRecordsTheVersion) {
    // Spaces around the version and the notes must be gone in the result, the manifest and the
    // settings.
    const auto result = publish_app_release("  4.1.0 ", "  Nové recepty ", false);
    EXPECT_EQ(result.version, "4.1.0");
    EXPECT_EQ(result.file_size, 12'582'912u);
    EXPECT_EQ(result.sha256, digest);
    // The base address in the settings already ends in a slash; the file name is joined to it
    // without a second one.
    EXPECT_EQ(result.web_url, "https://soubory.example/didevovadade/talvoran.exe");
    EXPECT_EQ(result.summary_message, "Verze 4.1.0 (12.00 MB, SHA-256 " + digest.substr(0, 12) +
                                          "...) vč. version.json byla úspěšně nahrána na FTP do /aktualizace/ "
                                          "(https://soubory.example/didevovadade/talvoran.exe).");
    EXPECT_EQ(platform::read_file(root / "aktualizace/talvoran.exe"), program);
    const std::string uploaded = platform::read_file(root / "aktualizace/version.json");
    // The manifest is also kept beside the build, byte for byte as uploaded.
    EXPECT_EQ(uploaded, platform::read_file(sandbox.home() / "work/build/release/bin/version.json"));
    const json manifest = json::parse(uploaded);
    EXPECT_EQ(manifest["version"], "4.1.0");
    EXPECT_EQ(manifest["sha256"], digest);
    EXPECT_EQ(manifest["fileSize"], 12'582'912);
    EXPECT_EQ(manifest["releaseNotes"], "Nové recepty");
    // The pattern stands for day.month.year hour:minute, such as 28.12.2026 10:00, because the
    // real time of publishing varies.
    EXPECT_THAT(manifest["publishedAt"].get<std::string>(), testing::MatchesRegex("..\\...\\.20.. ..:.."));
    EXPECT_EQ(settings()["version"], "4.1.0");
    EXPECT_EQ(settings()["appUpdate"]["releaseNotes"], "Nové recepty");
}

TEST_F(Publishing, UploadsOnlyTheManifestWhenAskedAndKeepsTheSettingsWhenNothingChanged) {
    // This upload also runs with passive mode off, so the other kind of data connection is used.
    write_settings("publikace", false);
    const std::string before = platform::read_file(sandbox.home() / "work/app-info.json");
    // A blank version and absent notes both fall back to the settings, giving 4.0.33 and
    // "Předchozí"; size and digest still come from the build.
    const auto result = publish_app_release(" ", std::nullopt, true);
    EXPECT_EQ(result.version, "4.0.33");
    EXPECT_THAT(result.summary_message, StartsWith("Soubor version.json pro verzi 4.0.33 (12.00 MB, SHA-256 "));
    EXPECT_FALSE(platform::path_exists(root / "aktualizace/talvoran.exe"));
    EXPECT_EQ(json::parse(platform::read_file(root / "aktualizace/version.json"))["releaseNotes"], "Předchozí");
    // Compared as bytes, so even rewriting the same values in another layout would fail.
    EXPECT_EQ(platform::read_file(sandbox.home() / "work/app-info.json"), before);
}

TEST_F(Publishing, RefusesWithoutAnAccountOrABuildAndLeavesTheServerAsItWas) {
    // A blank user name counts as no configuration at all and gets that message.
    write_settings("");
    EXPECT_EQ(failure_publishing(), "Chybí konfigurace FTP serveru v app-info.json.");
    write_settings("cizí");
    EXPECT_THAT(failure_publishing(), StartsWith("FTP upload souboru talvoran.exe do /aktualizace/ selhal: "));
    EXPECT_FALSE(platform::path_exists(root / "aktualizace"));
    // The version is recorded only when the upload succeeded, so a failed one leaves the old
    // number.
    EXPECT_EQ(settings()["version"], "4.0.33");

    // The settings still hold the refused account, yet the build is what the error names: it is
    // looked for before any login.
    platform::remove_quietly(sandbox.home() / "work/build");
    EXPECT_THAT(failure_publishing(), StartsWith("Nebyl nalezen zkompilovaný soubor build/release/bin/talvoran."));
}

}  // namespace
}  // namespace talvoran::test
