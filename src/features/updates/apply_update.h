#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/folders.h"

namespace talvoran::updates {

/// How the switched program comes back: started anew, and this process ended shortly after the answer.
struct Restart {
    std::function<void(const fs::path& program)> start;
    std::function<void(std::chrono::milliseconds delay)> end_soon;
};

/// Puts the staged program file in place of `program`, by itself where the folder allows it and else through an
/// elevated copy. Answers the message for the user, or fails with it.
std::string apply_staged_update(const fs::path& program, const Restart& restart);

/// Starts the program with its own folder as working folder, and ends this process after the delay.
Restart restart_this_program();

}  // namespace talvoran::updates
