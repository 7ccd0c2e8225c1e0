/*
 * Turns field texts into the form the columns take, with an empty optional or the caller's
 * fallback for what can't be read. Numbers stay strings of decimal digits throughout: they are
 * cleaned, parsed, held against a limit, rounded and written out without floating point. Dates
 * pass through one splitter and one parser, which the date, date-time and explanation functions
 * share. The free functions keep no state. The two classes at the end remember earlier calls, so
 * their results depend on the order in which rows arrive.
 */
#include "features/legacy_import/values.h"

#include <utf8proc.h>

#include <array>
#include <charconv>

#include "core/text.h"

namespace talvoran::legacy_import {
namespace {

// Covers only the range below U+0020; DEL and the controls from U+0080 up are kept.
bool is_dropped_control(char32_t c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

std::string without_controls(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    while (!text.empty()) {
        const char32_t c = take_char(text);
        if (!is_dropped_control(c)) append_char(kept, c);
    }
    return kept;
}

/// Cuts at `limit` UTF-16 units without splitting a character.
std::string cut_utf16(std::string_view text, std::size_t limit) {
    std::string cut;
    std::size_t units = 0;
    while (!text.empty()) {
        const char32_t c = take_char(text);
        // A character from U+10000 up takes two UTF-16 units. With a limit of 3, two letters and
        // one such character count 1, 2, 4, so the cut falls after the letters.
        units += c >= 0x10000 ? 2 : 1;
        if (units > limit) break;
        append_char(cut, c);
    }
    return cut;
}

// Works on bytes, which is sound in UTF-8: CR and LF never occur inside a longer character.
std::string single_line_ends(std::string_view text) {
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            joined += '\n';
            // Steps over the LF of a CR LF pair, so the pair gives one line end; a CR on its own
            // gives one as well.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            joined += text[i];
        }
    }
    return joined;
}

// Expects trimmed text: " ?" would not be recognised.
bool is_invalid_mark(std::string_view text) {
    return text.empty() || text == "?";
}

/// A decimal as its digits and the number of them after the point.
struct DecimalText {
    bool negative = false;
    std::string digits;
    // The value is `digits` divided by ten to the power of `scale`: "12.50" is "1250" with scale
    // 2, so trailing zeros survive.
    int scale = 0;
};

std::optional<int> small_integer(std::string_view text) {
    int value = 0;
    // `std::from_chars` takes a minus but no plus, so the plus has to go first.
    if (text.starts_with('+')) text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be reached as well: "12x" would otherwise pass as 12. A number too large for
    // `int` is reported through `error`.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

/// Signs before or after, parentheses for a negative number, a point and an exponent, as the older program read
/// numbers.
std::optional<DecimalText> parse_decimal(std::string_view text) {
    DecimalText number;
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        number.negative = true;
        text = text.substr(1, text.size() - 2);
    }
    if (text.starts_with('-') || text.starts_with('+')) {
        // Flips the sign instead of setting it, so "(-5)" comes out as 5. Only one sign is
        // removed; in "-5-" the second one meets the digit loop and makes the text unreadable.
        if (text.front() == '-') number.negative = !number.negative;
        text.remove_prefix(1);
    } else if (text.ends_with('-') || text.ends_with('+')) {
        if (text.back() == '-') number.negative = !number.negative;
        text.remove_suffix(1);
    }
    int exponent = 0;
    if (const auto e = text.find_first_of("eE"); e != std::string_view::npos) {
        const auto parsed = small_integer(text.substr(e + 1));
        // The bound also limits how many zeros are appended below.
        if (!parsed || *parsed > 100 || *parsed < -100) return std::nullopt;
        exponent = *parsed;
        text = text.substr(0, e);
    }
    bool point = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (is_ascii_digit(static_cast<unsigned char>(c))) {
            number.digits += c;
            if (point) ++number.scale;
        } else {
            // A second point ends here too, since the first branch takes only one.
            return std::nullopt;
        }
    }
    if (number.digits.empty()) return std::nullopt;
    // "1.5e3" has digits "15" and scale 1; taking off 3 gives -2, so two zeros are appended and
    // the result is "1500" with scale 0.
    number.scale -= exponent;
    if (number.scale < 0) {
        number.digits.append(static_cast<std::size_t>(-number.scale), '0');
        number.scale = 0;
    }
    return number;
}

