/*
 * Runs the switch to a staged update on a copy of the built program, with callbacks that record
 * the restart and the end instead of carrying them out. Each test stages a file and its manifest,
 * applies them, then looks at the files on disk and at the two recordings. Covered are the plain
 * route, which moves the old program aside, refusals that must change nothing, and the route
 * through pkexec.
 */
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "core/encodings.h"
#include "core/failure.h"
#include "crypto/hashes.h"
#include "features/updates/apply_update.h"
#include "features/updates/program_files.h"
#include "features/updates/update_check.h"
#include "platform/files.h"
#include "support/sandbox.h"

namespace talvoran::test {
namespace {

using nlohmann::json;
using testing::ElementsAre;
using testing::IsEmpty;

class ApplyUpdate : public testing::Test {
protected:
    // The original bytes are read here and not in a member initialiser, since the copy exists only
    // once this body has made it.
    ApplyUpdate() {
        fs::create_directories(program.parent_path());
        fs::copy_file(built_program("talvoran"), program);
        original = platform::read_file(program);
    }

    // Size and digest are taken from the bytes given, so a staged update is consistent until a
    // test alters one of its two files.
    void stage(const std::string& version, const std::string& bytes) const {
        platform::write_file(updates::staged_file_of(updates, version), bytes);
        const json manifest = {
            {"version", version},       {"publishedAt", "28.12.2026 10:00"},   {"exeFileName", "talvoran.exe"},
            {"fileSize", bytes.size()}, {"sha256", encode_hex(sha256(bytes))}, {"downloadUrl", ""}};
        platform::write_file(updates / "staged_version.json", manifest.dump());
    }
    // Both callbacks only record, so the test process outlives a successful switch and can check
    // what it left.
    std::string apply() {
        return updates::apply_staged_update(program,
                                            {[this](const fs::path& started) { starts.push_back(started); },
                                             [this](std::chrono::milliseconds delay) { ends.push_back(delay); }});
    }
    std::string failure_applying() {
        return failure_of([&] { apply(); }).value_or("no failure");
    }

    Sandbox sandbox;
    // The member may share the namespace's name: a name before :: is looked up among namespaces
    // and types only.
    const fs::path updates = updates::updates_dir();
    // The spaces and the apostrophe show up a step that passes the path on without quoting it.
    const fs::path program = sandbox.home() / "Talvoran AIS's folder" / "talvoran";
    const fs::path moved_aside = program.parent_path() / "talvoran.old.exe";
    // Another built program, so its bytes differ from the original and a replacement can be told
    // from no change.
    const std::string new_program = platform::read_file(built_program("talvoran-driver"));
    std::string original;
    std::vector<fs::path> starts;
    std::vector<std::chrono::milliseconds> ends;
};

TEST_F(ApplyUpdate, SwitchesACopyOfTheProgramAndTheNextStartClearsWhatWasMovedAside) {
    // A leftover under the same name must not block the switch: it is overwritten with the program
    // being replaced.
    platform::write_file(moved_aside, "z minulé aktualizace");
    stage("4.1", new_program);
    EXPECT_EQ(apply(), "Aktualizace na verzi 4.1 proběhla úspěšně. Program se nyní restartuje...");
    EXPECT_EQ(platform::read_file(program), new_program);
    EXPECT_EQ(fs::status(program).permissions(), fs::perms(0755));
    EXPECT_EQ(platform::read_file(moved_aside), original);
    EXPECT_THAT(starts, ElementsAre(program));
    EXPECT_THAT(ends, ElementsAre(std::chrono::milliseconds(350)));
    EXPECT_TRUE(fs::is_empty(updates));
    // The switch used up the staged file and manifest, so a second attempt finds nothing to apply.
    EXPECT_EQ(failure_applying(), "Žádná připravená aktualizace nebyla v dočasné složce nalezena.");

    // Both the .old and the .bak copy go, while the program beside them stays.
    platform::write_file(program.parent_path() / "talvoran.bak.exe", "starší");
    updates::remove_old_executables_in(program.parent_path());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(program.parent_path())) left.push_back(entry.path().filename());
    EXPECT_THAT(left, ElementsAre("talvoran"));
}

TEST_F(ApplyUpdate, ChecksTheStagedFileAgainAndChangesNothingWhenItIsMissingOrAltered) {
    stage("4.1", new_program);
    platform::remove_quietly(updates::staged_file_of(updates, "4.1"));
    EXPECT_EQ(failure_applying(), "Stažený soubor nové verze talvoran.exe nebyl na disku nalezen.");

    stage("4.1", new_program);
    // The file is altered after its manifest was written, which only a digest computed anew while
    // applying can notice.
    platform::write_file(updates::staged_file_of(updates, "4.1"), new_program + "podstrčeno");
    EXPECT_THAT(failure_applying(),
                testing::StartsWith("Kontrolní součet SHA-256 stažené aktualizace nesouhlasí (očekáváno " +
                                    encode_hex(sha256(new_program)) + ", přijato "));

    // Cut off after the colon, so the manifest fails as JSON before any of its fields can be used.
    platform::write_file(updates / "staged_version.json", "{\"version\":");
    EXPECT_THAT(failure_applying(), testing::StartsWith("Poškozený manifest připravené aktualizace: "));
    // These checks cover all three refusals at once: nothing was replaced, moved aside, started or
    // ended.
    EXPECT_EQ(platform::read_file(program), original);
    EXPECT_FALSE(platform::path_exists(moved_aside));
    EXPECT_THAT(starts, IsEmpty());
    EXPECT_THAT(ends, IsEmpty());
}

TEST_F(ApplyUpdate, CopiesAsAnAdministratorWhereTheProgramCannotBeMovedAside) {
    // A program file that is not there cannot be renamed, as one in a protected folder cannot.
    platform::remove_quietly(program);
    const fs::path staged = updates::staged_file_of(updates, "4.1");
    stage("4.1", new_program);
    sandbox.stand_in("pkexec", "echo 'Request dismissed' >&2; exit 126");
    EXPECT_EQ(failure_applying(), "Nelze připravit aktualizační skript: Request dismissed");
    // A refusal keeps both staged files, which is why the second attempt below needs no new
    // stage().
    EXPECT_TRUE(platform::is_file(staged));
    EXPECT_TRUE(platform::is_file(updates / "staged_version.json"));
    EXPECT_THAT(starts, IsEmpty());
    EXPECT_THAT(ends, IsEmpty());

    sandbox.stand_in("pkexec", "exec \"$@\"");
    const fs::perms folder_rights = fs::status(program.parent_path()).permissions();
    EXPECT_EQ(apply(), "Aktualizace na verzi 4.1 byla spuštěna. Program se nyní restartuje...");
    EXPECT_THAT(sandbox.arguments_of("pkexec"),
                ElementsAre("install", "-m", "0755", staged.string(), program.string()));
    EXPECT_EQ(platform::read_file(program), new_program);
    EXPECT_EQ(fs::status(program).permissions(), fs::perms(0755));
    EXPECT_EQ(fs::status(program.parent_path()).permissions(), folder_rights);
    EXPECT_FALSE(platform::path_exists(staged));
    EXPECT_FALSE(platform::path_exists(updates / "staged_version.json"));
    EXPECT_THAT(starts, ElementsAre(program));
    // This route asks for 400 ms before the end, against 350 after a plain rename.
    EXPECT_THAT(ends, ElementsAre(std::chrono::milliseconds(400)));
}

}  // namespace
}  // namespace talvoran::test
