/*
 * Cleans, trims, splits and converts UTF-8 text. Character-wise functions read through
 * `take_char`, which always moves forward, even over broken bytes, and those that rebuild text
 * write through `append_char`. `filter` drops characters, `map_chars` replaces them one for one,
 * and `leading` cuts a prefix; many of the public functions just give these a rule. Searching and
 * splitting work on bytes instead. Functions that return `std::string_view` point into the
 * caller's text, which must stay alive and unchanged while the views are used.
 */
#include "core/text.h"

#include <utf8proc.h>

#include <algorithm>

namespace talvoran {
namespace {

constexpr std::size_t unlimited = std::string_view::npos;

/// The length of the character that starts the text, or 0 when its bytes are not UTF-8.
std::size_t decode_char(std::string_view text, char32_t& character) {
    // Reads the first byte at once, so the text must not be empty.
    character = static_cast<unsigned char>(text.front());
    if (character < 0x80) return 1;
    utf8proc_int32_t decoded = 0;
    const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                         static_cast<utf8proc_ssize_t>(text.size()), &decoded);
    // The length 0 tells broken bytes from a replacement character that really stands in the text,
    // which `is_valid_utf8` needs.
    character = length > 0 ? static_cast<char32_t>(decoded) : replacement_character;
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

// The limit counts characters kept, not characters read: digits of "a1b2c3" with limit 2 give
// "12".
template <class Keeps>
std::string filter(std::string_view text, Keeps keeps, std::size_t limit = unlimited) {
    std::string result;
    result.reserve(std::min(text.size(), limit));
    while (!text.empty() && limit > 0) {
        const char32_t c = take_char(text);
        if (!keeps(c)) continue;
        append_char(result, c);
        --limit;
    }
    return result;
}

template <class Mapping>
std::string map_chars(std::string_view text, Mapping mapping) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) append_char(result, static_cast<char32_t>(mapping(take_char(text))));
    return result;
}

std::string leading(std::string_view text, std::string_view characters, std::size_t limit = unlimited) {
    // When every byte belongs to the set, the search gives `npos` and the limit or the text's end
    // decides.
    return std::string(text.substr(0, std::min(text.find_first_not_of(characters), limit)));
}

std::string_view without_trailing_space(std::string_view text) {
    while (!text.empty()) {
        // Continuation bytes have the form 10xxxxxx; the loop below steps back over them to the
        // byte that starts the last character.
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::string_view last = text.substr(start);
        // Bytes left after one character mean that the tail is not a single whole character.
        // Without this check a space followed by a stray continuation byte would be cut off
        // together with that byte.
        if (!is_white_space(take_char(last)) || !last.empty()) break;
        text = text.substr(0, start);
    }
    return text;
}

}  // namespace

char32_t take_char(std::string_view& text) {
    char32_t character = 0;
    // Broken input moves by one byte, so loops over the text always end and reading can resume at
    // the next valid character.
    text.remove_prefix(std::max<std::size_t>(decode_char(text, character), 1));
    return character;
}

void append_char(std::string& text, char32_t character) {
    if (character < 0x80) return text.push_back(static_cast<char>(character));
    // A code point takes at most four bytes in UTF-8.
    utf8proc_uint8_t bytes[4];
    const auto length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(character), bytes);
    text.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    // Each broken byte counts as one character, in line with `take_char`.
    for (; !text.empty(); ++count) take_char(text);
    return count;
}

bool is_valid_utf8(std::string_view bytes) {
    for (char32_t character = 0; !bytes.empty();) {
        const std::size_t length = decode_char(bytes, character);
        if (length == 0) return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::string bytes_to_text_lossy(std::string_view bytes) {
    // The mapping changes nothing; decoding and encoding again is what puts a replacement
    // character in place of each broken byte.
    return map_chars(bytes, [](char32_t c) { return c; });
}

std::string_view without_byte_order_marks(std::string_view text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    while (text.starts_with(mark)) text.remove_prefix(mark.size());
    return text;
}

bool is_white_space(char32_t c) {
    // Tab, line feed, vertical tab, form feed and carriage return are 0x09 to 0x0D. The next line
    // adds the wider Unicode spaces, among them the no-break space 0xA0.
    if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_all_digits(std::string_view text) {
    // The empty text is refused explicitly, since `all_of` would accept it.
    return !text.empty() && std::ranges::all_of(text, is_ascii_digit);
}

std::string_view trim_view(std::string_view text) {
    // `rest` runs one character ahead, and `text` follows only when that character was white
    // space, so the first other character is kept.
    for (auto rest = text; !rest.empty() && is_white_space(take_char(rest));) text = rest;
    return without_trailing_space(text);
}

std::string trim(std::string_view text) {
    return std::string(trim_view(text));
}

std::string trim_end(std::string_view text) {
    return std::string(without_trailing_space(text));
}

std::string trim_matches(std::string_view text, std::string_view characters) {
    // Matches single bytes, so `characters` should be ASCII; the bytes of a longer character would
    // each match on their own.
    const auto first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(characters) - first + 1));
}

bool is_blank(std::string_view text) {
    return trim_view(text).empty();
}

std::optional<std::string> trim_non_empty(std::string_view text) {
    // Text of nothing but white space counts as absent, the same as empty text.
    if (is_blank(text)) return std::nullopt;
    return trim(text);
}

std::string trim_or(std::string_view text, std::string_view fallback) {
    return is_blank(text) ? std::string(fallback) : trim(text);
}

std::string to_upper(std::string_view text) {
    // The one letter of the practice's languages whose capital is longer than itself.
    return map_chars(replace_all(text, "ß", "SS"), utf8proc_toupper);
}

std::string to_lower(std::string_view text) {
    return map_chars(text, utf8proc_tolower);
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
    // Lowers character by character, so "Č" equals "č", but "ß" does not equal "SS".
    return to_lower(a) == to_lower(b);
}

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    // Bytes of longer characters lie above the range A to Z and pass unchanged, so the length
    // stays the same, which `equals_ignoring_ascii_case` relies on.
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    // Empty pieces are kept: "a,,b" gives "a", "" and "b".
    for (std::size_t end = 0; (end = text.find(separator)) != std::string_view::npos; text.remove_prefix(end + 1)) {
        pieces.push_back(text.substr(0, end));
    }
    // What follows the last separator is always added, so even an empty text gives one empty
    // piece.
    pieces.push_back(text);
    return pieces;
}

