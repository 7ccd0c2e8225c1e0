#pragma once

#include <filesystem>
#include <string_view>

namespace talvoran {
namespace fs = std::filesystem;
}

// Where things are kept. Only `user_runtime_dir` and `private_temp_dir` create their folders.
namespace talvoran::platform {

fs::path home_dir();
/// The user's own folders, not yet the program's.
fs::path user_config_root();
fs::path user_cache_root();

/// What all users of the computer share: the connection, the local server, the codebooks.
fs::path program_data_dir();
fs::path user_config_dir();
fs::path user_cache_dir();

fs::path executable_path();

/// The user's documents, where a file that a person saves goes when no folder was named.
fs::path documents_dir();

/// Where the older generation of the program left its data export, and the folder above it, which a folder dialog
/// falls back to.
fs::path legacy_export_dir();
fs::path legacy_export_parent_dir();
/// The account's own folder for what lives only while it works, which no other account of the computer shares: the
/// desktop's runtime folder, else one in the temporary folder named with the account's number, else (where another
/// took that name) one made fresh for this run.
fs::path user_runtime_dir();
/// A folder of this name in `user_runtime_dir()` that only this user can enter. Fails when the name is taken by a link.
fs::path private_temp_dir(std::string_view name);

/// Lets the group share the folder, when `PROGRAMDATA` says that it is shared. Failures are ignored.
void grant_users_modify_on_folder(const fs::path& folder);

}  // namespace talvoran::platform
