#include "features/connection/db_config.h"

#include "core/encodings.h"
#include "core/text.h"
#include "crypto/hashes.h"
#include "crypto/random.h"
#include "crypto/sealing.h"
#include "features/connection/database_url.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/installation_settings.h"
#include "records/reader.h"
#include "records/writer.h"

namespace talvoran::connection {
namespace {

constexpr std::string_view file_name = "db_config.json";
constexpr std::string_view key_file_name = "db_config.key";
constexpr std::string_view sealed_marker = "dpapi:";

std::optional<std::string> read_key(const fs::path& folder) {
    auto key = platform::try_read_file(folder / key_file_name);
    if (key && key->size() != sealing_key_size) return std::nullopt;
    return key;
}

/// Made once and never replaced: a new key would make every stored password unreadable.
std::string key_for_sealing(const fs::path& folder) {
    platform::create_folders(folder);
    platform::write_new_file(folder / key_file_name, random_bytes(sealing_key_size));
    if (auto key = read_key(folder)) return *key;
    fail("klíč {} je poškozený", (folder / key_file_name).string());
}

std::optional<DbConnectionConfig> read_config_file(const fs::path& path) {
    const auto text = platform::try_read_file(path);
    if (!text) return std::nullopt;
    auto config = try_from_json_text<DbConnectionConfig>(*text);
    if (config) config->password = unprotect_db_password(path.parent_path(), config->password);
    return config;
}

bool same_path(const fs::path& a, const fs::path& b) {
    return a.lexically_normal() == b.lexically_normal();
}

void apply_name_option(DbConnectionConfig& config, const std::vector<std::string>& arguments) {
    if (auto name = db_name_from_args(arguments)) config.database = std::move(*name);
}

std::vector<DbProfileItem> normalize_db_profiles(const std::vector<DbProfileItem>& profiles) {
    std::vector<DbProfileItem> kept;
    for (const DbProfileItem& profile : profiles) {
        std::string database = keep_identifier_chars(trim_view(profile.database));
        if (database.empty()) continue;
        std::string label = trim_or(profile.label, database);
        kept.push_back({std::move(label), std::move(database)});
    }
    return kept;
}

}  // namespace

fs::path shared_config_path() {
    return platform::program_data_dir() / file_name;
}

std::optional<fs::path> legacy_db_config_path() {
    const auto root = platform::non_blank_variable("APPDATA");
    if (!root) return std::nullopt;
    return fs::path(*root) / "TalvoranAIS" / file_name;
}

bool db_config_exists() {
    if (platform::path_exists(shared_config_path())) return true;
    const auto legacy = legacy_db_config_path();
    return legacy && platform::path_exists(*legacy);
}

DbConnectionConfig load_db_config(const std::vector<std::string>& arguments) {
    const fs::path shared = shared_config_path();
    if (auto config = read_config_file(shared)) {
        config->config_path = shared.string();
        apply_name_option(*config, arguments);
        return std::move(*config);
    }

    const auto legacy = legacy_db_config_path();
    if (legacy && !same_path(*legacy, shared)) {
        if (auto config = read_config_file(*legacy)) {
            config->config_path = legacy->string();
            const bool copied = !failure_of([&] { write_db_config_file(shared, *config); });
            if (copied) {
                platform::grant_users_modify_on_folder(shared.parent_path());
                config->config_path = shared.string();
            }
            apply_name_option(*config, arguments);
            return std::move(*config);
        }
    }

    // An empty URL parses into the local default.
    DbConnectionConfig config = parse_database_url(installation::database_url().value_or(""));
    apply_name_option(config, arguments);
    return config;
}

void write_db_config_file(const fs::path& path, const DbConnectionConfig& config) {
    const fs::path folder = path.parent_path();
    on_failure(fmt::format("Nelze vytvořit složku pro konfigurační soubor ({}): ", folder.string()),
               [&] { platform::create_folders(folder); });
    DbConnectionConfig stored = config;
    stored.config_path = path.string();
    stored.password = on_failure(fmt::format("Nelze zapsat konfigurační soubor {}: ", path.string()),
                                 [&] { return protect_db_password(folder, config.password); });
    const std::string text =
        on_failure("Chyba serializace konfigurace DB: ", [&] { return to_json(stored, JsonLayout::indented); });
    on_failure(fmt::format("Nelze zapsat konfigurační soubor {}: ", path.string()),
               [&] { platform::write_file(path, text); });
}

std::string save_db_config_file(const DbConnectionConfig& config) {
    DbConnectionConfig saved = config;
    saved.profiles = normalize_db_profiles(config.profiles);
    const fs::path shared = shared_config_path();
    const auto shared_failure = failure_of([&] { write_db_config_file(shared, saved); });
    if (!shared_failure) {
        platform::grant_users_modify_on_folder(shared.parent_path());
        saved.config_path = shared.string();
        return build_database_url(saved);
    }
    // A shared file that still reads would win over the older place at the next start.
    const auto legacy = legacy_db_config_path();
    if (legacy && !same_path(*legacy, shared) && !read_config_file(shared)) {
        if (!failure_of([&] { write_db_config_file(*legacy, saved); })) return build_database_url(saved);
    }
    throw Failure(*shared_failure);
}

std::string default_database_password() {
    if (auto configured = installation::database_password()) return std::move(*configured);
    const std::string key = key_for_sealing(platform::program_data_dir());
    return encode_hex(hmac_sha256(key, "talvoran database account")).substr(0, 24);
}

std::string protect_db_password(const fs::path& folder, std::string_view password) {
    if (password.empty()) return "";
    return std::string(sealed_marker) + seal(key_for_sealing(folder), password);
}

std::string unprotect_db_password(const fs::path& folder, std::string_view stored) {
    if (!stored.starts_with(sealed_marker)) return std::string(stored);
    const auto key = read_key(folder);
    if (!key) return "";
    return unseal(*key, stored.substr(sealed_marker.size())).value_or("");
}

}  // namespace talvoran::connection
