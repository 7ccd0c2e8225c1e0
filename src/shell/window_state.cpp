/*
 * Keeps the window's size, place and maximized state in a JSON file and works out where the window
 * opens next time. On the way out, `remember_window` merges a snapshot into the state and tells
 * whether to write it; on the way in, `place_window` fits what was loaded to the present screens.
 * Coordinates are physical pixels: x and y are the corner of the outer frame, while width and
 * height leave the frame out.
 */
#include "shell/window_state.h"

#include <algorithm>

#include "platform/files.h"
#include "records/reader.h"
#include "records/writer.h"

namespace talvoran::shell {
namespace {

// Saving takes smaller windows than restoring does: one of 700 x 450 is written to the file, but
// the next start does not use its rectangle.
constexpr std::int64_t smallest_saved_width = 600;
constexpr std::int64_t smallest_saved_height = 400;
constexpr std::int64_t smallest_restored_width = 800;
constexpr std::int64_t smallest_restored_height = 500;
constexpr std::int64_t farthest_out = -9999;

// A title bar that hangs a little above the monitor's top can still be grabbed; a sliver at the edge cannot.
constexpr std::int64_t allowed_above_top = 20;
constexpr std::int64_t least_visible_width = 120;
constexpr std::int64_t least_visible_height = 80;

// Rectangles that lie apart give a negative overlap, which fails the minimums too. On a monitor
// from 0 to 1920, a window 1000 wide at x = 1800 still shows 120 and is held; at 1850 it shows 70
// and is not.
bool holds(const Rectangle& monitor, const Rectangle& window) {
    const std::int64_t overlap_width =
        std::min(window.x + window.width, monitor.x + monitor.width) - std::max(window.x, monitor.x);
    const std::int64_t overlap_height =
        std::min(window.y + window.height, monitor.y + monitor.height) - std::max(window.y, monitor.y);
    return window.y >= monitor.y - allowed_above_top && overlap_width >= least_visible_width &&
           overlap_height >= least_visible_height;
}

}  // namespace

fs::path window_state_path() {
    return platform::user_config_dir() / "window_state.json";
}

SavedWindowState parse_saved_window_state_json(std::string_view text) {
    return from_json_text<SavedWindowState>(text);
}

std::optional<SavedWindowState> load_window_state() {
    const auto text = platform::try_read_file(window_state_path());
    return text ? try_from_json_text<SavedWindowState>(*text) : std::nullopt;
}

void write_window_state(const SavedWindowState& state) {
    const fs::path path = window_state_path();
    failure_of([&] {
        // On a first run the folder may not exist yet, and the file cannot be written without it.
        platform::create_folders(path.parent_path());
        platform::write_file(path, to_json(state, JsonLayout::indented));
    });
}

// Returns whether the state should be written. A minimized window changes nothing; a maximized one
// changes only the flag, so the last normal rectangle is kept for when it is restored.
bool remember_window(SavedWindowState& state, const WindowSnapshot& window) {
    if (window.minimized) return false;
    state.maximized = window.maximized;
    const Rectangle& normal = window.normal;
    // The four values are taken together or not at all, so an old place never mixes with a new
    // size. The range checks come before the casts, which would otherwise wrap silently.
    if (!window.maximized && normal.width >= smallest_saved_width && normal.height >= smallest_saved_height &&
        normal.x >= farthest_out && normal.y >= farthest_out && std::in_range<std::int32_t>(normal.x) &&
        std::in_range<std::int32_t>(normal.y) && std::in_range<std::uint32_t>(normal.width) &&
        std::in_range<std::uint32_t>(normal.height)) {
        state.x = static_cast<std::int32_t>(normal.x);
        state.y = static_cast<std::int32_t>(normal.y);
        state.width = static_cast<std::uint32_t>(normal.width);
        state.height = static_cast<std::uint32_t>(normal.height);
    }
    return true;
}

bool fits_on_monitors(const SavedWindowState& state, const std::vector<Rectangle>& monitors) {
    if (state.width < smallest_restored_width || state.height < smallest_restored_height) return false;
    const Rectangle window{state.x, state.y, state.width, state.height};
    // With no monitors known, the size alone decides.
    return monitors.empty() ||
           std::ranges::any_of(monitors, [&](const Rectangle& monitor) { return holds(monitor, window); });
}

WindowPlacement place_window(const std::optional<SavedWindowState>& saved, const std::vector<Rectangle>& screens,
                             const FrameMargins& frame) {
    const SavedWindowState fallback{};
    // A saved rectangle that is too small is replaced by the default one, but its maximized flag
    // still counts.
    const bool usable = saved && saved->width >= smallest_restored_width && saved->height >= smallest_restored_height;
    const SavedWindowState& wanted = usable ? *saved : fallback;
    WindowPlacement placement{.place = usable,
                              .normal = {wanted.x, wanted.y, wanted.width, wanted.height},
                              .maximized = saved && saved->maximized};
    if (screens.empty()) return placement;

    Rectangle& window = placement.normal;
    const auto overlap = [&](const Rectangle& screen) {
        const std::int64_t width =
            std::min(window.x + window.width, screen.x + screen.width) - std::max(window.x, screen.x);
        const std::int64_t height =
            std::min(window.y + window.height, screen.y + screen.height) - std::max(window.y, screen.y);
        // Both sides are checked before multiplying, as two negative ones would give a positive
        // area: -100 by -50 would count as 5000.
        return width > 0 && height > 0 ? width * height : 0;
    };
    // Without a saved place, or one that no screen shows enough of, the window opens on the primary screen.
    const Rectangle* screen = &screens.front();
    if (usable && fits_on_monitors(wanted, screens)) {
        for (const Rectangle& each : screens) {
            // A window 1000 wide at x = 1500, across two screens 1920 wide, shows 420 on the first
            // and 580 on the second, which is chosen. On a tie the earlier screen stays, and the
            // caller lists the primary first.
            if (overlap(each) > overlap(*screen)) screen = &each;
        }
    }
    const std::int64_t room_width = screen->width - frame.left - frame.right;
    const std::int64_t room_height = screen->height - frame.top - frame.bottom;
    if (window.width > room_width || window.height > room_height) {
        // It comes back from being maximized at a size that fits.
        placement.maximized = true;
        // Set even without a usable saved place, because `MainWindow` applies the rectangle only
        // when `place` is true.
        placement.place = true;
        // On a 1280 x 800 screen with margins of 32 at the top and 4 elsewhere the room is 1272 x
        // 764, so a window of 1440 x 880 is cut to that. The lower bound of 1 keeps the size
        // positive when the margins exceed the screen.
        window.width = std::max<std::int64_t>(std::min(window.width, room_width), 1);
        window.height = std::max<std::int64_t>(std::min(window.height, room_height), 1);
    }
    if (placement.place) {
        const std::int64_t outer_width = window.width + frame.left + frame.right;
        const std::int64_t outer_height = window.height + frame.top + frame.bottom;
        // Uses the size already cut above. On a screen from 0 to 1920 an outer width of 1008
        // allows x up to 912, so 1500 becomes 912 and -50 becomes 0. The inner `max` keeps the
        // upper bound from falling below the lower one, which `clamp` requires; a frame wider than
        // the screen then starts at its left edge.
        window.x = std::clamp(window.x, screen->x, std::max(screen->x, screen->x + screen->width - outer_width));
        window.y = std::clamp(window.y, screen->y, std::max(screen->y, screen->y + screen->height - outer_height));
    }
    return placement;
}

}  // namespace talvoran::shell
