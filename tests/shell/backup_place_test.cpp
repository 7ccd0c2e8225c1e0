#include <gmock/gmock.h>

#include "platform/files.h"
#include "support/database_server.h"
#include "window_fixture.h"

// Where a backup goes, as the backup screen shows it, when the program was started from a folder of its own.
namespace talvoran::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class BackupPlaceTest : public WindowTest {
protected:
    BackupPlaceTest() { database = DatabaseServer::shared().create_empty_database(); }
};

TEST_F(BackupPlaceTest, AProposedOrBareNameGoesIntoTheDocumentsAndTheScreenSaysTheWholePath) {
    const fs::path documents = sandbox.home() / "Documents";
    const fs::path started_in = sandbox.home() / "program";
    platform::create_folders(documents);
    platform::create_folders(started_in);
    const auto program = start({}, started_in);
    const auto page = attach();
    set_administrator(*page);
    log_in(*page);
    open_administration(*page, "backup");
    wait_for(*page, "ready('#make-backup')");

    page->evaluate("press('#propose-backup-name')");
    wait_for(*page, "document.querySelector('#backup-form [name=targetZipPath]').value !== ''");
    EXPECT_THAT(page->evaluate("document.querySelector('#backup-form [name=targetZipPath]').value").get<std::string>(),
                StartsWith((documents / "Zaloha_").string()));
    EXPECT_FALSE(page->evaluate("!!document.querySelector('#backup-screen .busy')").get<bool>());

    // A folder that cannot be made is refused beside the form, first in Czech with why and what to do, the program's
    // words with the system's cause below; what was typed stays.
    page->evaluate("type('#backup-form [name=targetZipPath]', '/proc/talvoran/vecer.zip')");
    page->evaluate("press('#make-backup')");
    wait_for(*page, "!!document.querySelector('#backup-form .error')");
    EXPECT_THAT(text_of(*page, "#backup-error .work-refusal-cause"),
                StartsWith("Záloha se nevytvořila. Složka na té cestě nebo její část neexistuje"));
    EXPECT_THAT(text_of(*page, "#backup-error .work-refusal-detail"),
                StartsWith("Podrobnosti: Nelze vytvořit cílovou složku pro uložení zálohy: No such file or directory"));
    pictures(*page, "backup-refused");

    page->evaluate("type('#backup-form [name=targetZipPath]', 'vecer')");
    page->evaluate("press('#make-backup')");
    wait_for(*page, "!!document.getElementById('backup-summary')");
    const std::string written = (documents / "vecer.zip").string();
    EXPECT_THAT(text_of(*page, "#backup-summary"), HasSubstr("do souboru " + written + " ("));
    EXPECT_EQ(page->evaluate("document.querySelector('#backup-form [name=targetZipPath]').value"), written);
    EXPECT_TRUE(platform::is_file(documents / "vecer.zip"));
    EXPECT_FALSE(platform::path_exists(started_in / "vecer.zip"));
    pictures(*page, "backup-made");

    // Another path: the result of the earlier one goes.
    page->evaluate("type('#backup-form [name=targetZipPath]', 'jina')");
    wait_for(*page, "!document.getElementById('backup-summary')");
    close(*program);
}

}  // namespace
}  // namespace talvoran::test
