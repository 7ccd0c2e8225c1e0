#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/stale_folders.h"

namespace talvoran::test {

/// An empty home, temporary and working folder, and an environment without the developer's own settings.
/// Everything is put back at the end of its scope. The home lies a folder deep in the sandbox, so that a path one
/// folder upwards from the home, as a command resolves a relative one, still stays within it.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();

    const fs::path& home() const { return home_; }
    /// The marked folder that holds all of it.
    const fs::path& root() const { return root_.path(); }
    /// Nothing unsets the variable.
    void set_variable(const std::string& name, const std::optional<std::string>& value);
    /// Writes a file below the home folder, with its folders.
    fs::path write(const fs::path& name, std::string_view content) const;

    /// Puts a shell script of this name first on the search path. It records its arguments before it runs `script`.
    fs::path stand_in(const std::string& program, const std::string& script = "") const;
    /// The arguments of the stand-in's last run; waits for there to be one.
    std::vector<std::string> arguments_of(const std::string& program) const;
    bool was_started(const std::string& program) const;

private:
    platform::TemporaryFolder root_{"talvoran-test-"};
    MadeHere made_here_{root_.path()};
    fs::path home_ = root_.path() / "home";
    fs::path previous_working_folder_ = fs::current_path();
    std::map<std::string, std::optional<std::string>> previous_variables_;
};

/// One of this build's programs, such as "talvoran-driver".
fs::path built_program(std::string_view name);

}  // namespace talvoran::test
