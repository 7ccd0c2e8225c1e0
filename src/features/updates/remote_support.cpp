#include "features/updates/remote_support.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

#include "core/encodings.h"
#include "core/failure.h"
#include "core/text.h"
#include "features/settings/app_info.h"
#include "features/updates/update_check.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"

namespace talvoran::updates {
namespace {

constexpr std::uint64_t smallest_installed_client = 100'000;
constexpr std::uint64_t smallest_downloaded_client = 500'000;

std::uint64_t size_of(const fs::path& file) {
    std::error_code error;
    const auto size = fs::is_regular_file(file, error) ? fs::file_size(file, error) : 0;
    return error ? 0 : size;
}

std::string cleaned(std::string_view text) {
    std::string clean;
    for (const char c : trim_view(text)) {
        if (c != '\'' && c != '\r' && c != '\n') clean += c;
    }
    return clean;
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    for (std::string_view line : split(text, '\n')) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
    }
    if (!lines.empty() && lines.back().empty() && text.ends_with('\n')) lines.pop_back();
    return lines;
}

std::string key_of(std::string_view line) {
    return trim(line.substr(0, line.find('=')));
}

std::vector<std::string> configuration_lines(const RemoteSupportSettings& settings) {
    const std::string id = cleaned(settings.id_server);
    const std::string rendezvous = contains(id, ":") ? id : id + ":21116";
    return {fmt::format("rendezvous_server = '{}'", rendezvous), fmt::format("custom-rendezvous-server = '{}'", id),
            fmt::format("relay-server = '{}'", cleaned(settings.relay_server)),
            fmt::format("key = '{}'", cleaned(settings.public_key))};
}

fs::path support_dir() {
    const fs::path folder = platform::user_cache_dir() / "support";
    failure_of([&] { platform::create_folders(folder); });
    return folder;
}

fs::path client_configuration_file() {
    return platform::user_config_root() / "rustdesk" / "RustDesk2.toml";
}

fs::path shortcut_file() {
    const fs::path data = platform::non_blank_variable("XDG_DATA_HOME").value_or(platform::home_dir() / ".local/share");
    return data / "applications" / "talvoran-vzdalena-pomoc.desktop";
}

std::optional<fs::path> installed_client() {
    const auto found = platform::find_program("rustdesk");
    if (found && size_of(*found) > smallest_installed_client) return found;
    return std::nullopt;
}

bool is_trusted_client(const fs::path& file, std::string_view expected) {
    return size_of(file) >= smallest_downloaded_client && is_native_program(file) &&
           !failure_of([&] { check_digest(file, expected); });
}

// A pinned digest says which client may run, so a copy that has it is current and one that lacks it is replaced.
fs::path downloaded_client(const RemoteSupportSettings& settings, const fs::path& folder) {
    const fs::path client = folder / "rustdesk_64.exe";
    if (size_of(client) > smallest_downloaded_client && is_trusted_client(client, settings.sha256)) return client;
    const fs::path part = folder / "rustdesk_64.part";
    platform::remove_quietly(part);
    curl_fetch_file(settings.download_url, part);
    if (!is_trusted_client(part, settings.sha256)) {
        platform::remove_quietly(part);
        fail("Stažený soubor z {} není platná aplikace.", settings.download_url);
    }
    platform::remove_quietly(client);
    fs::rename(part, client);
    fs::permissions(client, fs::perms::owner_all);
    return client;
}

void configure_client(const RemoteSupportSettings& settings, const fs::path& client, bool installed) {
    if (cleaned(settings.id_server).empty() || cleaned(settings.public_key).empty()) return;
    const fs::path file = client_configuration_file();
    const auto updated = updated_client_configuration(platform::try_read_file(file).value_or(""), settings);
    if (!updated) return;
    const bool written = !failure_of([&] {
        platform::create_folders(file.parent_path());
        platform::write_file(file, *updated);
    });
    if (!written) return;
    if (installed) {
        failure_of([&] {
            platform::run_process({.path = client, .arguments = {"--config", client_import_string(settings)}},
                                  std::chrono::seconds(60));
        });
    }
}

std::string desktop_quoted(const std::string& path) {
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
        quoted += c;
    }
    return quoted + '"';
}

