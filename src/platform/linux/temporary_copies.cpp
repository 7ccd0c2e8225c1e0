#include "platform/temporary_copies.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <set>

#include "platform/files.h"
#include "platform/linux/descriptor.h"

namespace talvoran::platform {
namespace {

/// Held shared by every run that uses the folder, so that a run that starts while another works leaves its copies.
constexpr std::string_view held_name = ".pouzivano";

void remove_all_but_mark(const fs::path& folder) {
    std::error_code unreadable;
    for (const auto& entry : fs::directory_iterator(folder, unreadable)) {
        if (entry.path().filename() != held_name) remove_quietly(entry.path());
    }
}

class Claims {
public:
    Claims() = default;
    Claims(const Claims&) = delete;
    Claims& operator=(const Claims&) = delete;

    ~Claims() {
        for (const fs::path& file : kept_) {
            std::error_code ignored;
            fs::remove(file, ignored);
        }
        // The last run to end takes with it what runs that died meanwhile left.
        for (const auto& [folder, mark] : held_) {
            if (flock(mark.get(), LOCK_EX | LOCK_NB) == 0) remove_all_but_mark(folder);
        }
    }

    fs::path claim(std::string_view name) {
        const fs::path folder = private_temp_dir(name);
        const std::lock_guard guard(mutex_);
        if (held_.contains(folder)) return folder;
        Descriptor mark(open((folder / held_name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (flock(mark.get(), LOCK_EX | LOCK_NB) == 0) remove_all_but_mark(folder);
        // Taken after the cleaning: a run that starts meanwhile waits for it, then finds nothing of ours to remove.
        TEMP_FAILURE_RETRY(flock(mark.get(), LOCK_SH));
        held_.emplace(folder, std::move(mark));
        return folder;
    }

    void keep(const fs::path& file) {
        const std::lock_guard guard(mutex_);
        kept_.insert(file);
    }

private:
    std::mutex mutex_;
    std::map<fs::path, Descriptor> held_;
    std::set<fs::path> kept_;
};

Claims& claims() {
    static Claims all;
    return all;
}

}  // namespace

fs::path claimed_temp_dir(std::string_view name) {
    return claims().claim(name);
}

void remove_earlier_shared_temp_dir(std::string_view name) {
    const fs::path folder = fs::temp_directory_path() / name;
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid()) return;
    // A run of that version holds its mark shared while it works.
    if (const int opened = open((folder / held_name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); opened >= 0) {
        const Descriptor mark(opened);
        if (flock(mark.get(), LOCK_EX | LOCK_NB) != 0) return;
        remove_quietly(folder);
    } else {
        remove_quietly(folder);
    }
}

void remove_at_exit(const fs::path& file) {
    claims().keep(file);
}

RemovedAtEnd::~RemovedAtEnd() {
    std::error_code ignored;
    fs::remove(file_, ignored);
}

}  // namespace talvoran::platform
