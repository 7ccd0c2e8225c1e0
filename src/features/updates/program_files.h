#pragma once

#include <optional>

#include "platform/folders.h"

// The program's own files: what a past update left beside it, and a release build's output.
namespace talvoran::updates {

inline constexpr const char* moved_aside_name = "talvoran.old.exe";

/// Deletes the program files that earlier updates moved aside. Never fails.
void remove_old_executables();
void remove_old_executables_in(const fs::path& program_folder);

/// The release build's program file, if there is one.
std::optional<fs::path> find_release_exe();
/// The last place looked at, for the reply when nothing was found.
fs::path last_release_exe_candidate();

}  // namespace talvoran::updates
