#include "support/stale_folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/failure.h"
#include "core/numbers.h"
#include "core/text.h"
#include "support/child_programs.h"

namespace talvoran::test {
namespace {

constexpr const char* mark_name = ".made-here";
/// Lines "display pid".
constexpr const char* displays_name = ".displays";

fs::path& leftovers_folder() {
    static fs::path folder;
    return folder;
}

/// The lock files of the folder's screens that ended without removing them; another screen may have the number since.
void remove_display_locks(const fs::path& folder) {
    for (const std::string_view line : split(platform::try_read_file(folder / displays_name).value_or(""), '\n')) {
        const auto fields = split_whitespace(line);
        if (fields.size() != 2) continue;
        const auto pid = parse_integer<long>(fields[1]);
        const fs::path lock = fmt::format("/tmp/.X{}-lock", fields[0]);
        const auto holder = platform::try_read_file(lock);
        if (!pid || !holder || parse_integer<long>(trim_view(*holder)) != pid || !has_ended(*pid)) continue;
        platform::remove_quietly(lock);
        platform::remove_quietly(fmt::format("/tmp/.X11-unix/X{}", fields[0]));
    }
}

}  // namespace

MadeHere::MadeHere(const fs::path& folder) {
    // Locked under another name first: a sweep of another run that met the mark between its making and its lock
    // would take the folder for a dead maker's and remove it.
    const fs::path unlocked = folder / (std::string(mark_name) + ".new");
    descriptor_ = open(unlocked.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor_ < 0 || flock(descriptor_, LOCK_EX | LOCK_NB) != 0 ||
        rename(unlocked.c_str(), (folder / mark_name).c_str()) != 0)
        fail("cannot mark {}", folder.string());
    // For whoever looks: the lock alone decides.
    const std::string maker = std::to_string(getpid()) + '\n';
    (void)!write(descriptor_, maker.data(), maker.size());
}

MadeHere::~MadeHere() {
    if (descriptor_ >= 0) close(descriptor_);
}

void remove_stale_folders(const fs::path& parent, std::string_view prefix) {
    std::error_code unreadable;
    for (const auto& entry : fs::directory_iterator(parent, unreadable)) {
        if (!entry.path().filename().string().starts_with(prefix) || !entry.is_directory(unreadable)) continue;
        const int mark = open((entry.path() / mark_name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (mark < 0) continue;
        // Held while removing, so that another test program cleaning at once leaves it to this one.
        if (flock(mark, LOCK_EX | LOCK_NB) == 0) {
            remove_display_locks(entry.path());
            platform::remove_quietly(entry.path());
        }
        close(mark);
    }
}

void note_leftovers_in(const fs::path& folder) {
    leftovers_folder() = folder;
}

void note_display(int number, long process_id) {
    if (leftovers_folder().empty()) return;
    std::ofstream(leftovers_folder() / displays_name, std::ios::app) << number << ' ' << process_id << '\n'
                                                                     << std::flush;
}

}  // namespace talvoran::test
