/*
 * Cuts JSON text into pieces by scanning its bytes, without building a tree of values. The scans
 * step over strings first, so that brackets and commas inside them do not count, and track nesting
 * with a depth counter. `json_array_runs` returns views into the caller's text, which must outlive
 * them, while `json_members_apart` copies members into new strings. Text whose structure does not
 * fit gives an empty result instead of an exception.
 */
#include "core/json_slices.h"

#include <algorithm>

namespace talvoran {

namespace {

constexpr std::string_view white_space = " \t\r\n";

/// Steps over a byte inside a JSON string, its escape included: true while `at` was inside one, which then ends at
/// its closing quote.
bool inside_string(std::string_view text, std::size_t& at, bool& in_string) {
    if (!in_string) return false;
    if (text[at] == '\\')
        ++at;
    else if (text[at] == '"')
        in_string = false;
    return true;
}

/// The length of the string that the text begins with, its quotes included; 0 where it does not end.
std::size_t string_length(std::string_view text) {
    // Starts after the opening quote, which the caller has already checked.
    for (std::size_t at = 1; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            return at + 1;
    }
    return 0;
}

/// The length of the value that the text begins with; 0 where there is none.
std::size_t value_length(std::string_view text) {
    if (text.empty()) return 0;
    if (text.front() == '"') return string_length(text);
    if (text.front() == '[' || text.front() == '{') return json_bracketed_length(text);
    // A number, true, false or null ends where the object goes on or ends.
    const auto end = text.find_first_of(
        ",}"
        " \t\r\n");
    // A bare value that runs to the end of the text counts as missing, because an object must
    // still close after it. A delimiter in first place also gives 0, which refuses {"a":,}.
    return end == std::string_view::npos ? 0 : end;
}

}  // namespace

std::vector<std::string_view> json_array_runs(std::string_view array, std::size_t bytes) {
    // White space before the bracket is not skipped, though it is allowed after the closing one.
    if (array.size() < 2 || array.front() != '[') return {};
    std::vector<std::string_view> runs;
    std::size_t run_start = 1;
    int depth = 0;
    bool in_string = false;
    for (std::size_t at = 1; at < array.size(); ++at) {
        if (inside_string(array, at, in_string)) continue;
        const char c = array[at];
        switch (c) {
            case '"':
                in_string = true;
                break;
            case '[':
            case '{':
                ++depth;
                break;
            case ']':
            case '}':
                // A closer at depth above 0 ends a nested value; at depth 0 it can only be the
                // array's own.
                if (depth > 0) {
                    --depth;
                    break;
                }
                // The array's own end: whatever follows it makes the text something else.
                if (c != ']' || array.find_first_not_of(white_space, at + 1) != std::string_view::npos) return {};
                // "[ ]" yields no run, while the rest after an earlier cut is always added.
                if (const auto last = array.substr(run_start, at - run_start);
                    !runs.empty() || last.find_first_not_of(white_space) != std::string_view::npos)
                    runs.push_back(last);
                return runs;
            case ',':
                // The size is tested only at commas between elements, so a run may exceed `bytes`
                // by most of an element. "[1,22,3]" with 2 bytes passes the first comma at length
                // 1, cuts at the second at length 4, and gives "1,22" and "3".
                if (depth == 0 && at - run_start >= bytes) {
                    runs.push_back(array.substr(run_start, at - run_start));
                    run_start = at + 1;
                }
                break;
            default:
                break;
        }
    }
    return {};
}

std::size_t json_bracketed_length(std::string_view text) {
    if (text.empty() || (text.front() != '[' && text.front() != '{')) return 0;
    int depth = 0;
    bool in_string = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (inside_string(text, at, in_string)) continue;
        const char c = text[at];
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // The opening bracket itself raises the depth to 1, so the return to 0 marks its
            // partner.
            ++depth;
        } else if ((c == ']' || c == '}') && --depth == 0) {
            return at + 1;
        }
    }
    return 0;
}

// With the key b, {"a":1, "b":[2]} gives {"b":[2]} and {"a":1}. White space between members is
// dropped; inside a member it is kept.
std::optional<JsonMembersApart> json_members_apart(std::string_view object, const std::vector<std::string>& keys) {
    const auto skip_space = [&](std::size_t at) {
        const auto next = object.find_first_not_of(white_space, at);
        // Gives the text's size at its end, which the bounds checks below rely on.
        return next == std::string_view::npos ? object.size() : next;
    };
    std::size_t at = skip_space(0);
    if (at >= object.size() || object[at] != '{') return std::nullopt;
    JsonMembersApart apart{"{", "{"};
    at = skip_space(at + 1);
    if (at < object.size() && object[at] == '}') {
        if (skip_space(at + 1) != object.size()) return std::nullopt;
        apart.named += '}';
        apart.others += '}';
        return apart;
    }
    while (at < object.size()) {
        const std::size_t key_length = object[at] == '"' ? string_length(object.substr(at)) : 0;
        if (key_length == 0) return std::nullopt;
        // A found string is at least its two quotes long, so the subtraction cannot wrap around.
        const std::string_view key = object.substr(at + 1, key_length - 2);
        const std::size_t member_start = at;
        at = skip_space(at + key_length);
        if (at >= object.size() || object[at] != ':') return std::nullopt;
        at = skip_space(at + 1);
        const std::size_t length = value_length(object.substr(at));
        if (length == 0) return std::nullopt;
        std::string& into = std::find(keys.begin(), keys.end(), key) != keys.end() ? apart.named : apart.others;
        // Both halves start as "{", so a longer one already holds a member and needs a comma.
        if (into.size() > 1) into += ',';
        into += object.substr(member_start, at + length - member_start);
        at = skip_space(at + length);
        if (at >= object.size()) return std::nullopt;
        if (object[at] == '}') {
            if (skip_space(at + 1) != object.size()) return std::nullopt;
            apart.named += '}';
            apart.others += '}';
            return apart;
        }
        if (object[at] != ',') return std::nullopt;
        // After a comma the loop demands another key, so {"a":1,} is refused.
        at = skip_space(at + 1);
    }
    return std::nullopt;
}

}  // namespace talvoran