void increment(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Reached only when every digit was a nine: "999" has become "000" and turns into "1000". The
    // new digit goes in front, so the scale still holds.
    digits.insert(digits.begin(), '1');
}

/// Halves go to the even neighbour.
void round_to(DecimalText& number, int decimals) {
    // Shorter fractions are not padded: "2.5" stays "2.5" at four places.
    if (number.scale <= decimals) return;
    const std::size_t kept = number.digits.size() - static_cast<std::size_t>(number.scale - decimals);
    const std::string dropped = number.digits.substr(kept);
    number.digits.resize(kept);
    number.scale = decimals;
    const bool above_half =
        dropped[0] > '5' || (dropped[0] == '5' && dropped.find_first_not_of('0', 1) != std::string::npos);
    // Exactly half means a 5 with nothing but zeros after it. To whole numbers, 2.5 gives 2, 3.5
    // gives 4 and 2.51 gives 3.
    const bool half = dropped[0] == '5' && !above_half;
    const bool last_odd = !number.digits.empty() && (number.digits.back() - '0') % 2 == 1;
    if (above_half || (half && last_odd)) {
        // ".7" rounded to a whole number has no digits left, and `increment` needs a zero to turn
        // into 1. ".5" counts as even and stays 0.
        if (number.digits.empty()) number.digits = "0";
        increment(number.digits);
    }
    if (number.digits.empty()) number.digits = "0";
}

std::string format(DecimalText number) {
    std::string& digits = number.digits;
    while (digits.size() < static_cast<std::size_t>(number.scale) + 1) digits.insert(digits.begin(), '0');
    // The padding above guarantees at least one digit before the point: "5" with scale 2 is now
    // "005" and prints as "0.05".
    const std::size_t whole = digits.size() - static_cast<std::size_t>(number.scale);
    // Skips leading zeros but never the last digit before the point, even when all digits are
    // zeros.
    const std::size_t first = std::min(digits.find_first_not_of('0'), whole - 1);
    std::string text = digits.substr(first, whole - first);
    if (number.scale > 0) text += "." + digits.substr(whole);
    // Keeps a minus off zero, for example when -0.00001 has been rounded away or the field says
    // "-0".
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    return number.negative && !zero ? "-" + text : text;
}

/// The whole part and the fraction compared as digits, so that no binary rounding decides.
bool exceeds(const DecimalText& number, const DecimalText& limit) {
    // Signs are not looked at, so -5 and 5 compare alike; the limits are limits on size.
    const auto whole_of = [](const DecimalText& n) {
        std::string whole = n.digits.substr(0, n.digits.size() - static_cast<std::size_t>(n.scale));
        // Zeros in front would spoil the comparison by length below. For a whole part of zeros
        // only, `npos` is brought down to the size and everything is erased.
        whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
        return whole;
    };
    const std::string a = whole_of(number);
    const std::string b = whole_of(limit);
    // Without leading zeros the longer number is the larger, and numbers of equal length sort as
    // text just as they do by value.
    if (a.size() != b.size()) return a.size() > b.size();
    if (a != b) return a > b;
    std::string fa = number.digits.substr(number.digits.size() - static_cast<std::size_t>(number.scale));
    std::string fb = limit.digits.substr(limit.digits.size() - static_cast<std::size_t>(limit.scale));
    const std::size_t width = std::max(fa.size(), fb.size());
    // Fractions must be equally long to compare as text: .5 against .25 becomes "50" against "25".
    fa.resize(width, '0');
    fb.resize(width, '0');
    return fa > fb;
}

// "1 234,50" becomes "1234.50". With a point between the thousands, "1.234,50" ends up with two
// points, which `parse_decimal` refuses.
std::string cleaned_number(std::string_view text) {
    std::string cleaned = remove_whitespace(trim(text));
    for (char& c : cleaned) {
        if (c == ',') c = '.';
    }
    return cleaned;
}

std::optional<int> whole_number(std::string_view text) {
    // Nine digits always fit in an `int`. Signs are refused here, although `small_integer` would
    // take them.
    if (!is_all_digits(text) || text.size() > 9) return std::nullopt;
    return small_integer(text);
}

bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, as it indexes the table directly.
int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

std::string two_digits(int value) {
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

}  // namespace

