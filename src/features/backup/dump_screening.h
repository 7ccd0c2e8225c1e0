#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A restore loads the practice's own tables and nothing else. The dump is read here as the client splits it, before
// anything is changed, and the first statement that could reach further is refused: accounts and privileges, server
// files and settings, another database, code stored to run later, and the client's own commands.
namespace talvoran::backup {

class DumpScreening {
public:
    /// The dump's bytes, in order, in pieces of any size.
    void feed(std::string_view bytes);
    /// After the last piece: where the first refused statement begins and how, or nothing when all may run.
    std::optional<std::string> refusal();
    /// After `refusal`: the tables that the dump creates whether or not they are there, in the order it creates them.
    const std::vector<std::string>& created_tables() const { return created_tables_; }

private:
    enum class State { code, single_quoted, double_quoted, backticked, line_comment, block_comment, delimiter_line };

    void scan(std::size_t end, bool at_end);
    /// The byte `ahead` places on, or 0 beyond what has arrived.
    char peek(std::size_t ahead) const;
    void code_byte();
    void end_word();
    void token(std::string text, bool is_name, std::string spelled = {});
    void end_statement();
    void refuse();
    void note_text(char c);

    std::string buffer_;
    bool started_ = false;
    std::size_t at_ = 0;
    State state_ = State::code;
    bool in_executable_comment_ = false;
    /// In "/*!999999 …*/", which no server version runs; the client still obeys its commands there.
    bool server_skips_ = false;
    std::string delimiter_ = ";";
    std::string delimiter_line_;
    std::size_t line_ = 1;

    std::string word_;
    bool word_is_variable_ = false;
    /// The statement so far: its first tokens, where it began and how it reads.
    std::vector<std::string> head_;
    /// The first tokens' names as written, empty for the other tokens.
    std::vector<std::string> head_names_;
    std::string quoted_name_;
    std::size_t statement_line_ = 0;
    std::string statement_text_;
    bool last_was_name_ = false;
    bool last_was_dot_after_name_ = false;

    bool refused_ = false;
    std::optional<std::string> refusal_;
    std::vector<std::string> created_tables_;
};

}  // namespace talvoran::backup
