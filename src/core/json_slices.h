#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace talvoran {

/// Cuts a JSON array into runs of whole elements of about `bytes` each, so that a long reply can cross to the page in
/// pieces that are each heard quickly. A run is the elements' text without the brackets; `[` run `]` is an array of
/// its own. An empty array, or a text that is not one array, gives no runs.
std::vector<std::string_view> json_array_runs(std::string_view array, std::size_t bytes);

/// The length of the array or object that the text begins with, up to its closing bracket; 0 where the text begins
/// with neither or ends first.
std::size_t json_bracketed_length(std::string_view text);

}  // namespace talvoran
