#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The row and column walk over the XML exports of the older FileMaker generation. These files are scanned as text,
// not parsed: element names match in any ASCII letter case, and an element that never closes ends the walk.
namespace talvoran::filemaker {

struct Element {
    /// From "<" to ">", attributes included.
    std::string_view start_tag;
    /// Empty for an element written `<NAME/>`.
    std::string_view content;
};

/// The next element of this name from `from` on, which then points behind it. Nothing when there is none or it does
/// not close.
std::optional<Element> next_element(std::string_view xml, std::string_view name, std::size_t& from);
/// The first element of this name, its content taken up to its first closing tag.
std::optional<Element> first_element(std::string_view xml, std::string_view name);
/// The value of an attribute of a start tag, as written; blanks may stand around its "=".
std::optional<std::string_view> attribute(std::string_view start_tag, std::string_view name);

/// Cells of one ROW: the text of each COL's first DATA, empty when it has none.
std::vector<std::string_view> cells_of(std::string_view row);

/// Each ROW of the text, as its cells.
template <class Visit>
void for_each_row(std::string_view xml, Visit&& visit) {
    std::size_t from = 0;
    while (const auto row = next_element(xml, "ROW", from)) visit(cells_of(row->content));
}

}  // namespace talvoran::filemaker
