#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folders.h"

// Calls the support staff onto this computer through the remote-desktop client, set up for the support servers.
namespace talvoran::updates {

struct RemoteSupportSettings {
    std::string id_server;
    std::string relay_server;
    std::string public_key;
    std::string download_url;
    /// The digest that a downloaded client must have; nothing else is started.
    std::string sha256;
};

RemoteSupportSettings load_remote_support_settings();

/// The client's configuration with the support servers in it, or nothing when the file already has them.
std::optional<std::string> updated_client_configuration(std::string_view current,
                                                        const RemoteSupportSettings& settings);
/// What the installed client takes after "--config".
std::string client_import_string(const RemoteSupportSettings& settings);

/// Starts the client; fails with the system's text.
using ClientStart = std::function<void(const fs::path& client)>;

/// Answers the message for the user, or fails with it.
std::string setup_remote_support(const ClientStart& start);
void start_client(const fs::path& client);

}  // namespace talvoran::updates
