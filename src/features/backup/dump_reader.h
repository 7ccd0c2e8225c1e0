#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A backup from outside brings the rows of the practice's tables, and nothing else. The dump is read here in one
// mode (backslashes escape, double quotes are texts, UTF-8), statement by statement, and only the kinds of statement
// that dumps of tables are made of pass (their table is in dump_reader.cpp). What reaches the server is this reader's
// own text of the rows: names quoted, keywords from its lists, literals as they were read, no comment. A table's
// definition is read for its columns and never sent: the restore makes the program's own tables, and a table that the
// dump drops or creates is emptied of the program's default rows instead. Each statement stands on a line of its own,
// on the line where it began in the dump where that line is still free, and no longer than the server takes, so that
// the client never cuts a line; the rows of a long INSERT go in parts of a bounded size, each a statement of its own,
// since the server holds a statement parsed at many times its size. The dump's settings are read and never sent. Memory
// stays small on any line: a literal passes through in pieces, and every other statement is bounded.
namespace talvoran::backup {

struct DumpSink {
    /// The text for the server, in pieces; a statement is whole once its ";" has come. Without it, the dump is only
    /// judged.
    std::function<void(std::string_view)> write;
    /// Before the first statement on a table that the dump has neither dropped nor created before.
    std::function<void(const std::string& table)> meets_table;
    /// The columns, in order, of a table that an INSERT without its columns fills and that the dump does not define:
    /// the dump was made of such a table as the practice has it.
    std::function<std::vector<std::string>(const std::string& table)> columns_of;
    /// The values of one column of one table, such as the schema versions of the migration journal: numbers only.
    std::string watched_table;
    std::string watched_column;
    std::function<void(std::string_view number)> watched_value;
    /// The program's text of each statement that fills or empties one table, whole with its ";", as it is sent: each
    /// part of a long INSERT on its own. Without `write`, the text of no other statement is made. A statement longer
    /// than `kept_bound` is refused.
    std::string kept_table;
    std::function<void(std::string_view statement)> keep;
    std::size_t kept_bound = std::size_t(16) << 20;
};

/// What the dump holds of a table.
struct DumpTable {
    /// Where the dump first names it.
    std::size_t line = 0;
    /// Whether the dump drops or creates it.
    bool defined = false;
    /// The columns of its last definition, or else of the table as `columns_of` gave them, in order.
    std::vector<std::string> columns;
    /// Every column that the dump names, in a definition or a list of an INSERT, with the line where it first does.
    std::map<std::string, std::size_t, std::less<>> named;
    /// The table option, as the dump writes it.
    std::string auto_increment;
};

class DumpReader {
public:
    /// `server_version` as the server counts it (110405 for 11.4.5): a versioned comment up to it is read.
    /// No statement sent may be longer than `statement_bound` bytes: the server's max_allowed_packet, less what its
    /// packet adds.
    DumpReader(DumpSink sink, unsigned long server_version, std::size_t statement_bound = std::size_t(1) << 30);

    /// The dump's bytes, in order, in pieces of any size. The first thing refused fails, in Czech, naming the line
    /// and the word.
    void feed(std::string_view bytes);
    /// After the last piece.
    void finish();

    /// Statements sent to the server so far.
    std::size_t statements() const { return statements_; }
    /// Each table that the dump names, by its name.
    const std::map<std::string, DumpTable, std::less<>>& tables() const { return tables_; }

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
    /// The rows of an INSERT whose values need no change, a run of bytes at a time, up to what needs the tokens.
    void stream_plain_rows(const char*& at, const char* end);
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
    void start_new_line();
    void end_sent_statement();
    void keep_if_on(const std::string& table);
    DumpTable& seen(const std::string& table, std::size_t line);
    /// Keeps a column that the dump names, within what any table and all of them together can have.
    void name_column(DumpTable& held, const std::string& table, const std::string& column, std::size_t line);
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
    std::size_t statement_bound_;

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
    /// The value of the row being read, counted from 0, and that of the watched column, if this INSERT has it.
    std::size_t value_index_ = 0;
    std::size_t watched_index_ = SIZE_MAX;
    /// The bytes of the statement being sent; past the bound it is counted to its end and sent no further.
    std::size_t statement_size_ = 0;
    bool oversized_ = false;
    /// The program's text of the INSERT being streamed, up to its rows, which begins each of its parts.
    std::string insert_head_;
    /// The program's text of the statement being sent, where it is on the kept table.
    bool keeping_ = false;
    std::string kept_;

    std::string out_;
    std::size_t out_line_ = 1;
    /// Whether the last line of the text holds a statement that no line break has ended yet.
    bool line_open_ = false;
    std::size_t statements_ = 0;
    std::set<std::string, std::less<>> replaced_tables_;
    std::set<std::string, std::less<>> met_tables_;
    std::string own_database_;
    std::map<std::string, DumpTable, std::less<>> tables_;
    std::size_t named_columns_ = 0;
};

}  // namespace talvoran::backup
