#include "features/backup/dump_screening.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "core/text.h"

namespace talvoran::backup {
namespace {

constexpr std::size_t shown_length = 80;
/// Enough of a statement's first tokens to tell what it does.
constexpr std::size_t head_length = 8;

/// Words that have no place in a dump of tables, wherever they stand: accounts and privileges, server files and
/// settings, other databases and servers, code stored to run later, and engines that reach files or other servers.
constexpr std::array refused_words = {
    "GRANT",   "REVOKE",     "USER",      "ROLE",       "PASSWORD", "PRIVILEGES", "OUTFILE", "DUMPFILE",
    "INFILE",  "LOAD_FILE",  "GLOBAL",    "PERSIST",    "DATABASE", "DATABASES",  "SCHEMA",  "SCHEMAS",
    "USE",     "DEFINER",    "TRIGGER",   "PROCEDURE",  "FUNCTION", "EVENT",      "VIEW",    "SONAME",
    "PLUGIN",  "SERVER",     "SHUTDOWN",  "MASTER",     "SLAVE",    "REPLICA",    "BINLOG",  "DIRECTORY",
    "CONNECT", "CONNECTION", "FEDERATED", "FEDERATEDX", "SPIDER",
};

/// The statements that dumps of tables are made of.
constexpr std::array plain_statements = {"SET",      "INSERT",    "REPLACE", "DELETE",  "UPDATE", "SELECT",
                                         "DO",       "LOCK",      "UNLOCK",  "BEGIN",   "START",  "COMMIT",
                                         "ROLLBACK", "SAVEPOINT", "RELEASE", "TRUNCATE"};

/// Looked up by first letter, since a dump's most frequent words (NULL, VALUES) begin with none of theirs.
bool is_refused_word(std::string_view word) {
    static const auto by_letter = [] {
        std::array<std::vector<std::string_view>, 26> table;
        for (const char* refused : refused_words) table[static_cast<std::size_t>(refused[0] - 'A')].push_back(refused);
        return table;
    }();
    if (word.empty() || word.front() < 'A' || word.front() > 'Z') return false;
    const auto& candidates = by_letter[static_cast<std::size_t>(word.front() - 'A')];
    return std::find(candidates.begin(), candidates.end(), word) != candidates.end();
}

template <std::size_t N>
bool is_one_of(std::string_view word, const std::array<const char*, N>& words) {
    return std::any_of(words.begin(), words.end(), [&](const char* listed) { return word == listed; });
}

bool is_word_byte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

/// CREATE, DROP, ALTER and RENAME of tables, sequences and indexes only.
bool is_allowed_head(const std::vector<std::string>& head) {
    if (head.empty()) return true;
    const std::string& verb = head.front();
    if (is_one_of(verb, plain_statements)) return true;
    std::size_t next = 1;
    const auto skip = [&](std::initializer_list<std::string_view> words) {
        while (next < head.size() && std::find(words.begin(), words.end(), head[next]) != words.end()) ++next;
    };
    const auto object_is = [&](std::initializer_list<std::string_view> objects) {
        return next < head.size() && std::find(objects.begin(), objects.end(), head[next]) != objects.end();
    };
    if (verb == "CREATE") {
        skip({"OR", "REPLACE", "TEMPORARY"});
        return object_is({"TABLE", "SEQUENCE", "INDEX", "UNIQUE", "FULLTEXT", "SPATIAL"});
    }
    if (verb == "DROP") {
        skip({"TEMPORARY"});
        return object_is({"TABLE", "SEQUENCE", "INDEX"});
    }
    if (verb == "ALTER") {
        skip({"ONLINE", "IGNORE"});
        return object_is({"TABLE", "SEQUENCE"});
    }
    if (verb == "RENAME") return object_is({"TABLE", "TABLES"});
    return false;
}

/// "CREATE [OR REPLACE] TABLE name": a table made anew, whatever was there. One made only if missing, or only for the
/// session, is not.
std::optional<std::string> created_table(const std::vector<std::string>& head, const std::vector<std::string>& names) {
    std::size_t next = 1;
    if (head.empty() || head.front() != "CREATE") return std::nullopt;
    if (next + 1 < head.size() && head[next] == "OR" && head[next + 1] == "REPLACE") next += 2;
    if (next >= head.size() || head[next] != "TABLE") return std::nullopt;
    ++next;
    if (next >= head.size() || head[next] == "IF" || names[next].empty()) return std::nullopt;
    // A name followed by a point names another database, which is refused anyway.
    if (next + 1 < head.size() && head[next + 1] == ".") return std::nullopt;
    return names[next];
}

}  // namespace

void DumpScreening::feed(std::string_view bytes) {
    if (refusal_) return;
    buffer_.append(bytes);
    // The client passes over a byte-order mark at the start, as an editor may write one.
    if (!started_ && buffer_.size() >= 3) {
        started_ = true;
        if (buffer_.starts_with("\xEF\xBB\xBF")) buffer_.erase(0, 3);
    }
    // A few bytes wait for the next piece, so that a comment's or a delimiter's start is seen whole.
    const std::size_t held = std::max<std::size_t>(16, delimiter_.size() + 2);
    if (buffer_.size() > held) scan(buffer_.size() - held, false);
}

std::optional<std::string> DumpScreening::refusal() {
    if (!refusal_) {
        scan(buffer_.size(), true);
        if (!refusal_) {
            end_word();
            end_statement();
        }
    }
    return refusal_;
}

char DumpScreening::peek(std::size_t ahead) const {
    return at_ + ahead < buffer_.size() ? buffer_[at_ + ahead] : '\0';
}

void DumpScreening::scan(std::size_t end, bool at_end) {
    while (at_ < end && !refusal_) {
        switch (state_) {
            case State::code:
                code_byte();
                continue;
            case State::single_quoted:
            case State::double_quoted:
            case State::backticked: {
                const char quote = state_ == State::single_quoted ? '\'' : state_ == State::double_quoted ? '"' : '`';
                const bool names_head = quote == '`' && head_.size() < head_length;
                // Most of a dump is text inside quotes: once the statement's beginning is noted, run to what matters.
                if (statement_text_.size() >= shown_length && !names_head) {
                    const char* data = buffer_.data();
                    while (at_ < end && data[at_] != quote && data[at_] != '\\' && data[at_] != '\n') ++at_;
                    if (at_ == end) continue;
                }
                const char c = buffer_[at_];
                if (c == '\n') ++line_;
                note_text(c);
                if (c == '\\' && quote != '`') {
                    note_text(peek(1));
                    if (peek(1) == '\n') ++line_;
                    at_ += 2;
                    continue;
                }
                ++at_;
                // A name has at most 64 characters; a longer one is no table of the practice's.
                const bool keeps_name = names_head && quoted_name_.size() < 256;
                if (c != quote) {
                    if (keeps_name) quoted_name_ += c;
                    continue;
                }
                if (peek(0) == quote) {
                    note_text(c);
                    if (keeps_name) quoted_name_ += c;
                    ++at_;
                    continue;
                }
                state_ = State::code;
                if (quote == '`') token("`", true, std::exchange(quoted_name_, {}));
                continue;
            }
            case State::line_comment: {
                const char c = buffer_[at_];
                ++at_;
                if (c == '\n') {
                    ++line_;
                    state_ = State::code;
                }
                continue;
            }
            case State::block_comment: {
                const char c = buffer_[at_];
                if (c == '\n') ++line_;
                if (c == '*' && peek(1) == '/') {
                    at_ += 2;
                    state_ = State::code;
                    continue;
                }
                ++at_;
                continue;
            }
            case State::delimiter_line: {
                const char c = buffer_[at_];
                ++at_;
                if (c != '\n') {
                    delimiter_line_ += c;
                    continue;
                }
                ++line_;
                state_ = State::code;
                const std::string line = trim(delimiter_line_);
                const auto words = split(line, ' ');
                const std::string delimiter(words.empty() ? std::string_view() : trim_view(words.front()));
                delimiter_line_.clear();
                if (delimiter.empty() || delimiter.size() > 16 || contains(delimiter, "\\")) {
                    statement_line_ = line_ - 1;
                    statement_text_ = "DELIMITER " + delimiter;
                    refuse();
                    end_statement();
                    continue;
                }
                delimiter_ = delimiter;
                continue;
            }
        }
    }
    if (at_end && state_ == State::delimiter_line) {
        buffer_ += '\n';
        scan(buffer_.size(), true);
        return;
    }
    buffer_.erase(0, at_);
    at_ = 0;
}

void DumpScreening::code_byte() {
    const char c = buffer_[at_];
    if (c == delimiter_.front() && buffer_.compare(at_, delimiter_.size(), delimiter_) == 0) {
        end_word();
        end_statement();
        at_ += delimiter_.size();
        return;
    }
    const char next = peek(1);
    if (server_skips_) {
        if (c == '\\' && next != '-') {
            note_text(c);
            note_text(next);
            refuse();
        }
        if (c == '*' && next == '/') {
            in_executable_comment_ = server_skips_ = false;
            ++at_;
        }
        if (c == '\n') ++line_;
        ++at_;
        return;
    }
    if ((c == ',' || c == '(' || c == ')') && head_.size() >= head_length) {
        // The commas and brackets between a dump's values.
        end_word();
        if (state_ != State::code) return;
        note_text(c);
        last_was_name_ = last_was_dot_after_name_ = false;
        ++at_;
        return;
    }
    if (c == '@' && (word_.empty() || (word_is_variable_ && word_.find_first_not_of('@') == std::string::npos))) {
        note_text(c);
        word_ += c;
        word_is_variable_ = true;
        ++at_;
        return;
    }
    if (is_word_byte(c) || (c == '.' && !word_.empty() && (word_is_variable_ || is_digit(word_.front())))) {
        // The whole run at once: numbers and keywords fill most of what is not quoted.
        const char* data = buffer_.data();
        const bool dotted = word_is_variable_ || is_digit(word_.empty() ? c : word_.front());
        std::size_t stop = at_ + 1;
        while (stop < buffer_.size() && (is_word_byte(data[stop]) || (dotted && data[stop] == '.'))) ++stop;
        for (std::size_t i = at_; i < stop && statement_text_.size() < shown_length; ++i) note_text(data[i]);
        word_.append(data + at_, stop - at_);
        at_ = stop;
        return;
    }
    end_word();
    if (state_ != State::code) return;
    if (is_space(c)) {
        if (c == '\n') ++line_;
        note_text(' ');
        ++at_;
        return;
    }
    if (c == '\'' || c == '"' || c == '`') {
        if (c != '`') token(std::string(1, c), false);
        state_ = c == '\'' ? State::single_quoted : c == '"' ? State::double_quoted : State::backticked;
        note_text(c);
        ++at_;
        return;
    }
    if (c == '#' || (c == '-' && next == '-' && (is_space(peek(2)) || peek(2) == '\0'))) {
        state_ = State::line_comment;
        ++at_;
        return;
    }
    if (c == '/' && next == '*') {
        // "/*!40101 …*/" and "/*M!100616 …*/" are statements that the server runs.
        std::size_t skipped = 2;
        if (peek(2) == '!') skipped = 3;
        if (peek(2) == 'M' && peek(3) == '!') skipped = 4;
        if (skipped == 2) {
            state_ = State::block_comment;
            at_ += 2;
            return;
        }
        std::string version;
        while (is_digit(peek(skipped))) version += peek(skipped++);
        in_executable_comment_ = true;
        server_skips_ = version.size() == 6 && version >= "900000";
        at_ += skipped;
        return;
    }
    if (c == '*' && next == '/' && in_executable_comment_) {
        in_executable_comment_ = false;
        at_ += 2;
        return;
    }
    if (c == '\\') {
        // The client's own commands. "\-" turns its sandbox on, "\g" and "\G" end a statement.
        at_ += 2;
        if (next == '-') return;
        if (next == 'g' || next == 'G') {
            end_statement();
            return;
        }
        note_text(c);
        note_text(next);
        refuse();
        return;
    }
    note_text(c);
    if (c == '.' || head_.size() < head_length) {
        token(std::string(1, c), false);
    } else {
        last_was_name_ = last_was_dot_after_name_ = false;
    }
    ++at_;
}

void DumpScreening::end_word() {
    if (word_.empty()) return;
    const bool is_variable = std::exchange(word_is_variable_, false);
    if (is_variable) {
        const std::string name = ascii_lower(word_);
        if (name.starts_with("@@global") || name.starts_with("@@persist")) refuse();
        token(std::move(word_), false);
        word_.clear();
        return;
    }
    const bool is_number = is_digit(word_.front());
    // Only short words can be keywords, and a dump has millions of them (NULL): no copy for those past the head.
    char upper_bytes[16];
    std::string_view upper = word_;
    if (!is_number && word_.size() <= sizeof upper_bytes) {
        for (std::size_t i = 0; i < word_.size(); ++i) {
            const char c = word_[i];
            upper_bytes[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        upper = std::string_view(upper_bytes, word_.size());
        if (head_.empty() && upper == "DELIMITER") {
            word_.clear();
            state_ = State::delimiter_line;
            statement_text_.clear();
            return;
        }
        if (is_refused_word(upper)) refuse();
    }
    if (head_.size() < head_length) {
        token(std::string(upper), !is_number, is_number ? std::string() : word_);
    } else {
        // What `token` would do past the head.
        if (!is_number && last_was_dot_after_name_) refuse();
        last_was_name_ = !is_number;
        last_was_dot_after_name_ = false;
    }
    word_.clear();
}

void DumpScreening::token(std::string text, bool is_name, std::string spelled) {
    if (head_.size() < head_length) {
        head_.push_back(text);
        head_names_.push_back(std::move(spelled));
    }
    if (text == ".") {
        last_was_dot_after_name_ = last_was_name_;
        last_was_name_ = false;
        return;
    }
    // `jina_databaze`.`tabulka`: every name of a dump is the practice's own.
    if (is_name && last_was_dot_after_name_) refuse();
    last_was_name_ = is_name;
    last_was_dot_after_name_ = false;
}

void DumpScreening::note_text(char c) {
    if (statement_text_.empty() && (is_space(c) || c == '\0')) return;
    if (statement_text_.empty()) statement_line_ = line_;
    if (statement_text_.size() >= shown_length) return;
    if (is_space(c)) {
        if (!statement_text_.ends_with(' ')) statement_text_ += ' ';
        return;
    }
    statement_text_ += c;
}

void DumpScreening::refuse() {
    refused_ = true;
}

void DumpScreening::end_statement() {
    if (!is_allowed_head(head_)) refused_ = true;
    if (!refused_) {
        if (const auto table = created_table(head_, head_names_)) created_tables_.push_back(*table);
    }
    if (refused_) {
        const bool cut = statement_text_.size() >= shown_length;
        std::string shown = trim(statement_text_);
        // Cut on a character's first byte.
        while (cut && !shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) shown.pop_back();
        if (cut && !shown.empty()) shown.pop_back();
        refusal_ = fmt::format("řádek {}: {}{}", statement_line_, trim(shown), cut ? "…" : "");
    }
    head_.clear();
    head_names_.clear();
    quoted_name_.clear();
    statement_text_.clear();
    last_was_name_ = false;
    last_was_dot_after_name_ = false;
}

}  // namespace talvoran::backup
