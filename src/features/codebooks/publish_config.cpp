/*
 * Finds the settings for publishing the codebook folder and sums them up for display. Sources are
 * tried in a fixed order and the first that yields a complete configuration is used whole; values
 * from different sources are not mixed. A source that is missing or malformed is passed over
 * without an error, and built-in values end the chain. The path returned with the settings tells
 * which source was taken.
 */
#include "features/codebooks/publish_config.h"

#include <system_error>

#include "core/text.h"
#include "features/codebooks/addresses.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/installation_settings.h"
#include "records/json.h"
#include "records/reader.h"

namespace talvoran::codebooks {
namespace {

std::optional<FtpPublishConfig> from_app_info(const fs::path& file) {
    const auto text = platform::try_read_file(file);
    if (!text) return std::nullopt;
    const auto document = try_parse_json(*text);
    if (!document) return std::nullopt;
    const Json* section = document->find("ftpPublish");
    if (!section) return std::nullopt;
    std::optional<FtpPublishConfig> config;
    // A section that does not fit the record leaves `config` empty, so the caller moves on to its
    // next candidate.
    failure_of([&] { config = from_json<FtpPublishConfig>(*section); });
    return config;
}

// Uses the first of the three variables that is set, whether or not the file exists there. With
// none set, the name is relative to the working directory.
fs::path ftp_config_file() {
    if (const auto appdata = platform::environment_variable("APPDATA"))
        return fs::path(*appdata) / "TalvoranAIS" / "ftp_config.json";
    if (const auto home = platform::environment_variable("HOME"))
        return fs::path(*home) / ".talvoranais" / "ftp_config.json";
    if (const auto profile = platform::environment_variable("USERPROFILE"))
        return fs::path(*profile) / ".talvoranais" / "ftp_config.json";
    return "ftp_config.json";
}

// Host and user name stay empty, so the status reports publishing as unavailable with these
// values.
FtpPublishConfig built_in() {
    FtpPublishConfig config;
    config.remote_path = "rudeduzevudi";
    config.web_base_url = codebook_server_address();
    config.local_dir = installation::codebook_folder().string();
    return config;
}

}  // namespace

std::optional<FoundPublishConfig> load_ftp_publish_config() {
    for (const fs::path& candidate : {fs::path("app-info.json"), fs::path("../app-info.json")}) {
        if (!platform::path_exists(candidate)) continue;
        if (auto config = from_app_info(candidate)) {
            std::error_code error;
            // The full path is only for showing where the settings came from; if it cannot be
            // resolved, the relative one is given.
            const fs::path absolute = fs::canonical(candidate, error);
            return FoundPublishConfig{std::move(*config), error ? candidate.string() : absolute.string()};
        }
    }
    const fs::path file = ftp_config_file();
    if (platform::path_exists(file)) {
        if (const auto text = platform::try_read_file(file)) {
            if (auto config = try_from_json_text<FtpPublishConfig>(*text))
                return FoundPublishConfig{std::move(*config), file.string()};
        }
    }
    return FoundPublishConfig{built_in(), "app-info.json"};
}

FtpPublishStatus ftp_publish_status() {
    const auto found = load_ftp_publish_config();
    if (!found) return {false, "", "", "", codebook_server_address(), "app-info.json"};
    const FtpPublishConfig& config = found->config;
    // Values follow the declaration order of `FtpPublishStatus`, where neighbouring texts could be
    // swapped unnoticed. The password is not passed on.
    return {platform::path_exists(config.local_dir) && !is_blank(config.host) && !is_blank(config.username),
            config.local_dir,
            config.host,
            config.remote_path,
            config.web_base_url,
            found->path};
}

}  // namespace talvoran::codebooks
