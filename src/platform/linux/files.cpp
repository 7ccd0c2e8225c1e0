/*
 * Reads, writes, copies and clears files by path, with writes going through a pending file beside
 * the destination. PendingFile creates and locks a hidden file, fill puts the content in, and the
 * data is flushed to disk before the destination's name points to it. Its destructor removes the
 * pending name, and its lock tells remove_abandoned_pending_files which leftovers are still in
 * use.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

#include "platform/linux/descriptor.h"
#include "platform/linux/system_error.h"

namespace talvoran::platform {
namespace {

constexpr std::string_view pending_marker = ".pending-";

// An error yields a status that is neither file, folder nor existing, so the callers answer false
// instead of throwing.
fs::file_status status_of(const fs::path& path) {
    std::error_code ignored;
    return fs::status(path, ignored);
}

// Without O_CREAT or O_TRUNC this relies on the constructor having just made the file, empty.
void fill(const PendingFile& file, std::string_view content) {
    Descriptor(open(file.path().c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC)).write_all(content);
}

void flush_to_disk(const fs::path& path) {
    checked(fsync(Descriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC)).get()));
}

}  // namespace

bool is_file(const fs::path& path) {
    return fs::is_regular_file(status_of(path));
}

bool is_folder(const fs::path& path) {
    return fs::is_directory(status_of(path));
}

bool path_exists(const fs::path& path) {
    return fs::exists(status_of(path));
}

std::optional<fs::path> real_file_within(const fs::path& folder, const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(path, error)) || error) return std::nullopt;
    const fs::path real_folder = fs::canonical(folder, error);
    if (error) return std::nullopt;
    fs::path real = fs::canonical(path, error);
    if (error) return std::nullopt;
    const fs::path within = real.lexically_relative(real_folder);
    // For folder /a/b, a path that resolves to /a/c/x gives "../c/x" and is refused.
    if (within.empty() || *within.begin() == "..") return std::nullopt;
    return real;
}

std::string read_file(const fs::path& path) {
    return Descriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC)).read_all();
}

std::optional<std::string> read_file_at_most(const fs::path& path, std::size_t limit) {
    return Descriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC)).read_at_most(limit);
}

std::optional<std::string> try_read_file(const fs::path& path) {
    std::optional<std::string> content;
    failure_of([&] { content = read_file(path); });
    return content;
}

void write_file(const fs::path& path, std::string_view content) {
    PendingFile file(path);
    fill(file, content);
    file.commit();
}

// Unlike rename, link fails when the name is taken, so an existing file is never replaced and the
// answer is false. On success the content outlives the pending name, which the destructor removes.
bool write_new_file(const fs::path& path, std::string_view content) {
    const PendingFile file(path);
    fill(file, content);
    flush_to_disk(file.path());
    if (link(file.path().c_str(), path.c_str()) == 0) return true;
    if (errno != EEXIST) fail_with_system_error();
    return false;
}

void create_folders(const fs::path& folder) {
    if (folder.empty() || is_folder(folder)) return;
    create_folders(folder.parent_path());
    if (mkdir(folder.c_str(), S_IRWXU) == 0) return;
    // Saved before is_folder can change errno. Another process may have made the folder meanwhile,
    // which counts as success.
    const int error = errno;
    if (!is_folder(folder)) fail_with_system_error(error, folder);
}

void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

void copy_folder_recursive(const fs::path& source, const fs::path& target) {
    create_folders(target);
    fs::copy(source, target,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::skip_symlinks);
}

PendingFile::PendingFile(fs::path destination) : destination_(std::move(destination)) {
    // Room for the suffixes within the system's limit on a name.
    const std::string target = destination_.filename().string().substr(0, 200);
    // The same folder keeps the later rename or link within one file system. The longest name has
    // 1 + 200 + 9 + 6 = 216 bytes.
    std::string name = destination_.parent_path() / fmt::format(".{}{}XXXXXX", target, pending_marker);
    held_ = checked(mkostemp(name.data(), O_CLOEXEC));
    path_ = name;
    flock(held_, LOCK_EX | LOCK_NB);
}

PendingFile::~PendingFile() {
    // After a commit this name is gone and nothing is removed. The lock is released only
    // afterwards.
    remove_quietly(path_);
    close(held_);
}

void remove_abandoned_pending_files(const fs::path& folder, const std::function<bool(std::string_view)>& belongs) {
    std::error_code unreadable;
    for (const auto& entry : fs::directory_iterator(folder, unreadable)) {
        const std::string name = entry.path().filename().string();
        const auto marker = name.find(pending_marker);
        if (!name.starts_with('.') || marker == std::string::npos) continue;
        // Earlier versions did not name the destination.
        if (!belongs(marker == 0 ? std::string() : name.substr(1, marker - 1))) continue;
        // What grew beside a pending file is named after it, with a suffix of its own.
        const std::size_t own_length = marker + pending_marker.size() + 6;
        // For ".a.txt.pending-AbC123-x" the marker is at 6, so the first 6 + 9 + 6 = 21 characters
        // name the pending file whose lock decides.
        const fs::path pending = folder / name.substr(0, own_length);
        const int opened = open(pending.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (opened >= 0) {
            const Descriptor file(opened);
            // flock conflicts between separate opens even within one process, so this program's
            // own live pending files are skipped too.
            if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
        }
        remove_quietly(entry.path());
    }
}

void PendingFile::commit() {
    flush_to_disk(path_);
    checked(std::rename(path_.c_str(), destination_.c_str()));
}

TemporaryFolder::TemporaryFolder(std::string_view prefix, const fs::path& parent) {
    std::string name = parent / fmt::format("{}XXXXXX", prefix);
    // mkdtemp writes the chosen name over the X's in place, so path_ is taken only afterwards.
    if (!mkdtemp(name.data())) fail_with_system_error();
    path_ = name;
}

}  // namespace talvoran::platform
