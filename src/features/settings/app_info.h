#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/json.h"

// `app-info.json`: the program's identity and the settings of its updates, publishing and remote support. A file in
// the working folder or the one above replaces the built-in text as a whole and marks a publishing machine.
namespace talvoran::settings {

struct AppInfoDocument {
    /// Null when the text is not valid JSON.
    Json document;
    bool from_file = false;
};

struct AppInfo {
    std::string app_version;
    std::string web_base_url;
    std::string remote_path;
    std::string exe_file_name;
    std::string manifest_file_name;
    std::string release_notes;
    std::string ftp_host;
    std::uint16_t ftp_port = 21;
    std::string ftp_username;
    std::string ftp_password;
    bool ftp_passive_mode = true;
    bool publishing_machine = false;
};

AppInfoDocument load_app_info_document();
AppInfo load_app_info();
/// The member's trimmed text, or the default when there is none or it is blank.
std::string json_string_or_default(const Json* object, std::string_view key, std::string_view fallback);
/// Records a newly published version in every file that the lookup can see.
void update_app_info_version(std::string_view version, std::string_view release_notes);

}  // namespace talvoran::settings