Value text_value(std::string_view text, std::size_t limit) {
    std::string value = trim(text);
    if (is_invalid_mark(value)) return std::nullopt;
    value = trim(without_controls(value));
    // Checked again because removing control characters can lay bare an empty text or a "?".
    if (is_invalid_mark(value)) return std::nullopt;
    // Cut before line ends are joined, so a CR LF pair uses two units of the limit.
    if (limit > 0) value = cut_utf16(value, limit);
    return single_line_ends(value);
}

std::string text_or(std::string_view text, std::string_view fallback, std::size_t limit) {
    return text_value(text, limit).value_or(std::string(fallback));
}

Value number_value(std::string_view text, Value fallback, std::string_view max_abs, int max_decimals) {
    std::string cleaned = cleaned_number(text);
    if (cleaned.starts_with('.')) cleaned.insert(0, "0");
    if (cleaned.starts_with("-.")) cleaned.insert(1, "0");
    auto number = parse_decimal(cleaned);
    if (!number) return fallback;
    const auto limit = parse_decimal(max_abs);
    // A limit of zero, or one that can't be parsed, switches the check off. It is made before
    // rounding: with the default limit 999999999.991 is refused, though it would round to
    // 999999999.99 at two places.
    if (limit && limit->digits.find_first_not_of('0') != std::string::npos && exceeds(*number, *limit)) return fallback;
    round_to(*number, max_decimals);
    return format(*number);
}

Value integer_value(std::string_view text, Value fallback) {
    auto number = parse_decimal(cleaned_number(text));
    // The limit, taken without regard to sign, keeps results within a signed 32-bit integer. It
    // too comes before rounding, so "2000000000.4" gives the fallback.
    if (!number || exceeds(*number, DecimalText{.digits = "2000000000"})) return fallback;
    round_to(*number, 0);
    return format(*number);
}

bool flag_value(std::string_view text, bool fallback) {
    const std::string word = to_lower(trim(text));
    for (const std::string_view yes : {"ano", "a", "1", "true", "x", "u"}) {
        if (word == yes) return true;
    }
    for (const std::string_view no : {"ne", "n", "0", "false"}) {
        if (word == no) return false;
    }
    return fallback;
}

namespace {

/// The first three numbers of a date as written, in their order; nothing when the text has no three.
std::optional<std::array<int, 3>> date_numbers(std::string_view trimmed) {
    std::vector<std::string_view> pieces;
    std::string_view rest = trimmed;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("./- ");
        // Separators side by side leave an empty piece, which is skipped: "1. 2. 2020" still gives
        // 1, 2 and 2020.
        if (end != 0) pieces.push_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    // Further pieces are allowed and ignored, which lets `parse_date` read the date of "1.2.2020
    // 10:30".
    if (pieces.size() < 3) return std::nullopt;
    std::array<int, 3> numbers{};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto number = whole_number(pieces[i]);
        if (!number) return std::nullopt;
        numbers[i] = *number;
    }
    return numbers;
}

}  // namespace

