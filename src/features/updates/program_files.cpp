#include "features/updates/program_files.h"

#include "platform/files.h"

namespace talvoran::updates {
namespace {

// The release build of this project, seen from its folder and from a folder inside it.
const fs::path release_candidates[] = {"build/release/bin/talvoran", "../build/release/bin/talvoran"};

}  // namespace

void remove_old_executables_in(const fs::path& program_folder) {
    for (const char* name : {moved_aside_name, "TalvoranAIS.old.exe", "talvoran.bak.exe"}) {
        platform::remove_quietly(program_folder / name);
    }
}

void remove_old_executables() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || !program.has_parent_path()) return;
    remove_old_executables_in(program.parent_path());
}

std::optional<fs::path> find_release_exe() {
    for (const fs::path& candidate : release_candidates) {
        std::error_code error;
        if (!fs::is_regular_file(candidate, error)) continue;
        const fs::path canonical = fs::canonical(candidate, error);
        return error ? candidate : canonical;
    }
    return std::nullopt;
}

fs::path last_release_exe_candidate() {
    return std::end(release_candidates)[-1];
}

}  // namespace talvoran::updates
