/*
 * Walks XML text by searching for tags, without building a tree. A caller keeps a position that
 * next_element moves behind each element it returns; cells_of uses it to go through a row's
 * columns and looks inside each for its data. The results are views into the caller's text, which
 * must outlive them, and entities in them stay undecoded.
 */
#include "formats/filemaker_export.h"

#include "core/xml_text.h"

namespace talvoran::filemaker {
namespace {

bool ends_name(char c) {
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// A start tag of this name at or after `from`; `<ROWS` is not `<ROW`.
std::size_t find_start_tag(std::string_view xml, std::string_view name, std::size_t from) {
    const std::string opening = "<" + std::string(name);
    for (std::size_t at = find_ignoring_case(xml, opening, from); at != std::string_view::npos;
         at = find_ignoring_case(xml, opening, at + 1)) {
        // The character after the name decides, so a longer name sharing the prefix is passed over
        // and the search goes on one character later.
        const std::size_t after = at + opening.size();
        if (after < xml.size() && ends_name(xml[after])) return at;
    }
    return std::string_view::npos;
}

}  // namespace

// When nothing is returned, `from` keeps its old value. The content ends at the first closing tag
// of the name, so an element nested in one of its own name would cut it short.
std::optional<Element> next_element(std::string_view xml, std::string_view name, std::size_t& from) {
    const std::size_t start = find_start_tag(xml, name, from);
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t tag_end = xml.find('>', start);
    if (tag_end == std::string_view::npos) return std::nullopt;
    const std::string_view start_tag = xml.substr(start, tag_end + 1 - start);
    if (start_tag.ends_with("/>")) {
        from = tag_end + 1;
        return Element{start_tag, {}};
    }
    const std::string closing = "</" + std::string(name) + ">";
    const std::size_t end = find_ignoring_case(xml, closing, tag_end + 1);
    if (end == std::string_view::npos) return std::nullopt;
    from = end + closing.size();
    return Element{start_tag, xml.substr(tag_end + 1, end - tag_end - 1)};
}

std::optional<Element> first_element(std::string_view xml, std::string_view name) {
    std::size_t from = 0;
    return next_element(xml, name, from);
}

std::optional<std::string_view> attribute(std::string_view start_tag, std::string_view name) {
    const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const auto skip_blanks = [&](std::size_t at) {
        while (at < start_tag.size() && is_blank(start_tag[at])) ++at;
        return at;
    };
    // A match that fails a check below does not end the search; a later one may still be the
    // attribute.
    for (std::size_t at = find_ignoring_case(start_tag, name); at != std::string_view::npos;
         at = find_ignoring_case(start_tag, name, at + 1)) {
        // "TYPENAME" is no "NAME".
        if (at == 0 || !(is_blank(start_tag[at - 1]) || start_tag[at - 1] == '<')) continue;
        const std::size_t equals = skip_blanks(at + name.size());
        if (equals >= start_tag.size() || start_tag[equals] != '=') continue;
        const std::size_t quote_at = skip_blanks(equals + 1);
        if (quote_at >= start_tag.size() || (start_tag[quote_at] != '"' && start_tag[quote_at] != '\'')) continue;
        // The value ends at the same kind of quote that opened it, so "it's" in double quotes is
        // read whole.
        const std::size_t close = start_tag.find(start_tag[quote_at], quote_at + 1);
        if (close == std::string_view::npos) continue;
        return start_tag.substr(quote_at + 1, close - quote_at - 1);
    }
    return std::nullopt;
}

std::vector<std::string_view> cells_of(std::string_view row) {
    std::vector<std::string_view> cells;
    std::size_t from = 0;
    while (const auto column = next_element(row, "COL", from)) {
        const auto data = first_element(column->content, "DATA");
        // A column without data still adds an empty cell, so later cells keep their positions.
        cells.push_back(data ? data->content : std::string_view());
    }
    return cells;
}

}  // namespace talvoran::filemaker
