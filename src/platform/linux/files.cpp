#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/linux/descriptor.h"
#include "platform/linux/system_error.h"

namespace talvoran::platform {
namespace {

fs::file_status status_of(const fs::path& path) {
    std::error_code ignored;
    return fs::status(path, ignored);
}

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

std::string read_file(const fs::path& path) {
    return Descriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC)).read_all();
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
    const int error = errno;
    if (!is_folder(folder)) fail_with_system_error(error);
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
    std::string name = destination_.parent_path() / ".pending-XXXXXX";
    const Descriptor created(mkostemp(name.data(), O_CLOEXEC));
    path_ = name;
}

void PendingFile::commit() {
    flush_to_disk(path_);
    checked(std::rename(path_.c_str(), destination_.c_str()));
}

TemporaryFolder::TemporaryFolder(std::string_view prefix, const fs::path& parent) {
    std::string name = parent / fmt::format("{}XXXXXX", prefix);
    if (!mkdtemp(name.data())) fail_with_system_error();
    path_ = name;
}

}  // namespace talvoran::platform
