#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "records/record.h"

// The connection configuration of this computer, shared by all its users, in `db_config.json`.
namespace talvoran::connection {

struct DbProfileItem {
    std::string label;
    std::string database;

    void describe(Fields& f) {
        f.record("DbProfileItem");
        f.defaulted("label", label);
        f.defaulted("database", database);
    }
};

struct DbConnectionConfig {
    std::string host;
    std::uint16_t port = 0;
    std::string database;
    std::string username;
    std::string password;
    std::string config_path;
    std::vector<DbProfileItem> profiles;

    void describe(Fields& f) {
        f.record("DbConnectionConfig");
        f.required("host", host);
        f.required("port", port);
        f.required("database", database);
        f.required("username", username);
        f.required("password", password);
        f.defaulted("configPath", config_path);
        f.defaulted("profiles", profiles);
    }
};

fs::path shared_config_path();
/// The file of older versions under the user's own folder; nothing when `APPDATA` is not set.
std::optional<fs::path> legacy_db_config_path();
/// A file that exists but does not read still counts.
bool db_config_exists();

/// The shared file, else the older one (copied to the shared place), else `DATABASE_URL`, else the local default.
/// `--db` among `arguments` replaces the database name in any of them. Never fails.
DbConnectionConfig load_db_config(const std::vector<std::string>& arguments);
/// Gives the URL of the saved configuration. Falls back to the older place only while the shared file is unreadable.
std::string save_db_config_file(const DbConnectionConfig& config);
void write_db_config_file(const fs::path& path, const DbConnectionConfig& config);

/// The password of the program's own account wherever none is configured: a setting, else one derived from this
/// computer's key, so that it is private to the installation and never empty.
std::string default_database_password();
/// The password as the file keeps it, sealed under the key beside the file.
std::string protect_db_password(const fs::path& folder, std::string_view password);
/// A password without the marker is an older file's clear text. A key that is missing or another gives "".
std::string unprotect_db_password(const fs::path& folder, std::string_view stored);

}  // namespace talvoran::connection
