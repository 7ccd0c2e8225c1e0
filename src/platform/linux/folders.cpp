#include "platform/folders.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/linux/descriptor.h"
#include "platform/linux/system_error.h"

namespace talvoran::platform {
namespace {

constexpr std::string_view program_folder_name = "TalvoranAIS";

fs::path root_from(const char* variable, const char* desktop_variable, const char* below_home) {
    if (const auto root = non_blank_variable(variable)) return *root;
    return non_blank_variable(desktop_variable).value_or(home_dir() / below_home);
}

void share_with_group(const fs::directory_entry& entry) {
    std::error_code ignored;
    if (entry.is_symlink(ignored)) return;
    fs::perms group = fs::perms::group_read | fs::perms::group_write;
    if (entry.is_directory(ignored)) group |= fs::perms::group_exec | fs::perms::set_gid;
    fs::permissions(entry, (entry.status(ignored).permissions() & fs::perms::owner_all) | group, ignored);
}

/// A folder, no link, that this account owns.
bool is_own_folder(const fs::path& folder) {
    struct stat status {};
    return lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid();
}

/// Held locked by the run that made a fresh runtime folder while it lives.
constexpr std::string_view fresh_mark = ".bezi";

/// The same file, not one put in its place since it was opened.
bool still_names(const fs::path& path, const Descriptor& opened) {
    struct stat named {
    }, held{};
    return lstat(path.c_str(), &named) == 0 && fstat(opened.get(), &held) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

/// The runtime folders made fresh where another account or a link held the account's name, one for each temporary
/// folder asked for: each goes when the program ends, and a run that died leaves its own to the next start.
class FreshFolders {
public:
    FreshFolders() = default;
    FreshFolders(const FreshFolders&) = delete;
    FreshFolders& operator=(const FreshFolders&) = delete;
    ~FreshFolders() {
        for (const auto& [named, made] : made_) remove_quietly(made.folder);
    }

    fs::path for_name(const fs::path& named) {
        const std::lock_guard guard(mutex_);
        if (const auto found = made_.find(named); found != made_.end()) return found->second.folder;
        remove_left_behind(named);
        Made made = make(named);
        fs::path folder = made.folder;
        made_.emplace(named, std::move(made));
        return folder;
    }

private:
    struct Made {
        fs::path folder;
        Descriptor mark;
    };

    static Made make(const fs::path& named) {
        for (;;) {
            std::string path = named.string() + "-XXXXXX";
            if (!mkdtemp(path.data())) fail_with_system_error();
            const fs::path mark_path = fs::path(path) / fresh_mark;
            const int opened = open(mark_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            // Another start took it for one left behind between the two calls, and removes it.
            if (opened < 0 && errno == EEXIST) continue;
            Descriptor mark(opened);
            checked(TEMP_FAILURE_RETRY(flock(mark.get(), LOCK_EX)));
            if (still_names(mark_path, mark)) return {path, std::move(mark)};
        }
    }

    /// The folders of this name that runs of this account made and no running one holds.
    static void remove_left_behind(const fs::path& named) {
        const std::string prefix = named.filename().string() + "-";
        std::error_code unreadable;
        for (const auto& entry : fs::directory_iterator(named.parent_path(), unreadable)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(prefix) || name.size() != prefix.size() + 6 || !is_own_folder(entry.path())) continue;
            const fs::path mark_path = entry.path() / fresh_mark;
            int opened = open(mark_path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
            // Without a mark: left by a version that made none, or being made this moment by a run that then
            // finds its mark taken and makes another.
            if (opened < 0 && errno == ENOENT) {
                opened = open(mark_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            }
            if (opened < 0) continue;
            const Descriptor mark(opened);
            if (flock(mark.get(), LOCK_EX | LOCK_NB) != 0 || !still_names(mark_path, mark)) continue;
            // The mark first: a run that waits for it then sees that the folder is no longer its own.
            unlink(mark_path.c_str());
            remove_quietly(entry.path());
        }
    }

    std::mutex mutex_;
    std::map<fs::path, Made> made_;
};

}  // namespace

fs::path home_dir() {
    if (const auto home = non_blank_variable("HOME")) return *home;
    passwd account{};
    passwd* found = nullptr;
    char buffer[4096];
    getpwuid_r(geteuid(), &account, buffer, sizeof buffer, &found);
    return found ? found->pw_dir : "/";
}

fs::path documents_dir() {
    if (const auto named = non_blank_variable("XDG_DOCUMENTS_DIR")) return *named;
    // The desktop's own list names it as XDG_DOCUMENTS_DIR="$HOME/Dokumenty".
    const auto list = try_read_file(fs::path(non_blank_variable("XDG_CONFIG_HOME").value_or(home_dir() / ".config")) /
                                    "user-dirs.dirs");
    std::string_view lines = list ? std::string_view(*list) : std::string_view();
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=\"";
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = std::min(lines.find('\n', at), lines.size());
        std::string_view line = lines.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(key) || !line.ends_with('"')) continue;
        std::string folder(line.substr(key.size(), line.size() - key.size() - 1));
        if (folder.starts_with("$HOME")) folder = home_dir().string() + folder.substr(5);
        if (!folder.empty() && folder.front() == '/' && is_folder(folder)) return folder;
    }
    const fs::path usual = home_dir() / "Documents";
    return is_folder(usual) ? usual : home_dir();
}

// The older generation ran elsewhere; its export is copied here, where a user looks first.
fs::path legacy_export_parent_dir() {
    return home_dir();
}

fs::path legacy_export_dir() {
    return legacy_export_parent_dir() / "Export";
}

fs::path user_config_root() {
    return root_from("APPDATA", "XDG_CONFIG_HOME", ".config");
}

fs::path user_cache_root() {
    return root_from("LOCALAPPDATA", "XDG_CACHE_HOME", ".cache");
}

fs::path program_data_dir() {
    return root_from("PROGRAMDATA", "XDG_DATA_HOME", ".local/share") / program_folder_name;
}

fs::path user_config_dir() {
    return user_config_root() / program_folder_name;
}

fs::path user_cache_dir() {
    return user_cache_root() / program_folder_name;
}

fs::path executable_path() {
    // Remembered, because an update renames the running file.
    static const fs::path path = fs::read_symlink("/proc/self/exe");
    return path;
}

fs::path user_runtime_dir() {
    if (const auto runtime = non_blank_variable("XDG_RUNTIME_DIR"); runtime && is_own_folder(*runtime)) {
        return *runtime;
    }
    const fs::path named = fs::temp_directory_path() / fmt::format("{}-{}", program_folder_name, geteuid());
    if (mkdir(named.c_str(), S_IRWXU) != 0 && errno != EEXIST) fail_with_system_error();
    if (is_own_folder(named)) {
        checked(chmod(named.c_str(), S_IRWXU));
        return named;
    }
    // Another account, or a link, has the name: it is left alone, and this run keeps a folder of its own.
    static FreshFolders fresh;
    return fresh.for_name(named);
}

fs::path private_temp_dir(std::string_view name) {
    const fs::path folder = user_runtime_dir() / name;
    if (mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) fail_with_system_error();
    if (!is_own_folder(folder)) fail("{} není složka tohoto uživatele", folder.string());
    checked(chmod(folder.c_str(), S_IRWXU));
    return folder;
}

void grant_users_modify_on_folder(const fs::path& folder) {
    if (!non_blank_variable("PROGRAMDATA")) return;
    failure_of([&] {
        share_with_group(fs::directory_entry(folder));
        fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied);
        for (; entry != fs::recursive_directory_iterator(); ++entry) {
            // The local server's data stays its owner's alone.
            if (entry->path() == program_data_dir() / "mariadb") {
                entry.disable_recursion_pending();
            } else {
                share_with_group(*entry);
            }
        }
    });
}

}  // namespace talvoran::platform
