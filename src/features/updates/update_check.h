#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folders.h"
#include "records/record.h"

// The program's self-update: a published manifest, the program file it names, and the copy staged beside them.
namespace talvoran::updates {

struct AppUpdateManifest {
    std::string version;
    std::string published_at;
    std::string exe_file_name;
    std::uint64_t file_size = 0;
    std::string sha256;
    std::string download_url;
    std::string release_notes;

    void describe(Fields& f) {
        f.record("AppUpdateManifest");
        f.required("version", version);
        f.required("publishedAt", published_at);
        f.required("exeFileName", exe_file_name);
        f.required("fileSize", file_size);
        f.required("sha256", sha256);
        f.required("downloadUrl", download_url);
        f.defaulted("releaseNotes", release_notes);
    }
};

struct AppUpdateStatus {
    std::string current_version;
    std::optional<std::string> remote_version;
    bool update_available = false;
    bool downloaded_ready = false;
    std::string staged_file_path;
    std::uint64_t file_size = 0;
    std::string published_at;
    std::string release_notes;
    std::string web_base_url;
    std::string remote_ftp_path;
    bool can_publish_to_ftp = false;
    std::string local_release_exe_path;
    bool local_release_exe_exists = false;
    std::string status_message;

    void describe(Fields& f) {
        f.field("currentVersion", current_version);
        f.field("remoteVersion", remote_version);
        f.field("updateAvailable", update_available);
        f.field("downloadedReady", downloaded_ready);
        f.field("stagedFilePath", staged_file_path);
        f.field("fileSize", file_size);
        f.field("publishedAt", published_at);
        f.field("releaseNotes", release_notes);
        f.field("webBaseUrl", web_base_url);
        f.field("remoteFtpPath", remote_ftp_path);
        f.field("canPublishToFtp", can_publish_to_ftp);
        f.field("localReleaseExePath", local_release_exe_path);
        f.field("localReleaseExeExists", local_release_exe_exists);
        f.field("statusMessage", status_message);
    }
};

/// Below this a download is no program; a staged file must be larger still to be reused.
inline constexpr std::uint64_t smallest_program_size = 1'000'000;

AppUpdateStatus check_app_update(bool force_download);

/// Only verified HTTPS, redirects included.
void curl_fetch_file(const std::string& url, const fs::path& target);
/// Lower-case hexadecimal; read as a stream, so a large file is never held whole.
std::string sha256_of_file(const fs::path& file);
std::vector<std::uint64_t> parse_version_numbers(std::string_view version);
bool is_newer_version(std::string_view candidate, std::string_view current);
/// Created when missing.
fs::path updates_dir();
/// "talvoran_<version>.exe" in the updates folder.
fs::path staged_file_of(const fs::path& updates, std::string_view version);
/// The digest test of a staged or downloaded file; fails with the text the user sees.
void check_digest(const fs::path& file, std::string_view expected);
bool is_native_program(const fs::path& file);

}  // namespace talvoran::updates
