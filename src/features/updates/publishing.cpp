#include "features/updates/publishing.h"

#include <fmt/format.h>

#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"
#include "features/settings/app_info.h"
#include "features/updates/program_files.h"
#include "features/updates/update_check.h"
#include "net/file_transfer.h"
#include "platform/files.h"
#include "records/writer.h"

namespace talvoran::updates {
namespace {

std::string or_default(const std::optional<std::string>& given, const std::string& fallback) {
    const std::string trimmed = trim(given.value_or(""));
    return trimmed.empty() ? fallback : trimmed;
}

}  // namespace

AppUpdatePublishResult publish_app_release(const std::optional<std::string>& custom_version,
                                           const std::optional<std::string>& release_notes, bool manifest_only) {
    const settings::AppInfo info = settings::load_app_info();
    if (info.ftp_host.empty() || info.ftp_username.empty()) fail("Chybí konfigurace FTP serveru v app-info.json.");
    const auto built = find_release_exe();
    if (!built) {
        fail(
            "Nebyl nalezen zkompilovaný soubor build/release/bin/talvoran. Nejprve spusťte produkční sestavení "
            "(cmake --preset release && cmake --build --preset release).");
    }
    std::uint64_t size = 0;
    const std::string digest = on_failure(fmt::format("Nelze přečíst {}: ", built->string()), [&] {
        size = fs::file_size(*built);
        return sha256_of_file(*built);
    });

    AppUpdateManifest manifest;
    manifest.version = or_default(custom_version, info.app_version);
    manifest.published_at = local_now().format("%d.%m.%Y %H:%M");
    manifest.exe_file_name = info.exe_file_name;
    manifest.file_size = size;
    manifest.sha256 = digest;
    std::string base = info.web_base_url;
    while (base.ends_with('/')) base.pop_back();
    manifest.download_url = fmt::format("{}/{}", base, info.exe_file_name);
    manifest.release_notes = or_default(release_notes, info.release_notes);
    const std::string text = to_json(manifest, JsonLayout::indented);

    failure_of([&] { platform::write_file(built->parent_path() / info.manifest_file_name, text); });
    // A folder of this user's own, so that nobody else can put a file in the way of the upload.
    const fs::path uploaded = on_failure("Nelze zapsat dočasný version.json: ", [&] {
        const fs::path path = platform::private_temp_dir("talvoran") / "talvoranais_publish_version.json";
        platform::write_file(path, text);
        return path;
    });

    const FtpServer server{.host = info.ftp_host,
                           .port = info.ftp_port,
                           .username = info.ftp_username,
                           .password = info.ftp_password,
                           .remote_path = info.remote_path,
                           .passive = info.ftp_passive_mode};
    if (!manifest_only) curl_ftp_upload(server, *built, info.exe_file_name, UploadFailure::names_file_and_folder);
    curl_ftp_upload(server, uploaded, info.manifest_file_name, UploadFailure::names_file_and_folder);
    if (manifest.version != info.app_version || manifest.release_notes != info.release_notes) {
        settings::update_app_info_version(manifest.version, manifest.release_notes);
    }

    const std::string megabytes = fmt::format("{:.2f}", static_cast<double>(size) / 1'048'576.0);
    const std::string short_digest = digest.substr(0, 12);
    AppUpdatePublishResult result{manifest.version, info.exe_file_name, size, digest, manifest.download_url, ""};
    result.summary_message =
        manifest_only ? fmt::format(
                            "Soubor version.json pro verzi {} ({} MB, SHA-256 {}...) byl úspěšně nahrán na "
                            "FTP do {}.",
                            manifest.version, megabytes, short_digest, info.remote_path)
                      : fmt::format(
                            "Verze {} ({} MB, SHA-256 {}...) vč. version.json byla úspěšně nahrána na FTP do "
                            "{} ({}).",
                            manifest.version, megabytes, short_digest, info.remote_path, manifest.download_url);
    return result;
}

}  // namespace talvoran::updates
