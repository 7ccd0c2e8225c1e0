#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/folders.h"

// What is created here is for its owner only. A failure's text is the system's own; callers say what they were doing.
namespace talvoran::platform {

// These answer false where the standard ones would throw.
bool is_file(const fs::path& path);
bool is_folder(const fs::path& path);
bool path_exists(const fs::path& path);

/// The real path of `path`, links resolved, when it is a regular file and no link itself, and lies within the real
/// path of `folder`; otherwise nothing.
std::optional<fs::path> real_file_within(const fs::path& folder, const fs::path& path);

std::string read_file(const fs::path& path);
std::optional<std::string> try_read_file(const fs::path& path);
/// The content when the file holds at most `limit` bytes, otherwise nothing; a larger file is never read whole.
std::optional<std::string> read_file_at_most(const fs::path& path, std::size_t limit);

/// Replaces the file in one step, so that a reader or a crash finds the old content or the new. A link of that name
/// is replaced, not followed.
void write_file(const fs::path& path, std::string_view content);
/// Like `write_file`, but leaves an existing file alone and answers false.
bool write_new_file(const fs::path& path, std::string_view content);

void create_folders(const fs::path& folder);
/// Removes a file or a whole folder; failures are ignored.
void remove_quietly(const fs::path& path);
/// Replaces files of the same name and skips links.
void copy_folder_recursive(const fs::path& source, const fs::path& target);

/// A file that grows beside its destination and takes its place on `commit`; otherwise it is removed. It is hidden
/// and named after its destination: ".praxe.zip.pending-XXXXXX".
class PendingFile {
public:
    explicit PendingFile(fs::path destination);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    const fs::path& path() const { return path_; }
    void commit();

private:
    fs::path destination_;
    fs::path path_;
    /// Held while the file grows, so that one left by a writer that died can be told from one still being written.
    int held_ = -1;
};

/// Removes the pending files in `folder`, and what grew beside them, that writers which died left for destinations
/// whose names `belongs` accepts ("" for those of earlier versions, which did not name it).
void remove_abandoned_pending_files(const fs::path& folder, const std::function<bool(std::string_view)>& belongs);

/// A new folder, removed with all its content at the end of its scope.
class TemporaryFolder {
public:
    explicit TemporaryFolder(std::string_view prefix, const fs::path& parent = fs::temp_directory_path());
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() { remove_quietly(path_); }

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

}  // namespace talvoran::platform