std::vector<std::string_view> split_whitespace(std::string_view text) {
    std::vector<std::string_view> words;
    while (!(text = trim_view(text)).empty()) {
        std::string_view after_word = text;
        // Stops with `after_word` still before the white space: for "ab c" it is " c", and the
        // word's length is 4 - 2 = 2.
        for (auto rest = text; !rest.empty() && !is_white_space(take_char(rest));) after_word = rest;
        words.push_back(text.substr(0, text.size() - after_word.size()));
        text = after_word;
    }
    return words;
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string result;
    for (const auto& piece : pieces) {
        // Tells the first piece by its address, not by an empty result, so an empty first piece
        // still gets its separator.
        if (&piece != pieces.data()) result += separator;
        result += piece;
    }
    return result;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    // An empty `from` would match at 0 forever without shortening the text. Replacements are not
    // searched again: "aaa" with "aa" turned into "a" gives "aa".
    for (std::size_t at = 0; !from.empty() && (at = text.find(from)) != std::string_view::npos;) {
        result.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    return result.append(text);
}

std::string truncate_chars(std::string_view text, std::size_t limit) {
    // A text never has more characters than bytes, so one this short needs no counting.
    if (text.size() <= limit) return std::string(text);
    std::string_view rest = text;
    for (; !rest.empty() && limit > 0; --limit) take_char(rest);
    // Cuts the original bytes between characters: "čaj" with limit 2 gives "ča", three bytes.
    return std::string(text.substr(0, text.size() - rest.size()));
}

std::string keep_ascii_digits(std::string_view text) {
    return filter(text, is_ascii_digit);
}

std::string keep_ascii_digits_max(std::string_view text, std::size_t limit) {
    return filter(text, is_ascii_digit, limit);
}

std::string leading_digits(std::string_view text) {
    return leading(text, "0123456789");
}

std::string leading_digits_max(std::string_view text, std::size_t limit) {
    return leading(text, "0123456789", limit);
}

std::string leading_time_chars(std::string_view text) {
    return leading(text, "0123456789:");
}

std::string phone_digits_max(std::string_view text, std::size_t limit) {
    // A plus is kept wherever it stands and uses up the limit: "+420 777" with limit 5 gives
    // "+4207".
    const auto dialled = [](char32_t c) { return is_ascii_digit(c) || c == '+'; };
    return filter(text, dialled, limit);
}

std::string keep_ascii_alnum_max(std::string_view text, std::size_t limit) {
    return filter(text, is_ascii_alnum, limit);
}

std::string keep_number_chars(std::string_view text) {
    return filter(text, [](char32_t c) { return is_ascii_digit(c) || c == '-' || c == '.'; });
}

std::string keep_identifier_chars(std::string_view text) {
    return filter(text, [](char32_t c) { return is_ascii_alnum(c) || c == '_' || c == '-'; });
}

std::string remove_whitespace(std::string_view text) {
    return filter(text, [](char32_t c) { return !is_white_space(c); });
}

std::string remove_whitespace_and_slashes(std::string_view text) {
    return filter(text, [](char32_t c) { return !is_white_space(c) && c != '/'; });
}

std::string sanitize_file_name(std::string_view text) {
    static constexpr std::u32string_view forbidden = U"\"*/:<>?\\|";
    // Each forbidden character gets its own underscore, so "a/b:c" becomes "a_b_c" and the number
    // of characters stays the same.
    return map_chars(text, [](char32_t c) { return forbidden.find(c) == std::u32string_view::npos ? c : U'_'; });
}

std::string sanitize_token_underscore(std::string_view text) {
    // Works on characters, so "č" becomes one underscore although it has two bytes.
    return map_chars(text, [](char32_t c) { return is_ascii_alnum(c) || c == '-' ? c : U'_'; });
}

std::string sanitize_version_for_file_name(std::string_view text) {
    return map_chars(text, [](char32_t c) { return is_ascii_alnum(c) || c == '-' || c == '.' ? c : U'_'; });
}

std::string fold_czech_diacritics(std::string_view text) {
    // The two lists pair up by position and must stay equally long, or `plain[at]` would read the
    // wrong letter or past the end. Capitals are not listed, so "Č" passes unchanged.
    static constexpr std::u32string_view accented = U"áéěíóúůýčďňřšťž";
    static constexpr std::u32string_view plain = U"aeeiouuycdnrstz";
    return map_chars(text, [](char32_t c) {
        const auto at = accented.find(c);
        return at == std::u32string_view::npos ? c : plain[at];
    });
}

std::string reverse_chars(std::string_view text) {
    // Decodes first, because reversing the bytes would break every character longer than one byte.
    std::u32string characters;
    while (!text.empty()) characters += take_char(text);
    std::string result;
    std::for_each(characters.rbegin(), characters.rend(), [&](char32_t c) { append_char(result, c); });
    return result;
}

}  // namespace talvoran
