#include "features/updates/apply_update.h"

#include <fmt/format.h>

#include <cstdlib>
#include <thread>

#include "core/failure.h"
#include "core/text.h"
#include "features/updates/program_files.h"
#include "features/updates/update_check.h"
#include "platform/files.h"
#include "platform/process.h"
#include "records/reader.h"

namespace talvoran::updates {
namespace {

constexpr auto executable_mode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec;

bool switch_directly(const fs::path& program, const fs::path& staged) {
    const fs::path moved_aside = program.parent_path() / moved_aside_name;
    platform::remove_quietly(moved_aside);
    std::error_code error;
    fs::rename(program, moved_aside, error);
    if (error) return false;
    fs::copy_file(staged, program, fs::copy_options::overwrite_existing, error);
    if (!error) fs::permissions(program, executable_mode, error);
    if (!error) return true;
    // The running program must stay where it was.
    platform::remove_quietly(program);
    fs::rename(moved_aside, program, error);
    return false;
}

// The user confirms the copy as an administrator; nothing but the one file gets new rights.
void switch_elevated(const fs::path& program, const fs::path& staged) {
    const platform::Outcome outcome = platform::run_process(
        {.path = "pkexec", .arguments = {"install", "-m", "0755", staged.string(), program.string()}});
    if (!outcome.succeeded()) {
        const std::string errors = trim(bytes_to_text_lossy(outcome.errors));
        fail("{}", errors.empty() ? fmt::format("kopírování skončilo s kódem {}", outcome.exit_code) : errors);
    }
}

}  // namespace

std::string apply_staged_update(const fs::path& program, const Restart& restart) {
    const fs::path updates = updates_dir();
    const fs::path staged_manifest = updates / "staged_version.json";
    if (!platform::path_exists(staged_manifest)) {
        fail("Žádná připravená aktualizace nebyla v dočasné složce nalezena.");
    }
    const std::string text = on_failure("Nelze načíst metadata připravené aktualizace: ",
                                        [&] { return platform::read_file(staged_manifest); });
    const auto manifest = on_failure("Poškozený manifest připravené aktualizace: ",
                                     [&] { return from_json_text<AppUpdateManifest>(text); });
    const fs::path staged = staged_file_of(updates, manifest.version);
    if (!platform::is_file(staged)) fail("Stažený soubor nové verze talvoran.exe nebyl na disku nalezen.");
    // The file may have changed since it was checked.
    check_digest(staged, manifest.sha256);
    if (!program.has_parent_path()) fail("Nelze zjistit instalační složku programu.");

    if (switch_directly(program, staged)) {
        platform::remove_quietly(staged_manifest);
        platform::remove_quietly(staged);
        failure_of([&] { restart.start(program); });
        restart.end_soon(std::chrono::milliseconds(350));
        return fmt::format("Aktualizace na verzi {} proběhla úspěšně. Program se nyní restartuje...", manifest.version);
    }
    // A refusal keeps the staged files and this program running.
    on_failure("Nelze připravit aktualizační skript: ", [&] { switch_elevated(program, staged); });
    platform::remove_quietly(staged_manifest);
    platform::remove_quietly(staged);
    failure_of([&] { restart.start(program); });
    restart.end_soon(std::chrono::milliseconds(400));
    return fmt::format("Aktualizace na verzi {} byla spuštěna. Program se nyní restartuje...", manifest.version);
}

Restart restart_this_program() {
    return {
        .start =
            [](const fs::path& program) {
                platform::start_detached({.path = program, .working_folder = program.parent_path()});
            },
        .end_soon =
            [](std::chrono::milliseconds delay) {
                std::thread([delay] {
                    std::this_thread::sleep_for(delay);
                    std::_Exit(0);
                }).detach();
            },
    };
}

}  // namespace talvoran::updates
