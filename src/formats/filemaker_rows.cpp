#include "formats/filemaker_rows.h"

#include "core/text.h"
#include "core/xml_text.h"

namespace talvoran::formats {
namespace {

// Unlike the catalogues' walk, these exports are read exactly as they are written: tags match literally and in
// their letter case.

/// The text between the next `open` and the `close` after it, from `from` on, which then points behind `close`.
std::optional<std::string_view> next_between(std::string_view text, std::string_view open, std::string_view close,
                                             std::size_t& from, bool keep_open = false) {
    const std::size_t start = text.find(open, from);
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t inner = start + open.size();
    const std::size_t end = text.find(close, inner);
    if (end == std::string_view::npos) return std::nullopt;
    from = end + close.size();
    return keep_open ? text.substr(start, end - start) : text.substr(inner, end - inner);
}

/// Every DATA of a column: a repeating field has one per repetition. Only the five named entities are decoded.
std::vector<std::string> values_of(std::string_view column) {
    std::vector<std::string> values;
    std::size_t from = 0;
    while (const auto data = next_between(column, "<DATA>", "</DATA>", from)) values.push_back(xml_unescape(*data));
    return values;
}

}  // namespace

std::vector<std::string> filemaker_field_names(std::string_view document) {
    std::size_t from = 0;
    const auto metadata = next_between(document, "<METADATA>", "</METADATA>", from);
    if (!metadata) return {};
    std::vector<std::string> names;
    std::size_t at = 0;
    while (const auto name = next_between(*metadata, "NAME=\"", "\"", at)) names.emplace_back(*name);
    return names;
}

std::size_t for_each_filemaker_row(std::string_view document, const std::function<void(const FileMakerRow&)>& visit) {
    std::size_t rows = 0;
    std::size_t from = 0;
    // The start tag's attributes are part of the row and play no role.
    while (const auto row = next_between(document, "<ROW", "</ROW>", from, true)) {
        ++rows;
        FileMakerRow columns;
        std::size_t at = 0;
        while (const auto column = next_between(*row, "<COL>", "</COL>", at)) columns.push_back(values_of(*column));
        visit(columns);
    }
    return rows;
}

std::optional<std::size_t> filemaker_field_index(const std::vector<std::string>& names, std::string_view wanted) {
    const std::string suffix = "::" + to_lower(wanted);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if ((names[i].size() == 3 && equals_ignore_case(names[i], wanted)) || to_lower(names[i]).ends_with(suffix))
            return i;
    }
    return std::nullopt;
}

}  // namespace talvoran::formats
