#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The legacy codebook exports as rows of columns of values. Unlike the catalogues' cells, a column keeps every value
// of a repeating field, and tags match only as written.
namespace talvoran::formats {

/// One row: its columns, each with its values (a repeating field has several).
using FileMakerRow = std::vector<std::vector<std::string>>;

/// Each name that `NAME="` begins in METADATA, in order; empty without METADATA.
std::vector<std::string> filemaker_field_names(std::string_view document);
/// Each ROW with its closing tag, in order; only `<COL>` and `<DATA>` begin a column and a value. Values are
/// unescaped. Gives the number of rows.
std::size_t for_each_filemaker_row(std::string_view document, const std::function<void(const FileMakerRow&)>& visit);

/// A field by its three-letter name, also as "table::name" from a related table.
std::optional<std::size_t> filemaker_field_index(const std::vector<std::string>& names, std::string_view wanted);

}  // namespace talvoran::formats
