/*
 * Moves whole files with libcurl. A download grows in a pending file that takes the destination's
 * place only at the end, and an upload streams a local file to an address built from the FTP
 * server's settings. Both hand an open stdio file to a `Transfer`, set its options and then
 * perform it.
 */
#include "net/file_transfer.h"

#include <cstdio>

#include "core/text.h"
#include "net/transfer.h"
#include "platform/files.h"

namespace talvoran {
namespace {

using File = Owned<std::FILE, std::fclose>;

File open_file(const fs::path& path, const char* mode) {
    File file(std::fopen(path.c_str(), mode));
    if (!file) fail("nelze otevřít soubor {}", path.string());
    return file;
}

const char* protocols_of(Schemes schemes) {
    return schemes == Schemes::https ? "https" : schemes == Schemes::web ? "http,https" : "http,https,ftp";
}

std::string ftp_url(const FtpServer& server, const std::string& remote_name) {
    std::string url = "ftp://" + trim(server.host);
    if (server.port != 0 && server.port != 21) url += fmt::format(":{}", server.port);
    const std::string path = trim_matches(trim_view(server.remote_path), "/") + '/' + remote_name;
    for (const std::string_view part : split(path, '/')) {
        url += '/';
        if (part.empty()) continue;  // curl would take a length of 0 to mean "up to the NUL"
        // Unlike a query value, a file name keeps its blanks.
        const Owned<char, curl_free> escaped(curl_easy_escape(nullptr, part.data(), static_cast<int>(part.size())));
        url += escaped.get();
    }
    return url;
}

}  // namespace

void curl_download(const std::string& url, const fs::path& destination, Schemes schemes) {
    const auto download = [&] {
        platform::create_folders(destination.parent_path());
        // Declared before the file, so that on a failure the file is closed first and the pending
        // one is given up after it.
        platform::PendingFile pending(destination);
        const File file = open_file(pending.path(), "wb");
        Transfer transfer(url, protocols_of(schemes));
        transfer.set(CURLOPT_CONNECTTIMEOUT, 10L);
        transfer.set(CURLOPT_FOLLOWLOCATION, 1L);
        transfer.set(CURLOPT_FAILONERROR, 1L);
        // With no write callback set, libcurl writes to this stdio file itself.
        transfer.set(CURLOPT_WRITEDATA, file.get());
        transfer.perform();
        // CURLOPT_FAILONERROR refuses only 400 and above, so a 304 would otherwise pass as a
        // finished file. The flush must precede the commit, because the file is still open and
        // bytes may sit in its buffer.
        if (transfer.status() >= 300 || std::fflush(file.get()) != 0) fail("soubor není celý");
        pending.commit();
    };
    if (failure_of(download)) fail("Stažení souboru z {} selhalo (HTTP chyba nebo nedostupný server).", url);
}

void curl_ftp_upload(const FtpServer& server, const fs::path& file, const std::string& remote_name,
                     UploadFailure text) {
    if (!platform::is_file(file)) fail("Lokální soubor neexistuje: {}", file.string());
    const std::string failed = text == UploadFailure::names_file
                                   ? fmt::format("FTP upload souboru {} selhal: ", remote_name)
                                   : fmt::format("FTP upload souboru {} do /{}/ selhal: ", remote_name,
                                                 trim_matches(trim_view(server.remote_path), "/"));
    on_failure(failed, [&] {
        const File source = open_file(file, "rb");
        Transfer transfer(ftp_url(server, remote_name), "ftp");
        transfer.set(CURLOPT_CONNECTTIMEOUT, 15L);
        transfer.set(CURLOPT_USERNAME, trim(server.username).c_str());
        transfer.set(CURLOPT_PASSWORD, server.password.c_str());
        // Setting this option is what switches to active mode; "-" lets libcurl pick this
        // computer's address.
        if (!server.passive) transfer.set(CURLOPT_FTPPORT, "-");
        transfer.set(CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR));
        transfer.set(CURLOPT_UPLOAD, 1L);
        transfer.set(CURLOPT_READDATA, source.get());
        transfer.set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(fs::file_size(file)));
        transfer.perform();
    });
}

}  // namespace talvoran
