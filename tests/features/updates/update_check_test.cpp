/*
 * Checks how a newer version is found, downloaded, verified and staged, against an HTTPS server
 * that hands out a manifest and a program. publish() sets what is served, check_app_update() does
 * the work, and the tests read its reply, the update folder and the number of downloads. Refusals
 * must leave no program behind. The last test compares version numbers without any server.
 */
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "core/encodings.h"
#include "core/failure.h"
#include "core/text.h"
#include "crypto/hashes.h"
#include "features/updates/update_check.h"
#include "platform/files.h"
#include "records/writer.h"
#include "support/sandbox.h"
#include "support/test_certificates.h"
#include "support/web_peer.h"

namespace talvoran::test {
namespace {

using nlohmann::json;
using testing::ElementsAre;
using testing::StartsWith;
using updates::check_app_update;

// The size counts the four header bytes and must not be below four, as the subtraction is
// unsigned. Another filler gives a program of the same size with a different digest.
std::string program_bytes(std::size_t size, char filler = 'x') {
    return "\x7F"
           "ELF" +
           std::string(size - 4, filler);
}

class UpdateCheck : public testing::Test {
protected:
    UpdateCheck() {
        // The authority that signed the server's certificate is the one trusted here, which the
        // impostor further down relies on not being.
        sandbox.set_variable("SSL_CERT_FILE",
                             sandbox.write("authorities.pem", servers.own().certificate_pem()).string());
        set_web_base_url(peer.url("/didevovadade/"));
        // Manifest and program are read when a request comes in, so publish() and later changes to
        // the manifest take effect without a new answer.
        peer.answer([this](const WebPeer::Request& request) {
            // The manifest is asked for with a t parameter and the program without one; any other
            // address gets a 404.
            if (request.head.starts_with("GET /didevovadade/version.json?t=")) return http_answer(200, manifest.dump());
            if (request.head.starts_with("GET /didevovadade/talvoran.exe ")) return http_answer(200, program);
            return http_answer(404, "");
        });
    }

