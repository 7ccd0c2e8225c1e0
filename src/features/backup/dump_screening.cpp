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
/// A name has at most 64 characters; a variable may add "@@session." before its own.
constexpr std::size_t name_limit = 64;
constexpr std::size_t variable_limit = 3 * name_limit;
/// The client's own limit.
constexpr std::size_t delimiter_limit = 16;
/// What is kept of a quoted text: enough for a setting's value or a table's name.
constexpr std::size_t quoted_kept = 256;
/// Far more tables than any practice has.
constexpr std::size_t created_tables_limit = 10000;

/// The modes that leave quotes and backslashes as this screening reads them: all but ANSI_QUOTES,
/// NO_BACKSLASH_ESCAPES and the combinations that hold one of them (ANSI, ORACLE, MSSQL, DB2, MAXDB, POSTGRESQL).
constexpr std::array plain_modes = {"REAL_AS_FLOAT",
                                    "PIPES_AS_CONCAT",
                                    "IGNORE_SPACE",
                                    "IGNORE_BAD_TABLE_OPTIONS",
                                    "ONLY_FULL_GROUP_BY",
                                    "NO_UNSIGNED_SUBTRACTION",
                                    "NO_DIR_IN_CREATE",
                                    "NO_KEY_OPTIONS",
                                    "NO_TABLE_OPTIONS",
                                    "NO_FIELD_OPTIONS",
                                    "MYSQL323",
                                    "MYSQL40",
                                    "NO_AUTO_VALUE_ON_ZERO",
                                    "STRICT_TRANS_TABLES",
                                    "STRICT_ALL_TABLES",
                                    "NO_ZERO_IN_DATE",
                                    "NO_ZERO_DATE",
                                    "ALLOW_INVALID_DATES",
                                    "ERROR_FOR_DIVISION_BY_ZERO",
                                    "TRADITIONAL",
                                    "NO_AUTO_CREATE_USER",
                                    "HIGH_NOT_PRECEDENCE",
                                    "NO_ENGINE_SUBSTITUTION",
                                    "PAD_CHAR_TO_FULL_LENGTH",
                                    "EMPTY_STRING_IS_NULL",
                                    "SIMULTANEOUS_ASSIGNMENT",
                                    "TIME_ROUND_FRACTIONAL"};

/// Character sets in which no byte of a character's second half can be taken for a quote or a backslash.
constexpr std::array plain_charsets = {
    "utf8mb4", "utf8mb3", "utf8",   "latin1", "latin2",   "latin5", "latin7", "ascii",    "binary", "cp1250",
    "cp1251",  "cp1256",  "cp1257", "cp850",  "cp852",    "cp866",  "dec8",   "greek",    "hebrew", "hp8",
    "keybcs2", "koi8r",   "koi8u",  "macce",  "macroman", "swe7",   "tis620", "armscii8", "geostd8"};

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

/// A control character that is no space: after "--" the server, unlike the client, takes it for a comment's start.
bool is_control(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte > 0 && byte < 0x20 && !is_space(c)) || byte == 0x7F;
}

