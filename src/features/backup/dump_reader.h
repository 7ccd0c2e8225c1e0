#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A backup from outside brings the practice's tables and their rows, and nothing else. The dump is read here in one
// mode (backslashes escape, double quotes are texts, UTF-8), statement by statement, and only the kinds of statement
// that dumps of tables are made of pass (their table is in dump_reader.cpp). What reaches the server is this reader's
// own text: names quoted, keywords from its lists, literals as they were read, no comment, one statement after
// another on the line where it began in the dump; the dump's settings are read and never sent. Memory stays small on
// any line: a literal passes through in pieces, and every other statement is bounded.
namespace talvoran::backup {

struct DumpSink {
    /// The text for the server, in pieces; a statement is whole once its ";" has come.
    std::function<void(std::string_view)> write;
    /// Before the first statement on a table that the dump has neither dropped nor created before.
    std::function<void(const std::string& table)> meets_table;
};

class DumpReader {
public:
    /// `server_version` as the server counts it (110405 for 11.4.5): a versioned comment up to it is read.
    DumpReader(DumpSink sink, unsigned long server_version);

    /// The dump's bytes, in order, in pieces of any size. The first thing refused fails, in Czech, naming the line
    /// and the word.
    void feed(std::string_view bytes);
    /// After the last piece.
    void finish();

    /// Statements sent to the server so far.
    std::size_t statements() const { return statements_; }

    enum class Kind : std::uint8_t { word, name, number, text, hex, bits, variable, mark };
    enum class Reading : std::uint8_t;
    struct Token {
        Kind kind;
        std::string text;
        std::size_t line;
    };

private:
    enum class State : std::uint8_t {
        code,
        word,
        number,
        hex_number,
        text,
        text_escape,
        text_quote,
        name,
        name_quote,
        variable,
        dash,
        dashes,
        slash,
        comment_start,
        comment_m,
        version,
        line_comment,
        block_comment,
        block_star,
        versioned_star,
        operators,
    };
    enum class Number : std::uint8_t { digits, zero, fraction, exponent, exponent_sign, exponent_digits };

    void step(const char*& at, const char* end);
    void code_byte(char c);
    void end_word();
    void end_number();
    void begin_literal(Kind kind, std::string_view opening, char quote);
    void literal_bytes(std::string_view bytes);
    void end_literal(std::string_view closing);
    void end_version();
    void token(Kind kind, std::string text);
    void end_statement();
    void choose_reading();
    void begin_streaming();
    void stream_token(const Token& token);
    void send(std::string_view text);
    void send_statement(std::string_view text);
    void start_statement_output();
    void meet(const std::string& table);
    void replaced(const std::string& table);
    [[noreturn]] void refuse(std::string_view what, std::string_view word) const;
    [[noreturn]] void refuse_here(std::string_view what) const;

    // What the statements are read as: each checks its tokens and writes the program's text.
    void read_drop_table();
    void read_create_table();
    void read_insert_head();
    void read_lock_tables();
    void read_unlock_tables();
    void read_alter_keys();
    void read_setting();
    void read_own_database();

    DumpSink sink_;
    unsigned long server_version_;

    State state_ = State::code;
    bool started_ = false;
    std::size_t line_ = 1;
    std::string word_;
    Number number_ = Number::digits;
    char quote_ = 0;
    Kind literal_kind_ = Kind::text;
    std::size_t literal_size_ = 0;
    bool variable_quoted_ = false;
    std::string version_digits_;
    bool comment_m_ = false;
    /// Inside "/*!… */" that is read as code.
    bool in_versioned_ = false;
    std::string comment_;
    bool header_named_dump_ = false;
    bool ended_completed_ = false;

    std::vector<Token> tokens_;
    std::size_t statement_bytes_ = 0;
    std::size_t statement_line_ = 0;
    Reading reading_{};
    bool reading_chosen_ = false;
    bool streaming_ = false;
    enum class Row : std::uint8_t { open, value, signed_value, introduced, after_value, after_row };
    Row row_ = Row::open;

    std::string out_;
    std::size_t out_line_ = 1;
    std::size_t statements_ = 0;
    std::set<std::string, std::less<>> replaced_tables_;
    std::set<std::string, std::less<>> met_tables_;
    std::string own_database_;
};

}  // namespace talvoran::backup
