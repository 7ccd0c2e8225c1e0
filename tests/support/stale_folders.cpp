#include "support/stale_folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/failure.h"

namespace talvoran::test {
namespace {

constexpr const char* mark_name = ".made-here";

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
        if (flock(mark, LOCK_EX | LOCK_NB) == 0) platform::remove_quietly(entry.path());
        close(mark);
    }
}

}  // namespace talvoran::test
