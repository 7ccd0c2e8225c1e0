#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/folders.h"
#include "records/record.h"

// Where the main window was, kept across runs. All sizes are physical pixels; no Qt here, so the rules are testable.
namespace talvoran::shell {

struct SavedWindowState {
    /// The outer frame's top left corner.
    std::int32_t x = 100;
    std::int32_t y = 60;
    /// The inner size, without the frame.
    std::uint32_t width = 1440;
    std::uint32_t height = 880;
    bool maximized = false;

    template <class Fields>
    void describe(Fields& f) {
        f.record("SavedWindowState");
        f.required("x", x);
        f.required("y", y);
        f.required("width", width);
        f.required("height", height);
        f.required("maximized", maximized);
    }

    bool operator==(const SavedWindowState&) const = default;
};

struct Rectangle {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

/// What the window says of itself after it was moved, resized or asked to close.
struct WindowSnapshot {
    bool minimized = false;
    bool maximized = false;
    /// The outer position with the inner size.
    Rectangle normal;
};

fs::path window_state_path();
SavedWindowState parse_saved_window_state_json(std::string_view text);
/// Nothing when the file is missing or is no valid record.
std::optional<SavedWindowState> load_window_state();
/// Failures are ignored: the next move tries again.
void write_window_state(const SavedWindowState& state);

/// Takes in what the window says, and tells whether the file is to be written. A maximized window keeps the last
/// normal geometry, so that it comes back when the window is unmaximized.
bool remember_window(SavedWindowState& state, const WindowSnapshot& window);
/// Whether the saved size and place are worth applying: big enough and still on one of the monitors. An unknown set
/// of monitors counts as fitting.
bool fits_on_monitors(const SavedWindowState& state, const std::vector<Rectangle>& monitors);

/// The window manager's frame around the inner area.
struct FrameMargins {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
};

/// Where the window opens. `place` false leaves the place to the window manager, as on a first start.
struct WindowPlacement {
    bool place = false;
    /// The outer position with the inner size, as saved; also the size that a maximized window comes back to.
    Rectangle normal;
    bool maximized = false;
};

/// The saved geometry, or the default one, brought inside the usable areas of the screens that exist now (the first
/// is the primary one): a window larger than its screen opens maximized there, one on a screen that is gone or shows
/// too little of it comes onto the primary one. Without any known screen the saved geometry stands.
WindowPlacement place_window(const std::optional<SavedWindowState>& saved, const std::vector<Rectangle>& screens,
                             const FrameMargins& frame);

}  // namespace talvoran::shell
