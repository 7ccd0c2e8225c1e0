#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Texts are UTF-8. Lengths count characters, and white space and letter case are Unicode's.
namespace talvoran {

inline constexpr char32_t replacement_character = 0xFFFD;

/// Removes the first character of a non-empty text and gives it; an invalid byte reads as U+FFFD.
char32_t take_char(std::string_view& text);
void append_char(std::string& text, char32_t character);
std::size_t char_count(std::string_view text);
bool is_valid_utf8(std::string_view bytes);
std::string bytes_to_text_lossy(std::string_view bytes);
std::string_view without_byte_order_marks(std::string_view text);

bool is_white_space(char32_t c);
constexpr bool is_ascii_digit(char32_t c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_ascii_alnum(char32_t c) {
    return is_ascii_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
/// At least one ASCII digit and nothing else.
bool is_all_digits(std::string_view text);

/// A view into the argument; `trim` gives a text of its own.
std::string_view trim_view(std::string_view text);
std::string trim(std::string_view text);
std::string trim_end(std::string_view text);
/// Removes the given ASCII characters from both ends.
std::string trim_matches(std::string_view text, std::string_view characters);
bool is_blank(std::string_view text);
std::optional<std::string> trim_non_empty(std::string_view text);
/// The trimmed text, or the fallback when nothing is left of it.
std::string trim_or(std::string_view text, std::string_view fallback);

std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
bool equals_ignore_case(std::string_view a, std::string_view b);
/// Folds A to Z only, so that every byte keeps its place.
std::string ascii_lower(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);
bool contains(std::string_view text, std::string_view part);

/// Views into the argument, empty pieces included.
std::vector<std::string_view> split(std::string_view text, char separator);
std::vector<std::string_view> split_whitespace(std::string_view text);
std::string join(const std::vector<std::string>& pieces, std::string_view separator);
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

std::string truncate_chars(std::string_view text, std::size_t limit);
std::string keep_ascii_digits(std::string_view text);
std::string keep_ascii_digits_max(std::string_view text, std::size_t limit);
std::string leading_digits(std::string_view text);
std::string leading_digits_max(std::string_view text, std::size_t limit);
std::string leading_time_chars(std::string_view text);
std::string phone_digits_max(std::string_view text, std::size_t limit);
std::string keep_ascii_alnum_max(std::string_view text, std::size_t limit);
std::string keep_number_chars(std::string_view text);
std::string keep_identifier_chars(std::string_view text);
std::string remove_whitespace(std::string_view text);
std::string remove_whitespace_and_slashes(std::string_view text);

std::string sanitize_file_name(std::string_view text);
std::string sanitize_token_underscore(std::string_view text);
std::string sanitize_version_for_file_name(std::string_view text);
/// Folds lower-case letters only.
std::string fold_czech_diacritics(std::string_view text);
std::string reverse_chars(std::string_view text);

}  // namespace talvoran
