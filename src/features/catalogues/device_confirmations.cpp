/*
 * Remembers which device commands were confirmed, in a JSON file in the user's configuration
 * folder. An entry holds a program with its parameters, and a command counts as confirmed when an
 * equal one is in the file. Both public functions hold one mutex around their work on the file,
 * since read_confirmed takes no lock itself.
 */
#include "features/catalogues/device_confirmations.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/failure.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace talvoran::catalogues {
namespace {

fs::path confirmations_file() {
    return platform::user_config_dir() / "confirmed_device_commands.json";
}

// The mutex is not recursive, so confirm_here searches the list itself and must not call
// is_confirmed_here under the lock.
std::mutex& file_mutex() {
    static std::mutex mutex;
    return mutex;
}

/// An unreadable or damaged file confirms nothing: every command is asked about again.
std::vector<DeviceCommand> read_confirmed() {
    std::vector<DeviceCommand> commands;
    const auto text = platform::try_read_file(confirmations_file());
    if (!text) return commands;
    // With exceptions off, broken text gives a discarded value, which is no array.
    const auto stored = nlohmann::json::parse(*text, nullptr, false);
    if (!stored.is_array()) return commands;
    for (const auto& entry : stored) {
        // is_object must be tested first, because value() throws on other types; the null default
        // covers a missing key.
        if (entry.is_object() && entry.value("program", nlohmann::json()).is_string() &&
            entry.value("parameters", nlohmann::json()).is_string())
            commands.push_back({entry["program"].get<std::string>(), entry["parameters"].get<std::string>()});
    }
    return commands;
}

}  // namespace

bool is_confirmed_here(const DeviceCommand& command) {
    const std::lock_guard lock(file_mutex());
    const auto commands = read_confirmed();
    return std::ranges::find(commands, command) != commands.end();
}

void confirm_here(const DeviceCommand& command) {
    const std::lock_guard lock(file_mutex());
    auto commands = read_confirmed();
    if (std::ranges::find(commands, command) != commands.end()) return;
    commands.push_back(command);
    nlohmann::json stored = nlohmann::json::array();
    for (const auto& each : commands) stored.push_back({{"program", each.program}, {"parameters", each.parameters}});
    // The whole list is written anew, and the folder is made first as it may not exist yet.
    on_failure("Potvrzení příkazu přístroje nelze na této stanici uložit: ", [&] {
        platform::create_folders(confirmations_file().parent_path());
        platform::write_file(confirmations_file(), stored.dump(2) + "\n");
    });
}

}  // namespace talvoran::catalogues
