#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/record.h"

namespace talvoran::updates {

struct AppUpdatePublishResult {
    std::string version;
    std::string exe_file_name;
    std::uint64_t file_size = 0;
    std::string sha256;
    std::string web_url;
    std::string summary_message;

    void describe(Fields& f) {
        f.field("version", version);
        f.field("exeFileName", exe_file_name);
        f.field("fileSize", file_size);
        f.field("sha256", sha256);
        f.field("webUrl", web_url);
        f.field("summaryMessage", summary_message);
    }
};

/// Uploads the release build and its manifest for every installation's update check, on a publishing machine.
AppUpdatePublishResult publish_app_release(const std::optional<std::string>& custom_version,
                                           const std::optional<std::string>& release_notes, bool manifest_only);

}  // namespace talvoran::updates
