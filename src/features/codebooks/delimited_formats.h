#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "db/params.h"

// The layouts of the insurers' delimited codebook files: which lines are records and where each column comes from.
namespace talvoran::codebooks {

enum class ColumnRule {
    key,
    text,
    /// A text that falls back on the key, for the required names.
    name,
    decimal,
    integer,
    /// The key, "-" and the line number: limits of one procedure on several lines.
    key_and_line,
    /// The non-empty fields from `field` to `last_field`, joined by ",".
    joined,
};

struct ColumnSource {
    std::string_view column;
    ColumnRule rule;
    std::size_t field = 0;
    std::size_t limit = 0;
    /// Where the long layout keeps the field, when the format has one.
    std::size_t long_field = 0;
    /// Read when `field` gives nothing; 0 for none.
    std::size_t second_field = 0;
    std::size_t last_field = 0;
    /// What a decimal or integer without a value stores; NULL when unset.
    bool has_default = false;
    double default_value = 0;
};

enum class KeyShape { plain, zero_padded, upper_case, integer };

struct DelimitedFormat {
    std::string_view code;
    std::string_view table;
    std::size_t batch_size;
    KeyShape key_shape;
    std::size_t key_field;
    std::size_t key_limit;
    /// A key field holding this word, in any letter case, is the header line.
    std::string_view header_word;
    std::size_t min_fields = 0;
    /// From this many fields a line is read in the long layout; 0 for formats with one layout.
    std::size_t long_layout_from = 0;
    std::size_t long_key_field = 0;
    std::vector<ColumnSource> columns;
};

const DelimitedFormat* delimited_format(std::string_view code);

/// The bound values of one line, or nothing when the line is no record. `line_number` counts from 1, blank lines
/// included.
bool read_codebook_record(const DelimitedFormat& format, std::string_view line, std::size_t line_number,
                          char32_t separator, Params& values);

/// "REPLACE INTO table (a, b, …) VALUES (?, …), …" for `rows` records.
std::string replace_statement(const DelimitedFormat& format, std::size_t rows);

}  // namespace talvoran::codebooks
