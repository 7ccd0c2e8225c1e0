#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "support/local_sockets.h"

namespace talvoran::test {

struct WindowGeometry {
    /// The inner area's place on the screen and its size.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowGeometry&) const = default;
};

/// A screen of its own, under a window manager, and a session bus, as a person's desktop has them.
class Desktop {
public:
    /// A screen of the size that `TALVORAN_SCREEN` names ("1024x640"), else a large one.
    Desktop();
    Desktop(int width, int height);
    /// Asks the screen to end, so that it removes its lock file and socket from the system's temporary folder.
    ~Desktop();

    int width() const { return width_; }
    int height() const { return height_; }

    const std::string& display() const { return display_; }
    /// Without one a program's bus library starts one itself, by forking in a program with threads.
    std::string session_bus() const { return "unix:path=" + (bus_folder_.path() / "bus").string(); }
    /// Runs an X client such as xdotool on this screen and gives its output.
    std::string run(const std::string& program, const std::vector<std::string>& arguments) const;

    /// The visible window whose title begins so; waits for it.
    std::string window_titled(const std::string& title_start) const;
    WindowGeometry geometry_of(const std::string& window) const;
    bool is_maximized(const std::string& window) const;
    /// As the user would, with the window manager's keys.
    void close(const std::string& window) const;

private:
    int width_;
    int height_;
    std::string display_;
    std::unique_ptr<platform::Process> server_;
    std::unique_ptr<platform::Process> window_manager_;
    platform::TemporaryFolder bus_folder_{"talvoran-bus-", parent_for_socket("talvoran-bus-XXXXXX/bus")};
    std::unique_ptr<platform::Process> bus_;
};

}  // namespace talvoran::test