    void set_web_base_url(const std::string& url) const {
        // Spaces in front and extra slashes behind must be cleaned off: /didevovadade/ is stored
        // with three slashes and reported with none.
        sandbox.write("work/app-info.json",
                      json{{"version", "4.0.33"}, {"appUpdate", {{"webBaseUrl", "  " + url + "//"}}}}.dump());
    }
    // The size of 123 is wrong on purpose: it is reported as stated and does not stop the staging.
    // With a blank downloadUrl the program comes from the base address.
    void publish(const std::string& version, const std::string& bytes) {
        program = bytes;
        manifest = {{"version", version},      {"publishedAt", "28.12.2026 10:00"},   {"exeFileName", "talvoran.exe"},
                    {"fileSize", 123},         {"sha256", encode_hex(sha256(bytes))}, {"downloadUrl", ""},
                    {"releaseNotes", "Opravy"}};
    }
    std::string failure_checking(bool force = false) {
        return failure_of([&] { check_app_update(force); }).value_or("no failure");
    }
    // Counts since the start of the test, program requests only; fetching the manifest does not
    // add to it.
    int program_downloads() const {
        int count = 0;
        for (const auto& request : peer.requests()) count += request.head.starts_with("GET /didevovadade/talvoran.exe");
        return count;
    }
    std::vector<std::string> update_files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(updates::updates_dir()))
            names.push_back(entry.path().filename());
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    Sandbox sandbox;
    const Authority servers{"Testovací autorita serverů"};
    const Issued server_certificate = servers.server();
    WebPeer peer{WebPeer::Tls{server_certificate.certificate_pem(), server_certificate.key_pem()}};
    json manifest;
    std::string program;
};

TEST_F(UpdateCheck, StagesANewerVersionAndReusesItOnTheNextCheck) {
    // The same version as the running one: nothing to update, hence no download either.
    publish("4.0.33", program_bytes(1'000'001));
    json reply = json::parse(to_json(check_app_update(false)));
    EXPECT_EQ(reply["statusMessage"], "Program Talvoran AIS (4.0.33) je aktuální.");
    EXPECT_EQ(reply["remoteVersion"], "4.0.33");
    EXPECT_EQ(reply["updateAvailable"], false);
    EXPECT_EQ(program_downloads(), 0);

    // Forcing downloads the same version all the same, the first of the two downloads counted
    // below.
    reply = json::parse(to_json(check_app_update(true)));
    EXPECT_EQ(reply["statusMessage"], "Nová verze 4.0.33 je stažena a připravena k okamžitému přepnutí.");

    // The slash and the space become underscores in the staged file's name, so a version cannot
    // name another folder; the reply still shows it as published.
    publish("v4.1/beta 2", program_bytes(1'000'001, 'y'));
    // Digests are compared without regard to case.
    manifest["sha256"] = to_upper(manifest["sha256"].get<std::string>());
    reply = json::parse(to_json(check_app_update(false)));
    const fs::path staged = updates::updates_dir() / "talvoran_v4.1_beta_2.exe";
    EXPECT_EQ(reply["currentVersion"], "4.0.33");
    EXPECT_EQ(reply["remoteVersion"], "v4.1/beta 2");
    EXPECT_EQ(reply["updateAvailable"], true);
    EXPECT_EQ(reply["downloadedReady"], true);
    EXPECT_EQ(reply["stagedFilePath"], staged.string());
    EXPECT_EQ(reply["fileSize"], 123);
    EXPECT_EQ(reply["releaseNotes"], "Opravy");
    EXPECT_EQ(reply["webBaseUrl"], peer.url("/didevovadade"));
    EXPECT_EQ(platform::read_file(staged), program);
    EXPECT_EQ(platform::read_file(updates::updates_dir() / "staged_version.json"), manifest.dump());
    EXPECT_EQ(program_downloads(), 2);

    // With the program still there and matching, only the lost manifest is written again; the
    // count stays at two.
    platform::remove_quietly(updates::updates_dir() / "staged_version.json");
    check_app_update(false);
    EXPECT_EQ(program_downloads(), 2);
    EXPECT_EQ(platform::read_file(updates::updates_dir() / "staged_version.json"), manifest.dump());
}

TEST_F(UpdateCheck, RefusesAFileThatIsNoProgramOrDoesNotMatchItsDigest) {
    const std::string checked = "Kontrolní součet SHA-256 stažené aktualizace nesouhlasí (očekáváno ";
    publish("4.1", program_bytes(1'000'000));
    // The size is enough and the header right, so the digest alone causes the refusal.
    manifest["sha256"] = encode_hex(sha256("jiný soubor"));
    EXPECT_THAT(failure_checking(), StartsWith(checked + encode_hex(sha256("jiný soubor")) + ", přijato " +
                                               encode_hex(sha256(program)) + ")."));
    // A blank digest matches nothing, and the message quotes it untrimmed.
    manifest["sha256"] = "  ";
    EXPECT_THAT(failure_checking(), StartsWith(checked + "  , přijato "));

    const std::string not_a_program = "Stažený soubor není platný spustitelný soubor.";
    // One byte below the smallest size is refused although the digest is right.
    publish("4.1", program_bytes(999'999));
    EXPECT_EQ(failure_checking(), not_a_program);
    // Long enough, but the Windows header is no valid start for a program here.
    publish("4.1", "MZ" + std::string(1'000'000, 'x'));
    EXPECT_EQ(failure_checking(), not_a_program);
    // The fetched manifest is kept after a refusal; the program and its staged manifest are not.
    EXPECT_THAT(update_files(), ElementsAre("remote_version.json"));

    // Exactly the smallest size passes, but is not reused: it is fetched again.
    publish("4.1", program_bytes(1'000'000));
    EXPECT_EQ(json::parse(to_json(check_app_update(false)))["updateAvailable"], true);
    const int downloads = program_downloads();
    check_app_update(false);
    EXPECT_EQ(program_downloads(), downloads + 1);
}

TEST_F(UpdateCheck, TakesNothingButVerifiedHttps) {
    publish("4.1", program_bytes(1'000'001));
    // Without Tls this server speaks plain HTTP and would hand out the right bytes, so the refusal
    // rests on the address alone.
    WebPeer plain;
    plain.answer(200, program);
    manifest["downloadUrl"] = " " + plain.url("/talvoran.exe") + " ";
    EXPECT_EQ(failure_checking(), "Nelze stáhnout " + plain.url("/talvoran.exe") + ": Stažení souboru z " +
                                      plain.url("/talvoran.exe") + " selhalo (HTTP chyba nebo nedostupný server).");
    // The address is turned down before a connection is made, not after the download.
    EXPECT_TRUE(plain.requests().empty());

    // The impostor also has the right bytes, but its certificate comes from an authority that
    // SSL_CERT_FILE does not list.
    const Authority strangers{"Cizí autorita"};
    const Issued stranger = strangers.server();
    WebPeer impostor{WebPeer::Tls{stranger.certificate_pem(), stranger.key_pem()}};
    impostor.answer(200, program);
    manifest["downloadUrl"] = impostor.url("/talvoran.exe");
    EXPECT_THAT(failure_checking(), StartsWith("Nelze stáhnout " + impostor.url("/talvoran.exe")));
    EXPECT_THAT(update_files(), ElementsAre("remote_version.json"));

    // A plain HTTP or blank base address is no error: the check answers as if nothing were
    // published, even when forced.
    for (const std::string& address : {plain.url("/"), std::string()}) {
        set_web_base_url(address);
        const json reply = json::parse(to_json(check_app_update(true)));
        EXPECT_TRUE(reply["remoteVersion"].is_null());
        EXPECT_EQ(reply["updateAvailable"], false);
        EXPECT_EQ(reply["statusMessage"], "Na aktualizačním serveru zatím není publikován soubor version.json.");
    }
}

TEST_F(UpdateCheck, ReportsAManifestThatCannotBeRead) {
    publish("4.1", program_bytes(1'000'001));
    // nlohmann's parser skips a leading UTF-8 byte order mark, so a plain parse would let this
    // manifest through; the check has to refuse it.
    peer.answer(200, "\xEF\xBB\xBF" + manifest.dump());
    EXPECT_THAT(failure_checking(), StartsWith("Neplatný formát version.json na serveru: "));
    // Valid JSON that lacks the other fields counts as an unreadable manifest too.
    peer.answer(200, R"({"version":"4.1"})");
    EXPECT_THAT(failure_checking(), StartsWith("Neplatný formát version.json na serveru: "));
}

TEST(VersionComparison, ComparesTheNumbersInOrder) {
    // Leading letters and the word beta fall away, but the 2 behind it counts as a third number.
    EXPECT_THAT(updates::parse_version_numbers(" vV4.1-beta2 "), ElementsAre(4, 1, 2));
    // A number too large to hold is left out, not read as zero, so the 3 moves up to second place.
    EXPECT_THAT(updates::parse_version_numbers("1.99999999999999999999.3"), ElementsAre(1, 3));
    const struct {
        const char* candidate;
        const char* current;
        bool newer;
    } cases[] = {
        {"v4.1", "4.0.99", true}, {"4.0.33", "4.0.33.0", false}, {"4.0.10", "4.0.9", true},
        {"4.0", "4.0.0", false},  {"4.0.9", "4.0.10", false},    {"4.0.0.1", "4.0", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(updates::is_newer_version(c.candidate, c.current), c.newer) << c.candidate << " " << c.current;
    }
}

}  // namespace
}  // namespace talvoran::test