void place_shortcut(const RemoteSupportSettings& settings, const fs::path& client, const fs::path& folder) {
    const fs::path shortcut = shortcut_file();
    const fs::path record = folder / "start_menu_shortcut.meta";
    const std::string target = client.string();
    if (platform::is_file(shortcut) && trim(platform::try_read_file(record).value_or("")) == trim(target)) return;
    const std::string id = trim(settings.id_server);
    const std::string description =
        id.empty() ? "Vzdálená pomoc (RustDesk)" : fmt::format("Vzdálená pomoc (RustDesk – {})", id);
    const std::string entry = fmt::format(
        "[Desktop Entry]\nType=Application\nName=Vzdálená pomoc\nComment={}\nExec={}\nPath={}\nTerminal=false\n",
        replace_all(description, "\n", " "), desktop_quoted(target), client.parent_path().string());
    const bool written = !failure_of([&] {
        platform::create_folders(shortcut.parent_path());
        platform::write_file(shortcut, entry);
    });
    if (written) {
        failure_of([&] { platform::write_file(record, target); });
    }
}

}  // namespace

RemoteSupportSettings load_remote_support_settings() {
    // The built-in text leaves every one of them empty, so that is also the default of a file that leaves it out.
    const settings::AppInfoDocument info = settings::load_app_info_document();
    const Json* section = info.document.as<Json::Object>() ? info.document.find("remoteSupport") : nullptr;
    if (section && !section->as<Json::Object>()) section = nullptr;
    RemoteSupportSettings settings;
    settings.id_server = settings::json_string_or_default(section, "idServer", "");
    settings.relay_server = settings::json_string_or_default(section, "relayServer", settings.id_server);
    settings.public_key = settings::json_string_or_default(section, "publicKey", "");
    settings.download_url = settings::json_string_or_default(section, "downloadUrl", "");
    settings.sha256 = settings::json_string_or_default(section, "sha256", "");
    return settings;
}

std::optional<std::string> updated_client_configuration(std::string_view current,
                                                        const RemoteSupportSettings& settings) {
    const std::vector<std::string> wanted = configuration_lines(settings);
    const std::vector<std::string> lines = lines_of(current);
    const auto has = [&](const std::string& line) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return trim(l) == line; });
    };
    if (std::all_of(wanted.begin(), wanted.end(), has)) return std::nullopt;

    enum { top, options, other } state = top;
    std::vector<std::string> top_group, options_group, other_group;
    for (const std::string& line : lines) {
        const std::string trimmed = trim(line);
        if (trimmed.starts_with('[') && trimmed.ends_with(']')) {
            if (equals_ignore_case(trimmed, "[options]")) {
                state = options;
            } else {
                state = other;
                other_group.push_back(line);
            }
            continue;
        }
        const std::string key = key_of(trimmed);
        if (state == top) {
            if (!trimmed.empty() && key != "rendezvous_server") top_group.push_back(line);
        } else if (state == options) {
            if (!trimmed.empty() && key != "key" && key != "relay-server" && key != "custom-rendezvous-server") {
                options_group.push_back(line);
            }
        } else {
            other_group.push_back(line);
        }
    }
    std::vector<std::string> result{wanted[0]};
    result.insert(result.end(), top_group.begin(), top_group.end());
    result.insert(result.end(), {"", "[options]", wanted[1], wanted[2], wanted[3]});
    result.insert(result.end(), options_group.begin(), options_group.end());
    if (!other_group.empty()) {
        result.emplace_back();
        result.insert(result.end(), other_group.begin(), other_group.end());
    }
    return join(result, "\r\n") + "\r\n";
}

std::string client_import_string(const RemoteSupportSettings& settings) {
    const nlohmann::json import = {
        {"api", ""}, {"host", settings.id_server}, {"key", settings.public_key}, {"relay", settings.relay_server}};
    std::string encoded = encode_base64(import.dump());
    while (encoded.ends_with('=')) encoded.pop_back();
    return reverse_chars(encoded);
}

std::string setup_remote_support(const ClientStart& start) {
    const RemoteSupportSettings settings = load_remote_support_settings();
    const fs::path folder = support_dir();
    const auto installed = installed_client();
    const fs::path client = installed ? *installed : downloaded_client(settings, folder);
    configure_client(settings, client, installed.has_value());
    place_shortcut(settings, client, folder);
    on_failure(fmt::format("Nelze spustit {}: ", client.string()), [&] { start(client); });
    return fmt::format(
        "Vzdálená pomoc (RustDesk – {}) byla spuštěna ({}). Nadiktujte prosím podpoře zobrazené ID a potvrďte "
        "připojení tlačítkem Přijmout.",
        settings.id_server, client.string());
}

void start_client(const fs::path& client) {
    platform::start_detached({.path = client, .working_folder = client.parent_path()});
}

}  // namespace talvoran::updates
