/*
 * Parses JSON text in one forward pass by recursive descent. A parser holds the text and a cursor,
 * and value, array and object call one another while the cursor moves past what they have read.
 * Each step peeks at the next character, takes what it knows and otherwise throws a fault carrying
 * an offset at the cursor. The entry point catches that fault and fails again with line and
 * column, and the optional variant turns the failure into an empty result.
 */
#include <algorithm>

#include "core/numbers.h"
#include "core/text.h"
#include "records/json.h"

namespace talvoran {
namespace {

// The root is at depth 0 and each container adds 1, so 127 nested lists or objects parse and the
// 128th is refused, which bounds the recursion.
constexpr int max_depth = 127;

void sort_keeping_last(Json::Object& members) {
    // Iterator pairs rather than ranges: clang 14 cannot take the ranges of libstdc++ 12 here.
    using Member = Json::Object::value_type;
    // Reversing puts the last written of equal keys first, the stable sort keeps it there, and
    // unique retains the first of each run: a=1, b=2, a=3 becomes a=3, b=2, a=1, then a=3, a=1,
    // b=2, then a=3, b=2.
    std::reverse(members.begin(), members.end());
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& b) { return a.first < b.first; });
    members.erase(std::unique(members.begin(), members.end(),
                              [](const Member& a, const Member& b) { return a.first == b.first; }),
                  members.end());
}

class Parser {
public:
    Parser(std::string_view text, MemberOrder order) : text_(text), order_(order) {}

    Json document() {
        Json root = value(0);
        skip_space();
        if (at_ < text_.size()) fault_at_next("trailing characters");
        return root;
    }

private:
    [[noreturn]] void fault(const std::string& message) const { throw JsonFault(message, at_); }
    // Counts the unread character as read, so the reported column is that character's own,
    // starting from 1.
    [[noreturn]] void fault_at_next(const std::string& message) const { throw JsonFault(message, at_ + 1); }

    // At the end of the text the search gives npos; the clamp keeps the cursor within the text, as
    // peek and substr need.
    void skip_space() { at_ = std::min(text_.find_first_not_of(" \t\n\r", at_), text_.size()); }

    char peek(std::string_view inside) const {
        if (at_ == text_.size()) fault(fmt::format("EOF while parsing {}", inside));
        return text_[at_];
    }

    char peek_token(std::string_view inside) {
        skip_space();
        return peek(inside);
    }

    bool take(std::string_view word) {
        if (!text_.substr(at_).starts_with(word)) return false;
        at_ += word.size();
        return true;
    }

    Json value(int depth) {
        Json result = bare_value(depth);
        // The reader reports a refused value at this offset, just past its last character.
        result.end_offset = at_;
        return result;
    }

    Json bare_value(int depth) {
        const char first = peek_token("a value");
        if ((first == '[' || first == '{') && depth == max_depth) fault_at_next("recursion limit exceeded");
        if (take("[")) return array(depth + 1);
        if (take("{")) return object(depth + 1);
        if (take("\"")) return string();
        if (take("true")) return true;
        if (take("false")) return false;
        if (take("null")) return nullptr;
        if (first == '-' || is_ascii_digit(first)) return number();
        fault_at_next("expected value");
    }

    /// Steps over the comma before the next item, or over the closing bracket.
    bool has_next_item(bool is_first, char closing, std::string_view inside) {
        if (peek_token(inside) == closing) {
            ++at_;
            return false;
        }
        if (is_first) return true;
        if (!take(",")) fault_at_next(fmt::format("expected `,` or `{}`", closing));
        // The first call accepts a closing bracket at once, so [] passes, but after a comma it is
        // refused, as in [1,].
        if (peek_token("a value") == closing) fault_at_next("trailing comma");
        return true;
    }

    Json array(int depth) {
        Json::Array elements;
        while (has_next_item(elements.empty(), ']', "a list")) elements.push_back(value(depth));
        return elements;
    }

