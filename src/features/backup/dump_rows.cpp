#include "features/backup/dump_rows.h"

namespace talvoran::backup {
namespace {

constexpr std::string_view insert_into = "INSERT INTO `";
/// Longer than the start of an insert into any table of the program.
constexpr std::size_t longest_start = 200;

}  // namespace

void DumpRowCount::begin_line() {
    state_ = State::statement;
    start_.clear();
    rows_ = nullptr;
    quoted_ = false;
    escaped_ = false;
    depth_ = 0;
}

void DumpRowCount::read_statement() {
    state_ = State::rest_of_line;
    if (!start_.starts_with(insert_into)) return;
    const std::string_view named = std::string_view(start_).substr(insert_into.size());
    const auto end = named.find('`');
    if (end == std::string_view::npos || !named.substr(end + 1).starts_with(" VALUES ")) return;
    rows_ = &counted_[std::string(named.substr(0, end))];
    state_ = State::values;
}

void DumpRowCount::add(std::string_view bytes) {
    for (const char c : bytes) {
        switch (state_) {
            case State::statement:
                if (c == '\n' && !start_.starts_with(insert_into)) {
                    begin_line();
                } else if (c == '(') {
                    read_statement();
                    if (state_ == State::values) {
                        ++*rows_;
                        depth_ = 1;
                    }
                } else if (start_.size() < longest_start) {
                    // The tool puts an insert's rows on lines of their own after its first.
                    start_ += c == '\n' ? ' ' : c;
                } else {
                    state_ = State::rest_of_line;
                }
                break;
            case State::values:
                if (quoted_) {
                    if (escaped_)
                        escaped_ = false;
                    else if (c == '\\')
                        escaped_ = true;
                    else if (c == '\'')
                        quoted_ = false;
                } else if (c == '\'') {
                    quoted_ = true;
                } else if (c == '(') {
                    if (depth_++ == 0) ++*rows_;
                } else if (c == ')') {
                    --depth_;
                } else if (c == ';' && depth_ == 0) {
                    state_ = State::rest_of_line;
                }
                break;
            case State::rest_of_line:
                if (c == '\n') begin_line();
                break;
        }
    }
}

std::int64_t DumpRowCount::rows_of(std::string_view table) const {
    const auto found = counted_.find(table);
    return found == counted_.end() ? 0 : found->second;
}

}  // namespace talvoran::backup
