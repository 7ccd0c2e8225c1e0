/*
 * Turns one delimited line into trimmed fields and reads single fields as text, decimal or
 * integer. The splitter's vector is what the three readers take, together with an index; each
 * gives nothing for an index past the end, so short lines need no check beforehand. Text that
 * can't be read whole as a number also gives nothing, never a partial value. No state is kept
 * between calls.
 */
#include "features/codebooks/codebook_lines.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/text.h"

namespace talvoran::codebooks {

// A quote toggles the grouping, and a doubled one inside it stands for one quote: "a;""b";c split
// at ; gives a;"b and c. An unclosed quote takes in the rest of the line.
std::vector<std::string> split_codebook_line(std::string_view line, char32_t separator) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    while (!line.empty()) {
        const char32_t c = take_char(line);
        if (c == '"') {
            if (quoted && !line.empty() && line.front() == '"') {
                line.remove_prefix(1);
                field.push_back('"');
            } else {
                quoted = !quoted;
            }
        } else if (c == separator && !quoted) {
            fields.push_back(trim(field));
            field.clear();
        } else {
            append_char(field, c);
        }
    }
    fields.push_back(trim(field));
    return fields;
}

bool has_control_characters(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // char may be signed, and bytes from 0x80 up would then compare as negative.
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return true;
        // U+0080 to U+009F in UTF-8.
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return true;
    }
    return false;
}

std::string trim_to_chars(std::string_view text, std::size_t limit) {
    return truncate_chars(trim_view(text), limit);
}

std::optional<std::string> codebook_field_text(const std::vector<std::string>& fields, std::size_t index,
                                               std::size_t limit) {
    if (index >= fields.size()) return std::nullopt;
    std::string value = trim_to_chars(fields[index], limit);
    if (value.empty()) return std::nullopt;
    return value;
}

std::optional<double> codebook_field_decimal(const std::vector<std::string>& fields, std::size_t index) {
    if (index >= fields.size()) return std::nullopt;
    std::string text;
    for (const char c : trim_view(fields[index])) {
        if (c == ' ') continue;
        text.push_back(c == ',' ? '.' : c);
    }
    if (text.empty()) return std::nullopt;
    // from_chars takes no leading "+", and would read "1e" or "inf".
    std::string_view digits = text;
    if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
    // A second sign must stop here: from_chars accepts a minus, so "--5" would otherwise come out
    // as 5.
    if (digits.empty() || !(is_ascii_digit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    // Anything left over rejects the field, as in "1,2,3", where reading stops at the second
    // point.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
    return text.front() == '-' ? -value : value;
}

std::optional<std::int32_t> codebook_field_int(const std::vector<std::string>& fields, std::size_t index) {
    if (index >= fields.size()) return std::nullopt;
    const std::string text = remove_whitespace(fields[index]);
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (!is_all_digits(digits)) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
        // Checked after each digit, so the 64-bit value can't overflow; 2147483648 itself passes
        // for the sake of -2147483648.
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace talvoran::codebooks