    Json object(int depth) {
        Json::Object members;
        while (has_next_item(members.empty(), '}', "an object")) {
            if (!take("\"")) fault_at_next("key must be a string");
            std::string key = string();
            if (peek_token("an object") != ':') fault_at_next("expected `:`");
            ++at_;
            members.emplace_back(std::move(key), value(depth));
        }
        // Written order keeps repeated keys, which lets the record reader refuse them.
        if (order_ == MemberOrder::sorted) sort_keeping_last(members);
        return members;
    }

    std::string string() {
        // The unsigned parameter makes bytes from 0x80 up count as plain; the UTF-8 check below
        // covers the whole text.
        const auto is_plain = [](unsigned char c) { return c >= 0x20 && c != '"' && c != '\\'; };
        std::string result;
        while (true) {
            const std::size_t start = at_;
            while (is_plain(peek("a string"))) ++at_;
            result += text_.substr(start, at_ - start);
            if (take("\"")) break;
            if (!take("\\")) fault_at_next("control character found while parsing a string");
            append_char(result, escape());
        }
        if (!is_valid_utf8(result)) fault("invalid unicode code point");
        return result;
    }

    char32_t escape() {
        constexpr std::string_view letters = "\"\\/bfnrt";
        constexpr std::string_view meanings = "\"\\/\b\f\n\r\t";
        if (const auto known = letters.find(peek("a string")); known != std::string_view::npos) {
            ++at_;
            return static_cast<char32_t>(meanings[known]);
        }
        const char32_t unit = utf16_unit();
        if (unit < 0xD800 || unit > 0xDFFF) return unit;
        const char32_t low = unit < 0xDC00 && take("\\") ? utf16_unit() : 0;
        if (low < 0xDC00 || low > 0xDFFF) fault("lone surrogate in hex escape");
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }

    char32_t utf16_unit() {
        if (!take("u") || text_.size() - at_ < 4) fault_at_next("invalid escape");
        const char* digits = text_.data() + at_;
        unsigned unit = 0;
        if (std::from_chars(digits, digits + 4, unit, 16).ptr != digits + 4) fault_at_next("invalid escape");
        at_ += 4;
        return unit;
    }

    void digits() {
        if (!is_ascii_digit(peek("a value"))) fault_at_next("invalid number");
        while (at_ < text_.size() && is_ascii_digit(text_[at_])) ++at_;
    }

    Json number() {
        const std::size_t start = at_;
        take("-");
        // A leading zero stands alone: in 01 the 1 stays unread and is refused by whatever comes
        // next.
        if (!take("0")) digits();
        bool is_whole = true;
        if (take(".")) {
            digits();
            is_whole = false;
        }
        if (take("e") || take("E")) {
            if (!take("+")) take("-");
            digits();
            is_whole = false;
        }
        const std::string_view written = text_.substr(start, at_ - start);
        // The narrowest kind is tried first: 9223372036854775808 misses std::int64_t and becomes
        // std::uint64_t, while 18446744073709551616 fits neither and keeps its digits.
        if (const auto whole = parse_integer<std::int64_t>(written)) return *whole;
        if (const auto large = parse_integer<std::uint64_t>(written)) return *large;
        if (is_whole) return Json::HugeInteger{std::string(written)};
        if (const auto fraction = parse_double(written)) return *fraction;
        fault("number out of range");
    }

    std::string_view text_;
    MemberOrder order_;
    std::size_t at_ = 0;
};

}  // namespace

Json parse_json(std::string_view text, MemberOrder order) {
    try {
        return Parser(text, order).document();
    } catch (const JsonFault& fault) {
        fault.fail_in(text);
    }
}

std::optional<Json> try_parse_json(std::string_view text) {
    std::optional<Json> value;
    failure_of([&] { value = parse_json(text); });
    return value;
}

}  // namespace talvoran
