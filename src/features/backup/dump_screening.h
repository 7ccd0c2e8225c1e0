#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A restore loads the practice's own tables and nothing else. The dump is read here as the client splits it and the
// server reads it, before anything is changed, and the first statement that could reach further is refused: accounts
// and privileges, server files and settings, another database, code stored to run later, the client's own commands,
// and whatever would make the server read the text otherwise than it is read here. What it holds stays small however
// long a line is: no string's content is kept, and no word longer than SQL allows.
namespace talvoran::backup {

class DumpScreening {
public:
    /// The dump's bytes, in order, in pieces of any size.
    void feed(std::string_view bytes);
    /// After the last piece: where the first refused statement begins and how, or nothing when all may run.
    std::optional<std::string> refusal();
    /// Once refused, even before the last piece: what the refused statement is, in Czech.
    std::string_view refused_because() const;
    bool has_refused() const { return refusal_.has_value(); }
    /// After `refusal`: the tables that the dump creates whether or not they are there, in the order it creates them.
    const std::vector<std::string>& created_tables() const { return created_tables_; }

private:
    enum class State { code, single_quoted, double_quoted, backticked, line_comment, block_comment, delimiter_line };
    enum class Reason { beyond, reading_mode, long_word, long_delimiter, many_tables, versioned_part, control_comment };
    /// How far a statement that sets `sql_mode` or the client's character set has come, and what it saves.
    enum class Watch { idle, target, value, after_value, character, collation, saving_target, saving_value, saved };
    enum class Token { word, number, variable, quoted, backticked, mark, end };

    void scan(std::size_t end, bool at_end);
    /// The byte `ahead` places on, or 0 beyond what has arrived.
    char peek(std::size_t ahead) const;
    void code_byte();
    void end_word();
    void token(std::string text, bool is_name, std::string spelled = {});
    void end_statement();
    void refuse(Reason reason = Reason::beyond);
    /// For what cannot wait for the statement's end.
    void refuse_now(Reason reason);
    void note_text(char c);
    void add_word_bytes(const char* data, std::size_t size);
    /// Every token of every statement, past its head too: `text` is a word upper-cased, a variable lower-cased, a
    /// quoted text's content (cut off after a few hundred bytes) or the mark.
    void watch(Token kind, std::string_view text);
    void check_value(Token kind, std::string_view text);
    bool wants_quoted_text() const { return watch_ == Watch::value; }

    std::string buffer_;
    bool started_ = false;
    std::size_t at_ = 0;
    State state_ = State::code;
    bool in_executable_comment_ = false;
    /// In "/*!999999 …*/", which no server version runs; the client still obeys its commands there.
    bool server_skips_ = false;
    /// In "/*!40101 …*/" or "/*M!100616 …*/", which some servers run and others skip; and whether one has ended in
    /// this statement.
    bool in_versioned_comment_ = false;
    bool versioned_comment_ended_ = false;
    /// The statement would be read otherwise where the server skips such a comment.
    bool versioned_mismatch_ = false;
    std::string delimiter_ = ";";
    std::string delimiter_line_;
    bool delimiter_read_ = false;
    std::size_t line_ = 1;

    /// A word's first bytes; a number's digits are counted, never kept.
    std::string word_;
    std::size_t word_characters_ = 0;
    bool word_is_variable_ = false;
    /// How a word that begins with a digit reads so far: a number, or a name such as `1db`.
    enum class Shape { none, digits, zero, hex, binary, fraction, exponent, exponent_digits, name };
    Shape shape_ = Shape::none;
    /// The statement so far: its first tokens, where it began and how it reads.
    std::vector<std::string> head_;
    /// The first tokens' names as written, empty for the other tokens.
    std::vector<std::string> head_names_;
    /// The first bytes of the quoted text being read, and whether it went on past them.
    std::string quoted_text_;
    bool quoted_text_cut_ = false;
    std::size_t statement_line_ = 0;
    std::string statement_text_;
    bool last_was_name_ = false;
    bool last_was_dot_after_name_ = false;
    /// After `@@session` and after "@@session." or `@@session .`, where a quoted text names the setting.
    bool system_variable_before_dot_ = false;
    bool setting_named_next_ = false;

    Watch watch_ = Watch::idle;
    bool watching_charset_ = false;
    bool watching_names_ = false;
    /// Right after SET or a comma of a SET statement, where NAMES and CHARACTER SET name the client's character set.
    bool at_set_item_ = false;
    bool statement_is_set_ = false;
    std::string saving_variable_;
    /// User variables that hold the session's own `sql_mode` or character set, saved to be put back.
    std::vector<std::string> saved_modes_;
    std::vector<std::string> saved_charsets_;

    bool refused_ = false;
    Reason reason_ = Reason::beyond;
    std::optional<std::string> refusal_;
    std::vector<std::string> created_tables_;
};

}  // namespace talvoran::backup
