#include "formats/filemaker_rows.h"

#include "core/text.h"
#include "core/xml_text.h"

namespace talvoran::formats {
namespace {

constexpr std::size_t npos = std::string_view::npos;

std::vector<std::string> values_between(std::string_view text, std::string_view open, std::string_view close) {
    std::vector<std::string> values;
    for (std::size_t at = 0; (at = text.find(open, at)) != npos;) {
        const auto end = text.find(close, at + open.size());
        if (end == npos) break;
        values.push_back(xml_unescape(text.substr(at + open.size(), end - at - open.size())));
        at = end + close.size();
    }
    return values;
}

FileMakerRow columns_of(std::string_view row) {
    FileMakerRow columns;
    for (std::size_t at = 0; (at = row.find("<COL", at)) != npos;) {
        const auto tag_end = row.find('>', at);
        if (tag_end == npos) break;
        const std::string_view tag = row.substr(at, tag_end - at);
        // "<COLOR" or the like is no column.
        if (tag.size() > 4 && tag[4] != '/' && tag[4] != ' ') {
            at = tag_end;
            continue;
        }
        if (tag.ends_with('/')) {
            columns.emplace_back();
            at = tag_end + 1;
            continue;
        }
        const auto end = row.find("</COL>", tag_end);
        if (end == npos) break;
        columns.push_back(values_between(row.substr(tag_end + 1, end - tag_end - 1), "<DATA>", "</DATA>"));
        at = end + 6;
    }
    return columns;
}

}  // namespace

std::vector<std::string> filemaker_field_names(std::string_view document) {
    const auto start = document.find("<METADATA>");
    if (start == npos) return {};
    const auto end = document.find("</METADATA>", start);
    if (end == npos) return {};
    const std::string_view metadata = document.substr(start, end - start);
    std::vector<std::string> names;
    for (std::size_t at = 0; (at = metadata.find("NAME=\"", at)) != npos;) {
        const auto close = metadata.find('"', at + 6);
        if (close == npos) break;
        names.emplace_back(metadata.substr(at + 6, close - at - 6));
        at = close + 1;
    }
    return names;
}

std::size_t for_each_filemaker_row(std::string_view document, const std::function<void(const FileMakerRow&)>& visit) {
    std::size_t rows = 0;
    for (std::size_t at = 0; (at = document.find("<ROW", at)) != npos;) {
        const auto end = document.find("</ROW>", at);
        if (end == npos) break;
        ++rows;
        visit(columns_of(document.substr(at, end - at)));
        at = end + 6;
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
