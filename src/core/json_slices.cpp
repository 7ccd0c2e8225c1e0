#include "core/json_slices.h"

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

}  // namespace

std::vector<std::string_view> json_array_runs(std::string_view array, std::size_t bytes) {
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
                if (depth > 0) {
                    --depth;
                    break;
                }
                // The array's own end: whatever follows it makes the text something else.
                if (c != ']' || array.find_first_not_of(white_space, at + 1) != std::string_view::npos) return {};
                if (const auto last = array.substr(run_start, at - run_start);
                    !runs.empty() || last.find_first_not_of(white_space) != std::string_view::npos)
                    runs.push_back(last);
                return runs;
            case ',':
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
            ++depth;
        } else if ((c == ']' || c == '}') && --depth == 0) {
            return at + 1;
        }
    }
    return 0;
}

}  // namespace talvoran
