#include "core/care_codes.h"

#include "core/text.h"

namespace talvoran {

std::string first_code_token(std::string_view text) {
    std::string spaced(text);
    for (const auto* separator : {",", "-", ";", "–"}) spaced = replace_all(spaced, separator, " ");
    const auto words = split_whitespace(spaced);
    return truncate_chars(to_upper(words.empty() ? trim_view(text) : words.front()), 10);
}

std::string three_char_code(std::string_view text) {
    text = trim_view(text);
    const std::string code = keep_ascii_alnum_max(text, 3);
    return contains(text, " ") || text.ends_with('.') || code.size() < 3 ? "001" : to_upper(code);
}

std::string insurance_kind_code(std::string_view text) {
    text = trim_view(text);
    if (contains(to_lower(text), "samopl") || text.starts_with('9')) return "9";
    if (contains(text, "EU") || contains(text, "EHIC")) return "4";
    if (!text.empty() && text.front() >= '2' && text.front() <= '4') return std::string(1, text.front());
    return "1";
}

}  // namespace talvoran
