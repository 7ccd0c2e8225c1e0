#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/record.h"

// Where the maker's computer publishes its codebook folder to.
namespace talvoran::codebooks {

struct FtpPublishConfig {
    std::string host;
    std::uint16_t port = 21;
    std::string username;
    std::string password;
    std::string remote_path;
    std::string web_base_url;
    std::string local_dir;
    bool passive_mode = true;

    void describe(Fields& f) {
        f.record("FtpPublishConfig");
        f.required("host", host);
        f.defaulted("port", port);
        f.required("username", username);
        f.required("password", password);
        f.required("remotePath", remote_path);
        f.required("webBaseUrl", web_base_url);
        f.required("localDir", local_dir);
        f.defaulted("passiveMode", passive_mode);
    }
};

struct FoundPublishConfig {
    FtpPublishConfig config;
    /// Where it came from.
    std::string path;
};

/// `ftpPublish` of `app-info.json` here or one folder up, then the user's `ftp_config.json`, then the built-in
/// copy, which holds no password.
std::optional<FoundPublishConfig> load_ftp_publish_config();

struct FtpPublishStatus {
    bool available = false;
    std::string local_dir;
    std::string remote_host;
    std::string remote_path;
    std::string web_base_url;
    std::string config_path;

    void describe(Fields& f) {
        f.field("available", available);
        f.field("localDir", local_dir);
        f.field("remoteHost", remote_host);
        f.field("remotePath", remote_path);
        f.field("webBaseUrl", web_base_url);
        f.field("configPath", config_path);
    }
};

FtpPublishStatus ftp_publish_status();

}  // namespace talvoran::codebooks
