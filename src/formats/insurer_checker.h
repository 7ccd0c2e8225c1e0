#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/folders.h"

// The insurer's batch checker: a folder holding its jar, distributed as an archive among the codebooks.
namespace talvoran::formats {

inline constexpr std::string_view checker_jar = "sgkontrol-gui.jar";

bool holds_checker(const fs::path& folder);
/// The first subfolder, or subfolder of one, that holds the checker. The folder itself is not looked at.
std::optional<fs::path> find_vzp_checker_folder(const fs::path& folder);
/// The files in the folder and in its immediate subfolders; 0 without the jar.
std::uint64_t count_vzp_checker_files(const fs::path& folder);
/// The shared installation of the checker.
fs::path shared_checker_folder();
/// The user's own copy, when that is another folder.
std::optional<fs::path> vzpkontrol_dir();
/// Copies the user's checker into `target` when `target` lacks one. Whether `target` holds it afterwards.
bool vzpkontrol_paths(const fs::path& target);

struct CheckerVersion {
    std::string full;
    /// The newest data-interface version that the checker knows, when it names one.
    std::optional<std::string> data_interface;
};

/// The version of the checker in `folder`, nothing without one: "main.revision (DR x.y.z)" as its jars state it, or the
/// day of the call when they state neither the main version nor the revision. Given an archive path, packs the folder
/// anew into the archive when that is missing, small, older than the folder's files or of another version than
/// `previous_version`, or when `force` says so.
std::optional<CheckerVersion> vzpkontrol_version_and_zip(const fs::path& folder, const std::optional<fs::path>& archive,
                                                         std::string_view previous_version, bool force);

/// The class that starts a checker of the modular layout: the one named `Program` in the package `sgkontrol`, looked up
/// in the checker's own `sgkontrol.jar`. Nothing when the jar cannot be read or holds no such class.
std::optional<std::string> modular_checker_main_class(const fs::path& folder);

/// Installs the checker from its archive into the shared folder and gives the number of its files. An entry that
/// would land outside the staging folder fails the whole unpacking.
std::uint64_t unpack_vzpkontrol_zip(const fs::path& archive);

}  // namespace talvoran::formats
