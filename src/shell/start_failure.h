#pragma once

#include <string_view>

namespace talvoran::shell {

/// Writes the cause to standard error and ends the program with status 101.
[[noreturn]] void exit_with_start_failure(std::string_view cause);

/// While it lives and until `end`, Qt's fatal messages (no display, no web engine) end the program as a failed start
/// instead of aborting it.
class StartFailures {
public:
    StartFailures();
    StartFailures(const StartFailures&) = delete;
    StartFailures& operator=(const StartFailures&) = delete;
    ~StartFailures() { end(); }

    /// Until `display_opened`, a fatal message is the display's: Qt could not open the window system. Qt's own messages
    /// meanwhile are held back, and the failure says in Czech what the program needs.
    void opening_display() const;
    void display_opened() const;

    void end() const;
};

}  // namespace talvoran::shell