std::optional<std::string> parse_date(std::string_view text) {
    const std::string trimmed = trim(text);
    if (is_invalid_mark(trimmed)) return std::nullopt;
    const auto numbers = date_numbers(trimmed);
    if (!numbers) return std::nullopt;
    int year = 0;
    int month = 0;
    int day = 0;
    // The position of the number above 1900 decides the order. "1.2.85" has none, so it is refused
    // instead of having its century guessed.
    if ((*numbers)[0] > 1900) {
        year = (*numbers)[0], month = (*numbers)[1], day = (*numbers)[2];
    } else if ((*numbers)[2] > 1900) {
        day = (*numbers)[0], month = (*numbers)[1], year = (*numbers)[2];
    } else {
        return std::nullopt;
    }
    // The month is checked before `days_in_month` is called, and the order of the conditions must
    // stay so.
    if (year > 2100 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;
    return std::to_string(year) + "-" + two_digits(month) + "-" + two_digits(day);
}

std::optional<std::string_view> why_not_a_date(std::string_view text) {
    const std::string trimmed = trim(text);
    if (is_invalid_mark(trimmed) || parse_date(trimmed)) return std::nullopt;
    const auto numbers = date_numbers(trimmed);
    // Only texts that `parse_date` refused get this far. "1.2.85" is answered here, "31.4.2020" by
    // the next condition, and words or too few numbers by the last line.
    if (numbers && (*numbers)[0] <= 1900 && (*numbers)[2] < 100)
        return "rok zapsaný dvěma číslicemi, u něhož nelze poznat století";
    if (numbers && ((*numbers)[0] > 1900 || ((*numbers)[2] > 1900 && (*numbers)[2] <= 2100)))
        return "den, který v kalendáři není";
    return "text, který nelze přečíst jako datum";
}

bool holds_value(std::string_view text) {
    return !is_invalid_mark(trim(text));
}

Value date_value(std::string_view text, Value fallback) {
    if (auto date = parse_date(text)) return date;
    return fallback;
}

Value time_value(std::string_view text) {
    const std::string trimmed = trim(text);
    if (is_invalid_mark(trimmed)) return std::nullopt;
    std::vector<std::string_view> pieces;
    std::string_view rest = trimmed;
    for (std::size_t colon = rest.find(':');; colon = rest.find(':')) {
        pieces.push_back(rest.substr(0, colon));
        // Leaves only after the last piece has been stored, so the loop needs no condition of its
        // own.
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    if (pieces.size() < 2) return std::nullopt;
    const auto hours = whole_number(trim_view(pieces[0]));
    const auto minutes = whole_number(trim_view(pieces[1]));
    // Seconds that can't be read count as 0, but readable ones above 59 make the whole time
    // invalid. "8:5" gives "08:05:00".
    const int seconds = pieces.size() > 2 ? whole_number(trim_view(pieces[2])).value_or(0) : 0;
    if (!hours || !minutes || *hours > 23 || *minutes > 59 || seconds > 59) return std::nullopt;
    return two_digits(*hours) + ":" + two_digits(*minutes) + ":" + two_digits(seconds);
}

Value date_time_value(std::string_view text) {
    const std::string trimmed = trim(text);
    if (is_invalid_mark(trimmed)) return std::nullopt;
    const auto date = parse_date(trimmed);
    if (!date) return std::nullopt;
    const std::size_t blank = trimmed.find(' ');
    Value time;
    // Needs something on both sides of the blank; a date alone leaves `time` empty and gets
    // midnight. "1.2.2020 8:05" gives "2020-02-01 08:05:00".
    if (blank != std::string::npos && blank > 0 && blank + 1 < trimmed.size())
        time = time_value(trimmed.substr(blank + 1));
    return *date + " " + time.value_or("00:00:00");
}

// Each call claims an identifier, so asking twice for the same row gives two different ones. Call
// it once per row, in a steady order if the suffixes are to be repeatable.
Value LegacyIds::unique(std::string_view table, std::string_view text) {
    std::string id = trim(without_controls(text));
    if (is_invalid_mark(id)) return std::nullopt;
    // The cut can leave a blank at the end, so the end is trimmed once more.
    id = trim_end(cut_utf16(id, 64));
    auto& seen = seen_[std::string(table)];
    std::string chosen = id;
    // Tries suffixes until one is free, because the export may itself hold "A1#2". After "A1", the
    // text "a1" becomes "a1#2", since the comparison ignores case but the spelling is kept.
    for (int suffix = 2; seen.contains(fold_case(chosen)); ++suffix) {
        const std::string tail = "#" + std::to_string(suffix);
        // Shortens the identifier to make room for the suffix: one of 64 units keeps 62 before
        // "#2".
        chosen = trim_end(cut_utf16(id, 64 - tail.size())) + tail;
    }
    seen.insert(fold_case(chosen));
    return chosen;
}

void DiagnosisHarvest::add(std::string_view code, std::string_view name) {
    std::string key;
    for (std::string_view rest = trim_view(code); !rest.empty();)
        append_char(key, static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(take_char(rest)))));
    // Codes that are empty, invalid or longer than ten characters are passed over without a
    // report.
    if (key.empty() || key == "?" || char_count(key) > 10) return;
    const std::string given = trim(name);
    if (const auto found = positions_.find(key); found != positions_.end()) {
        // A later name replaces an earlier one or the made-up one, while an empty name changes
        // nothing. The entry keeps its place.
        if (!given.empty()) entries_[found->second].second = given;
        return;
    }
    // Stores an index, which stays valid as the vector grows. It must be taken before the entry is
    // appended, or it would point one past it.
    positions_.emplace(key, entries_.size());
    entries_.emplace_back(key, given.empty() ? "Diagnóza " + key : given);
}

// Maps one character to one character, so accents stay and "ß" is not matched with "ss".
std::string fold_case(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    while (!text.empty())
        append_char(folded, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(take_char(text)))));
    return folded;
}

}  // namespace talvoran::legacy_import