bool is_hex_digit(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/// The session's own variable `name`, as `@@name`, `@@session.name` or `@@local.name` (`text` in lower case).
bool is_session_variable(std::string_view text, std::string_view name) {
    for (const std::string_view prefix : {"@@", "@@session.", "@@local."}) {
        if (text.size() == prefix.size() + name.size() && text.starts_with(prefix) && text.ends_with(name)) return true;
    }
    return false;
}

bool is_user_variable(std::string_view text) {
    return text.size() > 1 && text[0] == '@' && text[1] != '@';
}

bool holds(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

/// A value of `sql_mode` that keeps quotes and backslashes as they are read here.
bool is_plain_mode(std::string_view value) {
    if (contains(value, "\\") || contains(value, "'") || contains(value, "\"")) return false;
    for (const std::string_view item : split(value, ',')) {
        const std::string mode = to_upper(trim_view(item));
        if (!mode.empty() && !is_one_of(mode, plain_modes)) return false;
    }
    return true;
}

bool is_plain_charset(std::string_view value) {
    return is_one_of(ascii_lower(trim_view(value)), plain_charsets);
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
                // A name, or what a setting is given, is kept; the rest only read.
                const bool keeps_text =
                    (quote == '`' || wants_quoted_text() || setting_named_next_) && !quoted_text_cut_;
                // Most of a dump is text inside quotes: once the statement's beginning is noted, run to what matters.
                if (statement_text_.size() >= shown_length && !keeps_text) {
                    const char* data = buffer_.data();
                    while (at_ < end && data[at_] != quote && data[at_] != '\\' && data[at_] != '\n' &&
                           !(in_versioned_comment_ && data[at_] == '*'))
                        ++at_;
                    if (at_ == end) continue;
                }
                const char c = buffer_[at_];
                if (c == '\n') ++line_;
                // A server that skips the comment ends it here, and reads what follows as statements.
                if (in_versioned_comment_ && c == '*' && peek(1) == '/') versioned_mismatch_ = true;
                note_text(c);
                const auto keep = [&](char kept) {
                    if (!keeps_text) return;
                    if (quoted_text_.size() < quoted_kept) {
                        quoted_text_ += kept;
                    } else {
                        quoted_text_cut_ = true;
                    }
                };
                if (c == '\\' && quote != '`') {
                    note_text(peek(1));
                    keep(c);
                    keep(peek(1));
                    if (peek(1) == '\n') ++line_;
                    at_ += 2;
                    continue;
                }
                ++at_;
                if (c != quote) {
                    keep(c);
                    continue;
                }
                if (peek(0) == quote) {
                    note_text(c);
                    keep(c);
                    keep(c);
                    ++at_;
                    continue;
                }
                state_ = State::code;
                std::string text = std::exchange(quoted_text_, {});
                const bool cut = std::exchange(quoted_text_cut_, false);
                if (cut) text += '\x01';
                system_variable_before_dot_ = false;
                if (std::exchange(setting_named_next_, false)) {
                    // `@@session.'sql_mode'`: the server takes a quoted text after "@@session." for the setting's name.
                    watch(Token::word, to_upper(text));
                } else {
                    watch(quote == '`' ? Token::backticked : Token::quoted, text);
                }
                if (quote == '`') {
                    // A quoted name keeps its doubled backticks as one.
                    std::string name = names_head ? replace_all(text, "``", "`") : std::string();
                    token("`", true, std::move(name));
                }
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
                    // The first word of the line is the delimiter; the rest is not looked at.
                    if (is_space(c)) {
                        delimiter_read_ = delimiter_read_ || !delimiter_line_.empty();
                    } else if (!delimiter_read_) {
                        delimiter_line_ += c;
                        if (delimiter_line_.size() > delimiter_limit) {
                            statement_line_ = line_;
                            statement_text_ = "DELIMITER " + delimiter_line_;
                            refuse_now(Reason::long_delimiter);
                        }
                    }
                    continue;
                }
                ++line_;
                state_ = State::code;
                const std::string delimiter = std::exchange(delimiter_line_, {});
                delimiter_read_ = false;
                if (delimiter.empty() || contains(delimiter, "\\")) {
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
        // The client reads a quote here as the start of a text, the server not: the two would split the dump apart.
        if (c == '\'' || c == '"' || c == '`') {
            note_text(c);
            versioned_mismatch_ = true;
        }
        if (c == '*' && next == '/') {
            in_executable_comment_ = server_skips_ = false;
            ++at_;
        }
        if (c == '\n') ++line_;
        ++at_;
        return;
    }
    if (versioned_comment_ended_ && !is_space(c) &&
        !(c == '#' || (c == '-' && next == '-' && is_space(peek(2))) ||
          (c == '/' && next == '*' && peek(2) != '!' && peek(2) != 'M'))) {
        versioned_mismatch_ = true;
    }
    if ((c == ',' || c == '(' || c == ')') && head_.size() >= head_length) {
        // The commas and brackets between a dump's values.
        end_word();
        if (state_ != State::code) return;
        note_text(c);
        if (watch_ != Watch::idle || c == ',') watch(Token::mark, std::string_view(&c, 1));
        last_was_name_ = last_was_dot_after_name_ = false;
        setting_named_next_ = system_variable_before_dot_ = false;
        ++at_;
        return;
    }
    if (c == '@' && (word_.empty() || (word_is_variable_ && word_.find_first_not_of('@') == std::string::npos))) {
        note_text(c);
        word_is_variable_ = true;
        add_word_bytes(&c, 1);
        ++at_;
        return;
    }
    if (is_word_byte(c) || (c == '.' && !word_.empty() && (word_is_variable_ || is_digit(word_.front())))) {
        // The whole run at once: numbers and keywords fill most of what is not quoted.
        const char* data = buffer_.data();
        const bool dotted = word_is_variable_ || is_digit(word_.empty() ? c : word_.front());
        std::size_t stop = at_ + 1;
        while (stop < buffer_.size() && (is_word_byte(data[stop]) || (dotted && data[stop] == '.'))) ++stop;
        add_word_bytes(data + at_, stop - at_);
        if (refusal_) return;
        for (std::size_t i = at_; i < stop && statement_text_.size() < shown_length; ++i) note_text(data[i]);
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
    if (c == '-' && next == '-' && is_control(peek(2))) {
        // The server reads the rest of the line as a comment, the client as statements that it splits.
        refuse(Reason::control_comment);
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
        server_skips_ = version.size() == 6 && version >= "900000";
        // One server runs what a versioned comment holds, another skips it: read either way, a statement must
        // mean the same, so such a comment makes a whole statement, as the dump tools write it.
        const bool versioned = !server_skips_ && (skipped == 4 || !version.empty());
        if (in_executable_comment_ || (versioned && (!head_.empty() || watch_ != Watch::idle))) {
            versioned_mismatch_ = true;
        }
        in_executable_comment_ = true;
        in_versioned_comment_ = versioned;
        at_ += skipped;
        return;
    }
    if (c == '*' && next == '/' && in_executable_comment_) {
        in_executable_comment_ = false;
        versioned_comment_ended_ = std::exchange(in_versioned_comment_, false);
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
    const bool after_system_variable = std::exchange(system_variable_before_dot_, false);
    setting_named_next_ = c == '.' && after_system_variable;
    if (c == '.' || head_.size() < head_length) {
        token(std::string(1, c), false);
    } else {
        last_was_name_ = last_was_dot_after_name_ = false;
    }
    watch(Token::mark, std::string_view(&c, 1));
    ++at_;
}

void DumpScreening::add_word_bytes(const char* data, std::size_t size) {
    const char* const piece = data;
    std::size_t read = 0;
    if (word_.empty() && !word_is_variable_) {
        shape_ = !is_digit(data[0]) ? Shape::none : data[0] == '0' ? Shape::zero : Shape::digits;
        read = 1;
    }
    if (shape_ != Shape::none && shape_ != Shape::name) {
        // A number, such as a document's bytes written in hex, is read and not kept.
        for (; read < size; ++read) {
            const char c = data[read];
            const bool exponent = c == 'e' || c == 'E';
            Shape next = Shape::name;
            switch (shape_) {
                case Shape::zero:
                    next = c == 'x' || c == 'X'   ? Shape::hex
                           : c == 'b' || c == 'B' ? Shape::binary
                           : c == '.'             ? Shape::fraction
                           : exponent             ? Shape::exponent
                           : is_digit(c)          ? Shape::digits
                                                  : Shape::name;
                    break;
                case Shape::digits:
                    next = is_digit(c) ? Shape::digits
                           : c == '.'  ? Shape::fraction
                           : exponent  ? Shape::exponent
                                       : Shape::name;
                    break;
                case Shape::hex:
                    next = is_hex_digit(c) ? Shape::hex : Shape::name;
                    break;
                case Shape::binary:
                    next = c == '0' || c == '1' ? Shape::binary : Shape::name;
                    break;
                case Shape::fraction:
                    next = is_digit(c) ? Shape::fraction : exponent ? Shape::exponent : Shape::name;
                    break;
                case Shape::exponent:
                case Shape::exponent_digits:
                    next = is_digit(c) ? Shape::exponent_digits : Shape::name;
                    break;
                default:
                    break;
            }
            if (next == Shape::name) break;
            shape_ = next;
        }
        word_characters_ += read;
        if (word_.size() < 32) word_.append(data, std::min(size, 32 - word_.size()));
        if (read == size) return;
        // Such as `1db`: a name that begins with digits.
        shape_ = Shape::name;
        data += read;
        size -= read;
    }
    // A name or a keyword: SQL allows no longer one.
    const std::size_t limit = word_is_variable_ ? variable_limit : name_limit;
    for (std::size_t i = 0; i < size; ++i) {
        if ((static_cast<unsigned char>(data[i]) & 0xC0) == 0x80 || ++word_characters_ <= limit) continue;
        // Shown up to the first character too many, however the dump came in pieces.
        for (const char* c = piece; c <= data + i; ++c) note_text(*c);
        refuse_now(Reason::long_word);
        return;
    }
    word_.append(data, size);
}

void DumpScreening::end_word() {
    if (word_.empty()) return;
    word_characters_ = 0;
    const bool is_variable = std::exchange(word_is_variable_, false);
    if (is_variable) {
        const std::string name = ascii_lower(word_);
        if (name.starts_with("@@global") || name.starts_with("@@persist")) refuse();
        // `@'name'` or `@\`name\``: a variable named in quotes may be any of those that keep a saved setting.
        if (name == "@") {
            saved_modes_.clear();
            saved_charsets_.clear();
        }
        watch(Token::variable, name);
        token(std::move(word_), false);
        setting_named_next_ = name.starts_with("@@") && name.ends_with('.');
        system_variable_before_dot_ = name.starts_with("@@") && !setting_named_next_;
        word_.clear();
        return;
    }
    setting_named_next_ = system_variable_before_dot_ = false;
    const Shape shape = std::exchange(shape_, Shape::none);
    const bool is_number = shape != Shape::none && shape != Shape::name;
    // `1db.pacienti` names a table of another database as `db.pacienti` does.
    if (shape == Shape::name && contains(word_, ".")) refuse();
    // Only short words can be keywords, and a dump has millions of them (NULL): no copy for those past the head.
    char upper_bytes[32];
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
    watch(is_number ? Token::number : Token::word, upper);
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

void DumpScreening::watch(Token kind, std::string_view text) {
    const bool comma = kind == Token::mark && text == ",";
    const bool ends_item = comma || kind == Token::end;
    switch (watch_) {
        case Watch::idle:
            break;
        case Watch::target:
            // `sql_mode = …` or `sql_mode := …`; anything else reads the setting, or is a column of that name.
            if (kind == Token::mark && text == ":") return;
            watch_ = Watch::idle;
            if (kind == Token::mark && text == "=") {
                watch_ = Watch::value;
                return;
            }
            break;
        case Watch::character:
            watch_ = Watch::idle;
            if (kind == Token::word && text == "SET") {
                watch_ = Watch::value;
                return;
            }
            break;
        case Watch::value:
            watch_ = Watch::after_value;
            check_value(kind, text);
            return;
        case Watch::after_value:
            if (watching_names_ && kind == Token::word && text == "COLLATE") {
                watch_ = Watch::collation;
                return;
            }
            watch_ = Watch::idle;
            // A value of a single token: `'a' 'b'`, `CONCAT(…)` or `'a' | 4` build another.
            if (!ends_item) {
                refuse(Reason::reading_mode);
                return;
            }
            break;
        case Watch::collation:
            watch_ = Watch::after_value;
            watching_names_ = false;
            return;
        case Watch::saving_target:
            if (kind == Token::mark && text == ":") return;
            watch_ = Watch::idle;
            if (kind == Token::mark && text == "=") {
                watch_ = Watch::saving_value;
                return;
            }
            break;
        case Watch::saving_value:
            watch_ = Watch::idle;
            if (kind == Token::variable &&
                (is_session_variable(text, "sql_mode") || is_session_variable(text, "character_set_client"))) {
                watching_charset_ = is_session_variable(text, "character_set_client");
                watch_ = Watch::saved;
                return;
            }
            break;
        case Watch::saved:
            watch_ = Watch::idle;
            if (ends_item) {
                // `SET @OLD_SQL_MODE=@@SQL_MODE`: the variable holds the session's own setting, which is plain.
                auto& saved = watching_charset_ ? saved_charsets_ : saved_modes_;
                if (saved.size() < 64 && !holds(saved, saving_variable_)) saved.push_back(saving_variable_);
            }
            break;
    }

    if (kind == Token::end) {
        at_set_item_ = statement_is_set_ = false;
        return;
    }
    const bool starts_set = kind == Token::word && head_.empty() && text == "SET";
    if (starts_set) statement_is_set_ = true;
    const bool at_item = std::exchange(at_set_item_, starts_set || (comma && statement_is_set_));
    if (kind == Token::word || kind == Token::backticked) {
        const std::string upper = kind == Token::word ? std::string(text) : to_upper(text);
        if (upper == "SQL_MODE" || upper == "CHARACTER_SET_CLIENT") {
            watching_charset_ = upper != "SQL_MODE";
            watching_names_ = false;
            watch_ = Watch::target;
        } else if (kind == Token::word && at_item && (upper == "NAMES" || upper == "CHARSET")) {
            watching_charset_ = true;
            watching_names_ = upper == "NAMES";
            watch_ = Watch::value;
        } else if (kind == Token::word && at_item && upper == "CHARACTER") {
            watching_charset_ = true;
            watching_names_ = false;
            watch_ = Watch::character;
        }
        return;
    }
    if (kind != Token::variable) return;
    if (is_session_variable(text, "sql_mode") || is_session_variable(text, "character_set_client")) {
        watching_charset_ = is_session_variable(text, "character_set_client");
        watching_names_ = false;
        watch_ = Watch::target;
        return;
    }
    if (is_user_variable(text)) {
        // Whatever else a statement does with a variable may put another value in it.
        std::erase(saved_modes_, text);
        std::erase(saved_charsets_, text);
        saving_variable_ = text;
        watch_ = Watch::saving_target;
    }
}

void DumpScreening::check_value(Token kind, std::string_view text) {
    const auto& saved = watching_charset_ ? saved_charsets_ : saved_modes_;
    const std::string_view own = watching_charset_ ? "character_set_client" : "sql_mode";
    bool plain = false;
    if (kind == Token::quoted || kind == Token::word) {
        // A quoted text cut short ends in a byte that no mode or character set has.
        plain = watching_charset_ ? is_plain_charset(text) : is_plain_mode(text);
    } else if (kind == Token::variable) {
        plain = is_user_variable(text) ? holds(saved, text) : is_session_variable(text, own);
    }
    // Numbers (a mode's bits), expressions, DEFAULT (the server's own setting) and anything else are refused.
    if (!plain) refuse(Reason::reading_mode);
}

std::string_view DumpScreening::refused_because() const {
    switch (reason_) {
        case Reason::reading_mode:
            return "příkaz, který mění, jak server čte text příkazů";
        case Reason::long_word:
            return "slovo delší než 64 znaků, jaké SQL nepřipouští";
        case Reason::long_delimiter:
            return "oddělovač příkazů (DELIMITER) delší než 16 znaků";
        case Reason::versioned_part:
            return "podmíněný komentář /*!…*/ uprostřed příkazu, který servery různých verzí čtou různě";
        case Reason::control_comment:
            return "dvě pomlčky s řídicím znakem, které server čte jako začátek komentáře a klient ne";
        case Reason::many_tables:
            return "víc tabulek, než může mít databáze praxe (přes 10 000)";
        case Reason::beyond:
            break;
    }
    return "příkaz, který by zasáhl mimo databázi praxe";
}

void DumpScreening::refuse(Reason reason) {
    if (!refused_) reason_ = reason;
    refused_ = true;
}

void DumpScreening::refuse_now(Reason reason) {
    refuse(reason);
    end_statement();
}

void DumpScreening::end_statement() {
    watch(Token::end, {});
    if (!is_allowed_head(head_)) refuse();
    if (!refused_) {
        if (const auto table = created_table(head_, head_names_)) {
            if (created_tables_.size() == created_tables_limit) {
                refuse(Reason::many_tables);
            } else {
                created_tables_.push_back(*table);
            }
        }
    }
    // Any other refusal of the statement says more.
    if (std::exchange(versioned_mismatch_, false)) refuse(Reason::versioned_part);
    if (refused_ && !refusal_) {
        const bool cut = statement_text_.size() >= shown_length || reason_ == Reason::long_word;
        std::string shown = trim(statement_text_);
        // Cut on a character's first byte.
        while (cut && !shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) shown.pop_back();
        if (cut && !shown.empty()) shown.pop_back();
        refusal_ = fmt::format("řádek {}: {}{}", statement_line_, trim(shown), cut ? "…" : "");
    }
    versioned_comment_ended_ = false;
    head_.clear();
    head_names_.clear();
    quoted_text_.clear();
    quoted_text_cut_ = false;
    statement_text_.clear();
    last_was_name_ = false;
    last_was_dot_after_name_ = false;
}

}  // namespace talvoran::backup
