#pragma once

#include <cstddef>
#include <optional>
#include <string>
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

/// A JSON object in two: the members named in `keys`, and all the others, each an object of its own with its members
/// in the order of the text.
struct JsonMembersApart {
    std::string named;
    std::string others;
};

/// `object` parted by its members' keys, so that what a screen does not draw first can cross after the rest; nothing
/// where the text is not one object. A key is compared as written, escapes and all.
std::optional<JsonMembersApart> json_members_apart(std::string_view object, const std::vector<std::string>& keys);

}  // namespace talvoran
