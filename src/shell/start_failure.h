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

    void end() const;
};

}  // namespace talvoran::shell
