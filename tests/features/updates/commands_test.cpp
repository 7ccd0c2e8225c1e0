/*
 * Calls the update commands by name on a workstation without deployment settings and checks that
 * each gives a readable answer. The check reports that nothing is published, while applying,
 * publishing and remote support fail with their own messages.
 */
#include <gmock/gmock.h>

#include "support/sandbox.h"
#include "support/workstation.h"

namespace talvoran::test {
namespace {

using testing::StartsWith;

// Without any deployment settings nothing is fetched, published or started.
TEST(UpdateCommands, AnswerPlainlyWithoutDeploymentSettings) {
    Sandbox sandbox;
    Workstation workstation;
    // A null forceDownload is accepted like a missing one.
    const json status = workstation.call("check_and_prepare_app_update", {{"forceDownload", nullptr}});
    EXPECT_EQ(status["currentVersion"], workstation.call("check_and_prepare_app_update")["currentVersion"]);
    EXPECT_TRUE(status["remoteVersion"].is_null());
    EXPECT_EQ(status["canPublishToFtp"], false);
    EXPECT_EQ(status["statusMessage"], "Na aktualizačním serveru zatím není publikován soubor version.json.");
    // A value of the wrong type is refused, and the error names the argument.
    EXPECT_THAT(workstation.error_of("check_and_prepare_app_update", {{"forceDownload", "ano"}}),
                testing::HasSubstr("forceDownload"));

    EXPECT_EQ(workstation.error_of("apply_staged_app_update"),
              "Žádná připravená aktualizace nebyla v dočasné složce nalezena.");
    // A version given by the caller does not make up for the missing FTP account.
    EXPECT_EQ(workstation.error_of("publish_app_update_to_ftp", {{"customVersion", "5.0"}}),
              "Chybí konfigurace FTP serveru v app-info.json.");
    EXPECT_THAT(workstation.error_of("launch_remote_support"), StartsWith("Nelze stáhnout "));
}

}  // namespace
}  // namespace talvoran::test
