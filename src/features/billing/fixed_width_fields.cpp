/*
 * Turns single values into fixed-width text: text is cut or padded on the right, numbers and
 * amounts are pushed to the right edge, and dates and diagnoses are normalised first and then laid
 * out by text_field. Nothing is kept between calls.
 */
#include "features/billing/fixed_width_fields.h"

#include <fmt/format.h>

#include <cmath>

#include "core/text.h"
#include "features/billing/billing_values.h"

namespace talvoran::billing {
namespace {

std::string right_aligned(std::string text, std::size_t width) {
    // Overflow drops the leading characters, so the record keeps its length: 12345678 in width 7
    // becomes "2345678".
    if (text.size() > width) return text.substr(text.size() - width);
    return std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string text_field(std::string_view text, std::size_t width) {
    std::string field = truncate_chars(trim_view(text), width);
    // The cut above keeps char_count at or below width; otherwise this unsigned subtraction would
    // wrap.
    field.append(width - char_count(field), ' ');
    return field;
}

std::string number_field(std::int64_t number, std::size_t width) {
    return number == 0 ? std::string(width, ' ') : right_aligned(std::to_string(number), width);
}

std::string amount_field(double amount, std::size_t width, int decimals) {
    if (std::fabs(amount) < 0.00001) return std::string(width, ' ');
    return right_aligned(fmt::format("{:.{}f}", amount, decimals), width);
}

std::string date_field(std::string_view text) {
    if (const auto date = parse_date_text(text)) {
        const auto parts = split(*date, '-');
        if (parts.size() == 3) return text_field(fmt::format("{}{}{}", parts[2], parts[1], parts[0]), 8);
    }
    // With fewer than eight digits the rest is blanks.
    return text_field(keep_ascii_digits_max(text, 8), 8);
}

std::string diagnosis_field(std::string_view text) {
    // Points go before the cut, so "J06.9" becomes "J069 ".
    return text_field(truncate_chars(replace_all(trim_view(text), ".", ""), 5), 5);
}

double rounded_amount(std::string_view text) {
    // Exactly, so that a stored half cent rounds away from zero whatever its binary form.
    return parse_decimal_amount(text).rounded(2).to_double();
}

}  // namespace talvoran::billing
