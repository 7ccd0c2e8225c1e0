#include "formats/filemaker_rows.h"

#include "core/text.h"
#include "core/xml_text.h"
#include "formats/filemaker_export.h"

namespace talvoran::formats {
namespace {

/// Every DATA of a column: a repeating field has one per repetition. Only the five named entities are decoded.
std::vector<std::string> values_of(std::string_view column) {
    std::vector<std::string> values;
    std::size_t from = 0;
    while (const auto data = filemaker::next_element(column, "DATA", from))
        values.push_back(xml_unescape(data->content));
    return values;
}

}  // namespace

std::vector<std::string> filemaker_field_names(std::string_view document) {
    const auto metadata = filemaker::first_element(document, "METADATA");
    if (!metadata) return {};
    std::vector<std::string> names;
    std::size_t from = 0;
    while (const auto field = filemaker::next_element(metadata->content, "FIELD", from))
        names.emplace_back(filemaker::attribute(field->start_tag, "NAME").value_or(""));
    return names;
}

std::size_t for_each_filemaker_row(std::string_view document, const std::function<void(const FileMakerRow&)>& visit) {
    std::size_t rows = 0;
    std::size_t from = 0;
    while (const auto row = filemaker::next_element(document, "ROW", from)) {
        ++rows;
        FileMakerRow columns;
        std::size_t at = 0;
        while (const auto column = filemaker::next_element(row->content, "COL", at))
            columns.push_back(values_of(column->content));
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
