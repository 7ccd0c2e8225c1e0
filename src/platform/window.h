#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folders.h"

namespace talvoran::platform {

struct FileDialog {
    enum Kind { open_file, save_file, choose_folder };

    Kind kind;
    std::string title;
    /// The folder to start in, or the file to propose.
    fs::path start;
    /// Such as "Záloha (*.zip)"; the first is preselected.
    std::vector<std::string> filters;
};

/// What a command may ask of the program's window. Called from the command's thread; each waits for its result.
/// Where there is no window, as in the driver, everything but events and `quit` is a `Failure`.
class Window {
public:
    virtual ~Window() = default;

    virtual void send_event(std::string_view name, const std::string& payload_json) = 0;
    /// Nothing when the user cancels.
    virtual std::optional<fs::path> ask_for_path(const FileDialog& dialog);
    virtual bool shows_page() const { return false; }
    /// The displayed page as A4 portrait, without margins and with backgrounds.
    virtual std::string page_as_pdf();
    /// Ends the program shortly, after the calling command has been answered.
    virtual void quit() {}
};

}  // namespace talvoran::platform
