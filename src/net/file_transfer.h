#pragma once

#include <cstdint>
#include <string>

#include "platform/folders.h"

namespace talvoran {

/// What a download, with all its redirects, may speak. Code that will be run comes over HTTPS only.
enum class Schemes { https, web, web_and_ftp };

/// The destination changes only when the whole file has arrived.
void curl_download(const std::string& url, const fs::path& destination, Schemes schemes);

struct FtpServer {
    std::string host;
    std::uint16_t port = 21;
    std::string username;
    std::string password;
    std::string remote_path;
    /// Off, the server connects back to this computer for the data.
    bool passive = true;
};

/// Whether a failed upload names the server's folder too.
enum class UploadFailure { names_file, names_file_and_folder };

/// `remote_name` is relative to the server's `remote_path`; missing folders are created.
void curl_ftp_upload(const FtpServer& server, const fs::path& file, const std::string& remote_name,
                     UploadFailure text = UploadFailure::names_file);

}  // namespace talvoran
