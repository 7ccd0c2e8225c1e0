#include "shell/window_state.h"

#include <algorithm>

#include "platform/files.h"
#include "records/reader.h"
#include "records/writer.h"

namespace talvoran::shell {
namespace {

constexpr std::int64_t smallest_saved_width = 600;
constexpr std::int64_t smallest_saved_height = 400;
constexpr std::int64_t smallest_restored_width = 800;
constexpr std::int64_t smallest_restored_height = 500;
constexpr std::int64_t farthest_out = -9999;

// A title bar that hangs a little above the monitor's top can still be grabbed; a sliver at the edge cannot.
constexpr std::int64_t allowed_above_top = 20;
constexpr std::int64_t least_visible_width = 120;
constexpr std::int64_t least_visible_height = 80;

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
        platform::create_folders(path.parent_path());
        platform::write_file(path, to_json(state, JsonLayout::indented));
    });
}

bool remember_window(SavedWindowState& state, const WindowSnapshot& window) {
    if (window.minimized) return false;
    state.maximized = window.maximized;
    const Rectangle& normal = window.normal;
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
    return monitors.empty() ||
           std::ranges::any_of(monitors, [&](const Rectangle& monitor) { return holds(monitor, window); });
}

}  // namespace talvoran::shell
