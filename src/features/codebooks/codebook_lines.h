#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The fields of one line of a delimited codebook file.
namespace talvoran::codebooks {

/// Quotes group anywhere in a field and are dropped; each field is trimmed. Never empty.
std::vector<std::string> split_codebook_line(std::string_view line, char32_t separator);

std::string trim_to_chars(std::string_view text, std::size_t limit);
/// Nothing when the line has no such field or it is blank.
std::optional<std::string> codebook_field_text(const std::vector<std::string>& fields, std::size_t index,
                                               std::size_t limit);
/// A comma or a point, and blanks inside: "1 234,50".
std::optional<double> codebook_field_decimal(const std::vector<std::string>& fields, std::size_t index);
std::optional<std::int32_t> codebook_field_int(const std::vector<std::string>& fields, std::size_t index);

/// Control characters other than the tab, C1 ones included: in a codebook they mean that the file is no text, or not
/// in the code page that it is read in.
bool has_control_characters(std::string_view text);

/// Calls `line` for each line; "\r\n" ends a line too, and no empty line follows a final line end.
template <class Visit>
void for_each_line(std::string_view text, Visit&& line) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view current = text.substr(0, end);
        if (!current.empty() && current.back() == '\r') current.remove_suffix(1);
        line(current);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

}  // namespace talvoran::codebooks
