/*
 * Reads an SQL dump in pieces of any size, accepts only the statements that a dump of tables is
 * made of, and writes its own text of them to the sink. feed drives a byte-by-byte state machine
 * whose tokens collect until the first words choose a reading; at the semicolon that reading
 * checks the statement and sends its replacement. Rows of an INSERT are the exception: once VALUES
 * is met they are checked and passed on as they come, so they are not collected. finish must
 * follow the last feed, since it closes the open token, checks that the dump is whole and hands
 * over the remaining text.
 */
#include "features/backup/dump_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "core/failure.h"
#include "core/plural.h"

namespace talvoran::backup {

// What a dump of tables is made of, one row a kind of statement. The settings and the database's own name are read and
// never sent: the program sets the session itself, and loads into a database of its choosing.
enum class DumpReader::Reading : std::uint8_t {
    drop_table,
    create_table,
    insert,
    lock_tables,
    unlock_tables,
    alter_keys,
    setting,
    own_database
};

namespace {

// The head is written in capitals with one blank between words, the form that choose_reading
// builds from the tokens.
struct StatementKind {
    std::string_view head;
    DumpReader::Reading reading;
};

using Reading = DumpReader::Reading;
using Kind = DumpReader::Kind;
using Token = DumpReader::Token;

// choose_reading stops at the first head that matches in full, so no head here may be the
// beginning of another: with a head "CREATE", "CREATE TABLE" would not be reached.
constexpr StatementKind statement_kinds[] = {
    {"DROP TABLE", Reading::drop_table},         // [IF EXISTS] t, …
    {"CREATE TABLE", Reading::create_table},     // [IF NOT EXISTS] t (columns, keys, checks) options
    {"INSERT INTO", Reading::insert},            // t [(columns)] VALUES (literals), …
    {"INSERT IGNORE INTO", Reading::insert},     //
    {"LOCK TABLES", Reading::lock_tables},       // t READ|WRITE, …
    {"UNLOCK TABLES", Reading::unlock_tables},   //
    {"ALTER TABLE", Reading::alter_keys},        // t DISABLE|ENABLE KEYS
    {"SET", Reading::setting},                   // read, never sent
    {"CREATE DATABASE", Reading::own_database},  // its own name only; read, never sent
    {"USE", Reading::own_database},              //
};

// Words of a table's definition that are sent as keywords; any other word is sent as a quoted name.
constexpr std::string_view definition_words =
    " ACTION ALWAYS AND AS ASC ASCII AUTO_INCREMENT BETWEEN BIGINT BINARY BIT BLOB BOOL BOOLEAN BTREE BYTE CASCADE "
    " CASE CHAR CHARACTER CHARSET CHECK COLLATE COLUMN_FORMAT COMMENT CONSTRAINT CURDATE CURRENT_DATE CURRENT_TIME "
    " CURRENT_TIMESTAMP CURTIME DATE DATETIME DAY DEC DECIMAL DEFAULT DELETE DESC DIV DOUBLE DYNAMIC ELSE END ENUM "
    " ESCAPE FALSE FIXED FLOAT FOREIGN FULL FULLTEXT GENERATED GEOMETRY GEOMETRYCOLLECTION HASH HOUR IF IN INDEX "
    " INET4 INET6 INT INT1 INT2 INT3 INT4 INT8 INTEGER INTERVAL INVISIBLE IS JSON KEY KEY_BLOCK_SIZE LIKE "
    " LINESTRING LOCALTIME LOCALTIMESTAMP LONG LONGBLOB LONGTEXT MATCH MEDIUMBLOB MEDIUMINT MEDIUMTEXT MICROSECOND "
    " MINUTE MOD MONTH MULTILINESTRING MULTIPOINT MULTIPOLYGON NATIONAL NCHAR NO NOT NOW NULL NUMERIC NVARCHAR ON "
    " OR PARTIAL PERSISTENT POINT POLYGON PRECISION PRIMARY QUARTER REAL REFERENCES REGEXP RESTRICT RLIKE RTREE "
    " SECOND SET SIGNED SIMPLE SMALLINT SPATIAL STORED TEXT THEN TIME TIMESTAMP TINYBLOB TINYINT TINYTEXT TRUE "
    " UNICODE UNIQUE UNSIGNED UPDATE USING UTC_DATE UTC_TIMESTAMP UUID VARBINARY VARCHAR VARYING VIRTUAL WEEK WHEN "
    " XOR YEAR ZEROFILL ";

// Built-in functions without side effects, which a default, a check or a generated column may call.
constexpr std::string_view functions =
    " ABS CAST CEIL CEILING CHARACTER_LENGTH CHAR_LENGTH COALESCE CONCAT CONCAT_WS CONVERT CRC32 DATEDIFF DATE_ADD "
    " DATE_FORMAT DATE_SUB DAYOFMONTH DAYOFWEEK DAYOFYEAR DEFAULT ELT FIELD FIND_IN_SET FLOOR FORMAT FROM_DAYS "
    " GREATEST HEX IF IFNULL INSTR JSON_ARRAY JSON_CONTAINS JSON_EXTRACT JSON_LENGTH JSON_OBJECT JSON_TYPE "
    " JSON_UNQUOTE JSON_VALID JSON_VALUE LAST_DAY LCASE LEAST LEFT LENGTH LOCATE LOWER LPAD LTRIM MAKEDATE MD5 "
    " NULLIF OCTET_LENGTH ORD POSITION REGEXP_INSTR REGEXP_REPLACE REGEXP_SUBSTR REPEAT REPLACE REVERSE RIGHT "
    " ROUND RPAD RTRIM SHA1 SHA2 SIGN SPACE STR_TO_DATE SUBSTR SUBSTRING SUBSTRING_INDEX SYSDATE TIMESTAMPADD "
    " TIMESTAMPDIFF TO_DAYS TRIM TRUNCATE UCASE UNHEX UPPER UUID_SHORT WEEKDAY WEEKOFYEAR ";

// Table options that the dump tools write, and what each takes.
enum class OptionValue : std::uint8_t { engine, number, name, row_format, text };
// Pairs an option with the kind of value that read_create_table accepts after it.
struct TableOption {
    std::string_view name;
    OptionValue value;
};
// The names are compared with the option's word in capitals. CHARACTER SET is two tokens in the
// dump, and read_create_table joins them before it looks here.
constexpr TableOption table_options[] = {
    {"ENGINE", OptionValue::engine},
    {"AUTO_INCREMENT", OptionValue::number},
    {"AVG_ROW_LENGTH", OptionValue::number},
    {"CHECKSUM", OptionValue::number},
    {"TABLE_CHECKSUM", OptionValue::number},
    {"DELAY_KEY_WRITE", OptionValue::number},
    {"KEY_BLOCK_SIZE", OptionValue::number},
    {"MAX_ROWS", OptionValue::number},
    {"MIN_ROWS", OptionValue::number},
    {"PACK_KEYS", OptionValue::number},
    {"PAGE_CHECKSUM", OptionValue::number},
    {"PAGE_COMPRESSED", OptionValue::number},
    {"PAGE_COMPRESSION_LEVEL", OptionValue::number},
    {"STATS_AUTO_RECALC", OptionValue::number},
    {"STATS_PERSISTENT", OptionValue::number},
    {"STATS_SAMPLE_PAGES", OptionValue::number},
    {"TRANSACTIONAL", OptionValue::number},
    {"CHARSET", OptionValue::name},
    {"CHARACTER SET", OptionValue::name},
    {"COLLATE", OptionValue::name},
    {"ROW_FORMAT", OptionValue::row_format},
    {"COMMENT", OptionValue::text},
};

// Compared without regard to case, unlike the row formats below, which are compared with the word
// already put in capitals.
constexpr std::string_view engines[] = {"InnoDB", "Aria", "MyISAM"};
constexpr std::string_view row_formats[] = {"DEFAULT",   "DYNAMIC", "FIXED", "COMPRESSED",
                                            "REDUNDANT", "COMPACT", "PAGE",  "COLUMNS"};
// Words that may stand before a literal to say which character set it is in.
constexpr std::string_view introducers[] = {"_binary", "_utf8mb4", "_utf8mb3", "_utf8", "_latin1", "_ascii"};
constexpr std::string_view operators[] = {"=", "<", ">", "<=", ">=", "<>", "!=", "<=>",
                                          "!", "|", "&", "||", "&&", "<<", ">>", "^"};
// Modes in which the server would read quotes or backslashes otherwise than this reader.
constexpr std::string_view reading_modes[] = {
    "ANSI_QUOTES", "NO_BACKSLASH_ESCAPES", "ANSI", "DB2", "MAXDB", "MSSQL", "ORACLE", "POSTGRESQL"};
// In UTF-8 no byte of a longer character equals a quote or a backslash, which the byte-by-byte
// reading relies on. In a set such as GBK the second byte of a character may be 0x5C, the
// backslash, and the end of a text would be found elsewhere.
constexpr std::string_view read_character_sets[] = {"utf8", "utf8mb3", "utf8mb4", "default", "binary"};

// The longest word, name or number, in bytes. The length is tested after a byte is added, so 256
// bytes pass and the 257th is refused.
constexpr std::size_t word_limit = 256;
// Bounds the tokens kept for one statement, 1048576 bytes. The rows of an INSERT are not kept, so
// they do not count towards it.
constexpr std::size_t statement_limit = 1 << 20;
// Bounds the tables that one dump may mention, and with them what is remembered about tables until
// the end.
constexpr std::size_t table_limit = 10000;
/// The most columns that a table of InnoDB, and so any table of the program's, can have.
constexpr std::size_t column_limit = 1017;
/// Columns named in the whole dump: many times what all the program's tables have together.
constexpr std::size_t named_limit = 1 << 16;
// Text is handed to the sink once this much has gathered, so one piece may be larger by the length
// of the last addition.
constexpr std::size_t flush_size = 1 << 20;
/// The rows of one INSERT go to the server in statements of about this size: the server holds the whole statement
/// parsed, many times its text, and a dump's list of rows may be as long as it likes. A row is never split.
constexpr std::size_t insert_part_size = 256 << 10;

constexpr std::string_view not_a_dump_statement = "příkaz, který do zálohy tabulek nepatří:";

// Folds only the letters a to z, by taking 32 from their codes ('a' is 97, 'A' is 65). Bytes of
// other letters must be equal as they are, whatever the locale.
bool equal_ascii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
           });
}

/// Whether `word` is one of the words of `list`, each written between blanks.
bool listed(std::string_view list, std::string_view word) {
    // An empty word would be found anywhere, and one with a blank in it could match two
    // neighbouring words of the list.
    if (word.empty() || word.find(' ') != std::string_view::npos) return false;
    for (std::size_t at = list.find(word); at != std::string_view::npos; at = list.find(word, at + 1)) {
        // A match counts only between blanks, so INT is not found inside POINT. The list must
        // begin and end with a blank: that keeps both of these positions inside it.
        if (list[at - 1] == ' ' && list[at + word.size()] == ' ') return true;
    }
    return false;
}

// For lists held as arrays. The case must match, so callers put the word in capitals first where
// the list is in capitals.
template <std::size_t N>
bool listed(const std::string_view (&list)[N], std::string_view word) {
    return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

// Returns the list's own entry, or null when there is none, so the result also serves as a yes or
// no.
template <std::size_t N>
const std::string_view* listed_ignoring_case(const std::string_view (&list)[N], std::string_view word) {
    const auto* found = std::find_if(std::begin(list), std::end(list),
                                     [&](std::string_view known) { return equal_ascii(known, word); });
    return found == std::end(list) ? nullptr : found;
}

// Changes ASCII letters only and so leaves UTF-8 names whole, whatever the locale.
std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return result;
}

// Bytes from 0x80 up count as parts of a word, so an unquoted name with accented letters stays one
// token. The cast is needed because char may be signed, and such bytes would then compare as
// negative.
bool is_word_byte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
           u >= 0x80;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_hex_digit(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Doubles a backtick inside the name: a`b becomes `a``b`. The tokens hold names without their
// quotes and with doubled backticks made single, so each name has to pass through here before it
// is sent.
std::string quoted_name(std::string_view name) {
    std::string quoted = "`";
    for (const char c : name) {
        quoted += c;
        if (c == '`') quoted += '`';
    }
    return quoted + '`';
}

/// A word as a refusal shows it: short, and without what a terminal would act on.
std::string shown(std::string_view word) {
    std::string text;
    for (const char c : word.substr(0, 60)) text += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return word.size() > 60 ? text + "…" : text;
}

/// The program's text of tokens, spaced as the server reads them: a function's name touches its "(".
class Text {
public:
    explicit Text(std::string start) : text_(std::move(start)) {}
    Text& add(std::string_view token) {
        // No blank goes before a bracket or a comma, nor after "(" or an existing blank. Adding
        // INTO, `t`, "(", `a`, ",", `b` and ")" to INSERT gives INSERT INTO `t`(`a`, `b`).
        const bool tight =
            token == "(" || token == ")" || token == "," || text_.empty() || text_.back() == '(' || text_.back() == ' ';
        if (!tight) text_ += ' ';
        text_ += token;
        return *this;
    }
    std::string done() const { return text_ + ';'; }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

/// The tokens of one statement, read from the front.
class Cursor {
public:
    // Keeps a reference to the tokens, so they must not be cleared while the cursor is in use. The
    // start position skips the words of the head that the caller already knows.
    Cursor(const std::vector<Token>& tokens, std::size_t at, std::size_t end_line)
        : tokens_(tokens), at_(at), end_line_(end_line) {}

    bool at_end() const { return at_ == tokens_.size(); }
    const Token* peek(std::size_t ahead = 0) const {
        return at_ + ahead < tokens_.size() ? &tokens_[at_ + ahead] : nullptr;
    }
    // The token before the one taken last: after next() the position is one past the taken token,
    // so the one before it is two back.
    const Token* previous() const { return at_ >= 2 ? &tokens_[at_ - 2] : nullptr; }
    const Token& next() {
        if (at_end()) incomplete();
        return tokens_[at_++];
    }
    // Moves on only when the keyword matches, so callers can try alternatives one after another. A
    // name in backticks is of another kind and is not taken for a keyword.
    bool word(std::string_view keyword) {
        const Token* token = peek();
        if (!token || token->kind != Kind::word || !equal_ascii(token->text, keyword)) return false;
        ++at_;
        return true;
    }
    bool mark(std::string_view mark) {
        const Token* token = peek();
        if (!token || token->kind != Kind::mark || token->text != mark) return false;
        ++at_;
        return true;
    }
    void expect_word(std::string_view keyword) {
        if (!word(keyword)) unexpected();
    }
    void expect_mark(std::string_view expected) {
        if (!mark(expected)) unexpected();
    }
    /// A table's or a column's name, which no database may qualify.
    std::string name() {
        // Both a quoted name and a bare word are accepted, and the text comes back without quotes.
        const Token& token = next();
        if (token.kind != Kind::name && token.kind != Kind::word) refuse_token(token, not_a_dump_statement);
        if (token.text.empty()) refuse_token(token, "prázdné jméno:");
        // A dot after the name would make it a database's name, as in `other`.`t`, and the
        // statement would reach beyond the database being loaded.
        if (const Token* dot = peek(); dot && dot->kind == Kind::mark && dot->text == ".")
            refuse_token(token, "jméno tabulky s databází, které by sahalo mimo databázi praxe:", token.text + ".");
        return token.text;
    }
    /// Items separated by commas to the statement's end, the commas written to `text`.
    template <class Item>
    void each_of_list(Text& text, Item item) {
        // Asks for an item first and for the end afterwards, so an empty list and a list that ends
        // in a comma both fail inside the item.
        for (;;) {
            item();
            if (at_end()) return;
            expect_mark(",");
            text.add(",");
        }
    }
    // When the tokens have run out the statement is reported as incomplete, since there is no
    // token to show.
    [[noreturn]] void unexpected() {
        if (at_end()) incomplete();
        refuse_token(tokens_[at_], not_a_dump_statement);
    }
    [[noreturn]] void incomplete() const {
        fail("soubor SQL v záloze obsahuje neúplný příkaz (končí na řádku {})", end_line_);
    }
    [[noreturn]] static void refuse_token(const Token& token, std::string_view what, std::string_view word = {}) {
        fail("soubor SQL v záloze obsahuje na řádku {} {} „{}“", token.line, what,
             shown(word.empty() ? std::string_view(token.text) : word));
    }

private:
    const std::vector<Token>& tokens_;
    std::size_t at_;
    std::size_t end_line_;
};

/// Words that begin a key or a check of a table's definition, rather than a column.
constexpr std::string_view key_words = " CHECK CONSTRAINT FOREIGN FULLTEXT INDEX KEY PERIOD PRIMARY SPATIAL UNIQUE ";

/// Whether a name may stand before "(": only that of an index or of the table that a key refers to.
bool names_a_key(const Token* before) {
    // Allows KEY `i` (`c`) and REFERENCES `t` (`c`). With any other word before it, a name
    // followed by "(" is treated as a function call.
    if (!before || before->kind != Kind::word) return false;
    for (const std::string_view word : {"KEY", "INDEX", "REFERENCES", "UNIQUE"}) {
        if (equal_ascii(before->text, word)) return true;
    }
    return false;
}

}  // namespace

// The server's version decides which conditional comments are read, and the bound is the longest
// statement that may be sent.
DumpReader::DumpReader(DumpSink sink, unsigned long server_version, std::size_t statement_bound)
    : sink_(std::move(sink)), server_version_(server_version), statement_bound_(statement_bound) {}

// Reports the line the reading has reached. Once a statement is complete, its tokens are refused
// through Cursor::refuse_token, which uses the line where the token was read.
void DumpReader::refuse(std::string_view what, std::string_view word) const {
    fail("soubor SQL v záloze obsahuje na řádku {} {} „{}“", line_, what, shown(word));
}

void DumpReader::refuse_here(std::string_view what) const {
    fail("soubor SQL v záloze obsahuje na řádku {} {}", line_, what);
}

// The pieces may be cut anywhere, even within a name or an escape: what is unfinished stays in the
// members and the next call goes on from there.
void DumpReader::feed(std::string_view bytes) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    if (!started_) {
        // An editor's byte-order mark.
        static constexpr std::string_view mark = "\xEF\xBB\xBF";
        while (at < end && word_.size() < 3 && *at == mark[word_.size()]) word_ += *at++;
        // The piece ended before the mark could be told from other text; the bytes matched so far
        // wait in word_.
        if (at == end && word_.size() < 3) return;
        // Either none or all three bytes of the mark must be there. A part of it followed by
        // something else is refused.
        if (word_.size() != 0 && word_.size() != 3) refuse_here("znak, který do příkazů SQL nepatří");
        // The mark must not remain as the beginning of the first word.
        word_.clear();
        started_ = true;
    }
    while (at < end) step(at, end);
}

// Does one step of the current state and needs at least one byte. A state that finds a byte
// belonging to what follows changes the state without taking it, and the next step reads that byte
// again. A state that runs out of bytes returns and stays as it is.
void DumpReader::step(const char*& at, const char* end) {
    switch (state_) {
        case State::code:
            // The fast path over rows does not report values to the sink, so it is used only when
            // no column of this INSERT is watched. It stops at the first byte that it leaves to
            // the reading by tokens.
            if (streaming_ && watched_index_ == SIZE_MAX) {
                stream_plain_rows(at, end);
                if (at == end) return;
            }
            code_byte(*at++);
            return;
        case State::word:
            while (at < end && is_word_byte(*at)) {
                word_ += *at++;
                if (word_.size() > word_limit) refuse("slovo delší, než SQL připouští:", word_);
            }
            if (at == end) return;
            // A single letter x, b or n directly before a quote belongs to the literal: x'4A',
            // b'01' or N'text'. Setting bit 0x20 turns a capital into a small letter, so 0x58 (X)
            // becomes 0x78 (x).
            if (*at == '\'' && word_.size() == 1) {
                const char letter = static_cast<char>(word_[0] | 0x20);
                if (letter == 'x' || letter == 'b' || letter == 'n') {
                    ++at;
                    const Kind kind = letter == 'x' ? Kind::hex : letter == 'b' ? Kind::bits : Kind::text;
                    // The letter is sent in the case in which the dump has it.
                    begin_literal(kind, std::string(1, word_[0]) + "'", '\'');
                    state_ = kind == Kind::text ? State::text : State::hex_number;
                    return;
                }
            }
            end_word();
            return;
        // number_ records how much of a number has been read, so that a number cut by the end of a
        // piece continues correctly. It is kept as text and not converted, so no digits are lost.
        case State::number: {
            const char c = *at;
            const auto take = [&](Number next) {
                word_ += *at++;
                number_ = next;
                if (word_.size() > word_limit) refuse("číslo delší, než SQL připouští:", word_);
            };
            switch (number_) {
                case Number::zero:
                    // Only a small x or b makes a literal here. 0X1 finds no match among the
                    // cases, meets a letter and goes on as a word.
                    if (c == 'x' || c == 'b') {
                        ++at;
                        // The quote of 0 marks a literal without quotes, which ends where its
                        // digits end.
                        begin_literal(c == 'x' ? Kind::hex : Kind::bits, c == 'x' ? "0x" : "0b", 0);
                        state_ = State::hex_number;
                        return;
                    }
                    [[fallthrough]];
                case Number::digits:
                    if (is_digit(c)) return take(Number::digits);
                    if (c == '.') return take(Number::fraction);
                    if (c == 'e' || c == 'E') return take(Number::exponent);
                    break;
                case Number::fraction:
                    if (is_digit(c)) return take(Number::fraction);
                    if (c == 'e' || c == 'E') return take(Number::exponent);
                    break;
                case Number::exponent:
                    if (is_digit(c)) return take(Number::exponent_digits);
                    if (c == '+' || c == '-') return take(Number::exponent_sign);
                    break;
                case Number::exponent_sign:
                    if (is_digit(c)) return take(Number::exponent_digits);
                    // After 1e+ a digit must follow.
                    refuse("neúplné číslo:", word_);
                case Number::exponent_digits:
                    if (is_digit(c)) return take(Number::exponent_digits);
                    break;
            }
            if (is_word_byte(c)) {
                // Such as `1db`: a name that begins with digits.
                if (number_ == Number::fraction || number_ == Number::exponent_digits)
                    refuse("číslo, které pokračuje písmeny:", word_ + c);
                state_ = State::word;
                return;
            }
            end_number();
            return;
        }
        case State::hex_number: {
            const bool bits = literal_kind_ == Kind::bits;
            const char* digits = at;
            while (at < end && (bits ? (*at == '0' || *at == '1') : is_hex_digit(*at))) ++at;
            // The digits are passed on piece by piece; literal_size_ counts them without the
            // opening, which the checks below rely on.
            literal_bytes(std::string_view(digits, static_cast<std::size_t>(at - digits)));
            if (at == end) return;
            if (quote_ == '\'') {
                if (*at != '\'') refuse("šestnáctkový nebo dvojkový zápis s cizím znakem:", std::string(1, *at));
                ++at;
                // In quotes two digits make a byte, so x'ABC' is refused. Without quotes 0xABC is
                // accepted.
                if (literal_kind_ == Kind::hex && literal_size_ % 2 != 0)
                    refuse_here("šestnáctkový zápis s lichým počtem číslic");
                end_literal("'");
            } else {
                // Without quotes the literal must have a digit and must not run into a word: both
                // 0x alone and 0x1G are refused.
                if (is_word_byte(*at) || literal_size_ == 0)
                    refuse("šestnáctkový nebo dvojkový zápis s cizím znakem:", std::string(1, *at));
                end_literal("");
            }
            state_ = State::code;
            return;
        }
        // Passes on the longest run of ordinary bytes at once and then deals with the one byte
        // that ended it. A quote may be the end or the first half of a doubled quote, so the next
        // byte decides.
        case State::text: {
            const char* piece = at;
            while (at < end && *at != quote_ && *at != '\\' && *at != '\0' && *at != '\n' && *at != '\r') ++at;
            literal_bytes(std::string_view(piece, static_cast<std::size_t>(at - piece)));
            if (at == end) return;
            const char c = *at++;
            if (c == '\0') {
                // The client takes a zero byte for the line's end: the server reads the same as an escape.
                literal_bytes("\\0");
            } else if (c == '\n') {
                // A line break as its escape, so that the statement stays on its one line.
                ++line_;
                literal_bytes("\\n");
            } else if (c == '\r') {
                literal_bytes("\\r");
            } else {
                state_ = c == '\\' ? State::text_escape : State::text_quote;
            }
            return;
        }
        // The byte after a backslash is taken together with it, so an escaped quote does not end
        // the text. The pair is passed on unchanged except for a zero byte and line breaks.
        case State::text_escape: {
            const char c = *at++;
            if (c == '\0') {
                literal_bytes("\\0");
            } else if (c == '\n' || c == '\r') {
                // An escaped line break is a line break, sent as its escape.
                if (c == '\n') ++line_;
                literal_bytes(c == '\n' ? "\\n" : "\\r");
            } else {
                const char escaped[2] = {'\\', c};
                literal_bytes(std::string_view(escaped, 2));
            }
            state_ = State::text;
            return;
        }
        // Two quotes in a row are one quote within the text and stay doubled: 'it''s' is sent as
        // it is. After any other byte the text is over, and that byte is left for the next step.
        case State::text_quote:
            if (*at == quote_) {
                ++at;
                const char doubled[2] = {quote_, quote_};
                literal_bytes(std::string_view(doubled, 2));
                state_ = State::text;
                return;
            }
            end_literal(std::string_view(&quote_, 1));
            state_ = State::code;
            return;
        // The quotes are left out, so word_ holds the name itself.
        case State::name:
            while (at < end && *at != '`') {
                if (*at == '\0' || *at == '\n' || *at == '\r') refuse_here("jméno s řídicím znakem");
                word_ += *at++;
                if (word_.size() > word_limit) refuse("jméno delší, než SQL připouští:", word_);
            }
            if (at == end) return;
            ++at;
            state_ = State::name_quote;
            return;
        case State::name_quote:
            // A doubled backtick stands for one in the name, so `a``b` is kept as a`b.
            if (*at == '`') {
                word_ += *at++;
                state_ = State::name;
                return;
            }
            state_ = State::code;
            token(Kind::name, std::move(word_));
            // A moved-from string may hold anything, and word_ is used again for the next token.
            word_.clear();
            return;
        case State::variable:
            // A second "@" is accepted only directly after the first. In @@session.sql_mode the
            // variable ends at the dot, and read_setting joins the parts.
            if (word_ == "@" && *at == '@') {
                word_ += *at++;
                return;
            }
            if (is_word_byte(*at)) {
                word_ += *at++;
                if (word_.size() > word_limit) refuse("slovo delší, než SQL připouští:", word_);
                return;
            }
            // An "@" without a name after it is refused. This also ensures that read_setting finds
            // a character other than "@" in the name.
            if (word_ == "@" || word_ == "@@") refuse("proměnnou, jakou záloha tabulek nepoužívá:", word_ + *at);
            state_ = State::code;
            token(Kind::variable, std::move(word_));
            word_.clear();
            return;
        case State::dash:
            if (*at == '-') {
                ++at;
                state_ = State::dashes;
                return;
            }
            state_ = State::code;
            token(Kind::mark, "-");
            return;
        case State::dashes:
            // The server takes two dashes for a comment only before a blank or a control
            // character; 5--1 is arithmetic. The byte is not taken here, so a line break right
            // after the dashes still ends the comment and is counted.
            if (static_cast<unsigned char>(*at) > 0x20) refuse("dvě pomlčky, které nezačínají komentář:", "--");
            comment_ = "--";
            state_ = State::line_comment;
            return;
        case State::slash:
            if (*at == '*') {
                ++at;
                // One flag records an open conditional comment, so a comment inside another is
                // refused rather than tracked.
                if (in_versioned_) refuse_here("komentář uvnitř podmíněného komentáře /*!…*/");
                state_ = State::comment_start;
                return;
            }
            state_ = State::code;
            token(Kind::mark, "/");
            return;
        case State::comment_start:
            if (*at == '!' || *at == 'M') {
                comment_m_ = *at == 'M';
                version_digits_.clear();
                state_ = comment_m_ ? State::comment_m : State::version;
                ++at;
                return;
            }
            state_ = State::block_comment;
            return;
        case State::comment_m:
            if (*at == '!') {
                ++at;
                state_ = State::version;
                return;
            }
            state_ = State::block_comment;
            return;
        case State::version:
            // A version has five or six digits, such as 40101 for 4.1.1 or 100100 for 10.1.0. A
            // seventh digit is left as the comment's code.
            if (is_digit(*at) && version_digits_.size() < 6) {
                version_digits_ += *at++;
                return;
            }
            end_version();
            return;
        case State::line_comment: {
            const char* stop = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            const char* piece_end = stop ? stop : end;
            // Only the first 40 bytes are kept, enough to recognise the dump's own first and last
            // lines; they add up across pieces when a comment is cut.
            if (comment_.size() < 40)
                comment_.append(at,
                                std::min<std::size_t>(40 - comment_.size(), static_cast<std::size_t>(piece_end - at)));
            at = piece_end;
            if (!stop) return;
            ++at;
            ++line_;
            // Any token or literal that comes later clears this again, so it holds at the end only
            // when nothing followed the closing line.
            if (comment_.starts_with("-- Dump completed")) ended_completed_ = true;
            // The header counts only before the first statement has been sent and outside a
            // statement. It obliges finish to look for the closing line.
            if (statements_ == 0 && tokens_.empty() &&
                (comment_.starts_with("-- MariaDB dump") || comment_.starts_with("-- MySQL dump")))
                header_named_dump_ = true;
            comment_.clear();
            state_ = State::code;
            return;
        }
        case State::block_comment:
            while (at < end && *at != '*') {
                if (*at == '\n') ++line_;
                ++at;
            }
            if (at == end) return;
            ++at;
            state_ = State::block_star;
            return;
        case State::block_star:
            if (*at == '/') {
                ++at;
                state_ = State::code;
            } else if (*at == '*') {
                ++at;
            } else {
                // The byte is not taken, so a line break after a star is still counted.
                state_ = State::block_comment;
            }
            return;
        // Inside a conditional comment a star may be the first half of its end. Followed by
        // anything else it was an ordinary star.
        case State::versioned_star:
            if (*at == '/') {
                ++at;
                in_versioned_ = false;
                state_ = State::code;
                return;
            }
            state_ = State::code;
            token(Kind::mark, "*");
            return;
        case State::operators:
            // Takes up to three characters, the length of the longest operator, <=>, and then
            // checks the whole against the list.
            if (word_.size() < 3 &&
                (*at == '<' || *at == '>' || *at == '=' || *at == '!' || *at == '|' || *at == '&')) {
                word_ += *at++;
                return;
            }
            state_ = State::code;
            if (!listed(operators, word_)) refuse("znaménko, jaké SQL nezná:", word_);
            token(Kind::mark, std::move(word_));
            word_.clear();
            return;
    }
}

// Passes whole runs of rows to send instead of one token at a time. It keeps row_ and value_index_
// as stream_token would, so either can take over at any value, comma or bracket. Bytes from run up
// to at are checked but not yet sent; whatever is not plain is left at the position for the slower
// reading.
void DumpReader::stream_plain_rows(const char*& at, const char* const end) {
    const char* run = at;
    const auto flush = [&] {
        if (at > run) {
            // Rows after the dump's closing line take away its meaning, as token does for other
            // text.
            ended_completed_ = false;
            send(std::string_view(run, static_cast<std::size_t>(at - run)));
        }
        run = at;
    };
    // A number that ends before the next value or the row's end; NULL as the reading writes it.
    const auto plain_value = [&]() -> const char* {
        const char* p = at;
        if (*p == 'N') {
            // Five bytes are needed: the word and the byte that shows that it has ended. A
            // small-letter null is left to stream_token, which sends it in capitals.
            if (end - p < 5 || std::string_view(p, 4) != "NULL") return nullptr;
            p += 4;
        } else {
            if (*p == '-') ++p;
            const char* const number = p;
            while (p < end && is_digit(*p)) ++p;
            // A lone minus sign, and below a point without digits after it, are left to the
            // reading.
            if (p == number) return nullptr;
            if (p < end && *p == '.') {
                const char* const fraction = ++p;
                while (p < end && is_digit(*p)) ++p;
                if (p == fraction) return nullptr;
            }
            // A longer one is refused by the reading.
            if (static_cast<std::size_t>(p - number) > word_limit) return nullptr;
        }
        // The byte after the value must be in this piece. A number at the very end may go on in
        // the next one, so the state machine collects it. For "-12.50)" the result points at the
        // bracket.
        return p < end && (*p == ',' || *p == ')') ? p : nullptr;
    };
    // A text in single quotes that reaches the server as it stands: no line break or zero byte in it.
    const auto plain_text = [&]() -> const char* {
        for (const char* p = at + 1; p < end; ++p) {
            switch (*p) {
                case '\\':
                    // The escaped byte is skipped without a look at whether it is a quote. Zero
                    // bytes and line breaks need rewriting, so they end the fast path.
                    if (++p == end || *p == '\0' || *p == '\n' || *p == '\r') return nullptr;
                    break;
                case '\'':
                    // The next byte is not here yet, so this quote may still be the first of a
                    // doubled pair.
                    if (p + 1 == end) return nullptr;
                    if (p[1] != '\'') return p + 1;
                    ++p;
                    break;
                case '\0':
                case '\n':
                case '\r':
                    return nullptr;
                default:
                    break;
            }
        }
        // The text goes on beyond this piece. The position is still at its opening quote, so the
        // state machine reads it from the beginning.
        return nullptr;
    };
    while (at < end) {
        const char c = *at;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // Blanks between tokens are not sent: what came before goes out and a new run starts
            // after them. Line breaks are still counted for the messages.
            flush();
            if (c == '\n') ++line_;
            run = ++at;
            continue;
        }
        switch (row_) {
            case Row::open:
                if (c != '(') return flush();
                ++at;
                row_ = Row::value;
                value_index_ = 0;
                continue;
            case Row::value: {
                const char* after = c == '\'' ? plain_text() : plain_value();
                // Nothing of the value has been taken, and row_ still says that a value is due.
                if (!after) return flush();
                at = after;
                row_ = Row::after_value;
                continue;
            }
            case Row::after_value:
                if (c == ',') {
                    row_ = Row::value;
                    ++value_index_;
                } else if (c == ')') {
                    row_ = Row::after_row;
                } else {
                    return flush();
                }
                ++at;
                continue;
            case Row::after_row:
                // Where the statement's part is full, the reading ends it.
                if (c != ',' || statement_size_ + static_cast<std::size_t>(at - run) >= insert_part_size)
                    return flush();
                ++at;
                row_ = Row::open;
                continue;
            // These two places arise only in stream_token, and it finishes the value.
            case Row::signed_value:
            case Row::introduced:
                return flush();
        }
    }
    flush();
}

// Decides by its first byte what begins outside literals and comments. Blanks are dropped, single
// marks become tokens at once, and anything longer sets the state that collects it.
void DumpReader::code_byte(char c) {
    switch (c) {
        case '\n':
            ++line_;
            return;
        case ' ':
        case '\t':
        case '\r':
        case '\f':
        case '\v':
            return;
        // A double quote opens a text just as a single one does. The server agrees only while
        // ANSI_QUOTES is off, which is why read_setting refuses that mode.
        case '\'':
        case '"':
            begin_literal(Kind::text, std::string(1, c), c);
            state_ = State::text;
            return;
        case '`':
            word_.clear();
            state_ = State::name;
            return;
        case '@':
            word_ = "@";
            state_ = State::variable;
            return;
        case '-':
            state_ = State::dash;
            return;
        case '/':
            state_ = State::slash;
            return;
        case '#':
            comment_ = "#";
            state_ = State::line_comment;
            return;
        case '*':
            // Inside a conditional comment the next byte must tell whether this star closes it.
            if (in_versioned_) {
                state_ = State::versioned_star;
            } else {
                token(Kind::mark, "*");
            }
            return;
        case '<':
        case '>':
        case '=':
        case '!':
        case '|':
        case '&':
            word_ = c;
            state_ = State::operators;
            return;
        case ';':
            end_statement();
            return;
        case '(':
        case ')':
        case ',':
        case '.':
        case '+':
        case '%':
        case '^':
        case '~':
            token(Kind::mark, std::string(1, c));
            return;
        default:
            break;
    }
    if (is_digit(c)) {
        word_ = c;
        // A leading 0 gets a state of its own because 0x and 0b may follow.
        number_ = c == '0' ? Number::zero : Number::digits;
        state_ = State::number;
        return;
    }
    if (is_word_byte(c)) {
        word_ = c;
        state_ = State::word;
        return;
    }
    // Outside a literal a backslash starts a command of the command-line client and not SQL.
    if (c == '\\') refuse("příkaz klienta, který do zálohy tabulek nepatří:", "\\");
    refuse("znak, který do příkazů SQL nepatří:", fmt::format("0x{:02X}", static_cast<unsigned char>(c)));
}

void DumpReader::end_word() {
    state_ = State::code;
    token(Kind::word, std::move(word_));
    word_.clear();
}

void DumpReader::end_number() {
    state_ = State::code;
    token(Kind::number, std::move(word_));
    word_.clear();
}

// Decides whether the code in a conditional comment is read as statements or skipped like any
// other comment.
void DumpReader::end_version() {
    const std::size_t digits = version_digits_.size();
    if (digits >= 1 && digits <= 4) {
        // Not a version: the digits are the comment's first code.
        in_versioned_ = true;
        word_ = version_digits_;
        number_ = Number::digits;
        state_ = State::number;
        return;
    }
    // No digits give 0, which no server is below, so the code is read. Six digits at most cannot
    // overflow the number.
    const unsigned long version = digits == 0 ? 0 : std::stoul(version_digits_);
    // MariaDB skips MySQL's own versions 5.7 and 8, and every version above its own.
    const bool mysql_only = !comment_m_ && digits == 5 && version >= 50700;
    if (!mysql_only && version <= server_version_) {
        in_versioned_ = true;
        state_ = State::code;
    } else {
        state_ = State::block_comment;
    }
}

// Starts a literal in either of two ways: while rows are streamed it goes straight to the output,
// otherwise it becomes a token with its quotes.
void DumpReader::begin_literal(Kind kind, std::string_view opening, char quote) {
    ended_completed_ = false;
    literal_kind_ = kind;
    literal_size_ = 0;
    quote_ = quote;
    if (streaming_) {
        // A literal may stand where a value is due or after an introducer such as _binary, and not
        // after a sign.
        if (row_ != Row::value && row_ != Row::introduced) refuse("hodnotu na místě, kde ji příkaz nemá:", opening);
        // Set at the start although the literal is still open: until it closes, its bytes go
        // through the literal's own states, which do not look at row_.
        row_ = Row::after_value;
        send(opening);
        return;
    }
    // A statement begins with words, so a literal before its kind is known is refused.
    if (!reading_chosen_) refuse(not_a_dump_statement, opening);
    tokens_.push_back({kind, std::string(opening), line_});
    statement_bytes_ += opening.size();
}

// Called with pieces of any length, so the limit on the statement's size is tested as the literal
// grows and not after it has ended.
void DumpReader::literal_bytes(std::string_view bytes) {
    if (bytes.empty()) return;
    literal_size_ += bytes.size();
    if (streaming_) {
        send(bytes);
        return;
    }
    statement_bytes_ += bytes.size();
    if (statement_bytes_ > statement_limit) refuse_here("příkaz delší než 1 MB, jaký záloha tabulek nepíše");
    tokens_.back().text += bytes;
}

void DumpReader::end_literal(std::string_view closing) {
    if (streaming_) {
        send(closing);
    } else {
        tokens_.back().text += closing;
    }
}

// The one place where finished words, names, numbers and marks arrive. During rows they go to
// stream_token; otherwise they are kept for the reading at the semicolon.
void DumpReader::token(Kind kind, std::string text) {
    ended_completed_ = false;
    if (streaming_) {
        stream_token({kind, std::move(text), line_});
        return;
    }
    // The first token gives the statement its line, which the messages and the placing of the
    // output use.
    if (tokens_.empty()) statement_line_ = line_;
    // One is added for each token, so that a long series of very short tokens reaches the limit
    // too.
    statement_bytes_ += text.size() + 1;
    if (statement_bytes_ > statement_limit) refuse_here("příkaz delší než 1 MB, jaký záloha tabulek nepíše");
    tokens_.push_back({kind, std::move(text), line_});
    if (!reading_chosen_) {
        choose_reading();
    } else if (reading_ == Reading::insert && kind == Kind::word && equal_ascii(tokens_.back().text, "VALUES")) {
        begin_streaming();
    }
}

// Called after each token until a kind is found. "INSERT" may still become "INSERT INTO", so the
// reading waits; "INSERT DELAYED" begins no known head and is refused at that word.
void DumpReader::choose_reading() {
    std::string head;
    for (const Token& token : tokens_) {
        if (token.kind != Kind::word) refuse(not_a_dump_statement, token.text);
        if (!head.empty()) head += ' ';
        head += upper(token.text);
    }
    bool possible = false;
    for (const StatementKind& kind : statement_kinds) {
        if (kind.head == head) {
            reading_ = kind.reading;
            reading_chosen_ = true;
            return;
        }
        // The added blank makes whole words count, so "CREATE TAB" is not accepted as the
        // beginning of "CREATE TABLE".
        if (kind.head.starts_with(head + ' ')) possible = true;
    }
    if (!possible) refuse(not_a_dump_statement, tokens_.back().text);
}

// Every part of the program's text for the client passes through here, where its size is measured,
// a copy kept if asked for, and its lines counted. The sizes are those of the text sent and not of
// the dump's.
void DumpReader::send(std::string_view text) {
    statement_size_ += text.size();
    if (statement_size_ > statement_bound_) {
        // Beyond the bound the text is only counted, so that end_sent_statement can name the
        // statement's full size.
        oversized_ = true;
        return;
    }
    if (keeping_) {
        // Tested before the text is added, so the kept copy does not exceed its bound.
        if (kept_.size() + text.size() > sink_.kept_bound) {
            fail("soubor SQL v záloze obsahuje příkaz na tabulce `{}` delší, než jaký program zapisuje (na řádku {})",
                 sink_.kept_table, statement_line_);
        }
        kept_ += text;
    }
    // A reading that sends nothing only judges the statements and their sizes.
    if (text.empty() || !sink_.write) return;
    out_line_ += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    out_ += text;
    line_open_ = text.back() != '\n';
    // The text is handed over wherever it stands, also in the middle of a statement.
    if (out_.size() >= flush_size) {
        sink_.write(out_);
        out_.clear();
    }
}

void DumpReader::start_statement_output() {
    // Each statement on the line where the dump has it, so that the server's "at line" is the dump's.
    if (!sink_.write) {
        statement_size_ = 0;
    } else if (out_line_ < statement_line_) {
        out_.append(statement_line_ - out_line_, '\n');
        out_line_ = statement_line_;
        line_open_ = false;
    } else {
        start_new_line();
    }
    statement_size_ = 0;
}

// Also resets the size, because what follows is measured as a statement of its own.
void DumpReader::start_new_line() {
    if (line_open_) {
        out_ += '\n';
        ++out_line_;
        line_open_ = false;
    }
    statement_size_ = 0;
}

// Called once a statement's text is complete, for each part of a divided INSERT too. The size is
// judged first, so an oversized statement is neither counted nor kept.
void DumpReader::end_sent_statement() {
    if (oversized_) {
        const auto size = static_cast<std::int64_t>(statement_size_);
        const auto bound = static_cast<std::int64_t>(statement_bound_);
        fail(
            "soubor SQL v záloze obsahuje na řádku {} {}, delší, než databázový server přijme (nejvýše {}, "
            "max_allowed_packet)",
            statement_line_, "příkaz o " + counted(size, {"bajtu", "bajtech", "bajtech"}),
            counted(bound, {"bajt", "bajty", "bajtů"}));
    }
    ++statements_;
    if (keeping_) {
        // The sink gets whole statements only, and the copy starts empty for the next part.
        sink_.keep(kept_);
        kept_.clear();
    }
}

// Must be called before the statement's text is sent, since send copies only while keeping_ is
// set. end_statement switches it off again.
void DumpReader::keep_if_on(const std::string& table) {
    keeping_ = sink_.keep && table == sink_.kept_table;
    kept_.clear();
}

void DumpReader::send_statement(std::string_view text) {
    start_statement_output();
    send(text);
    end_sent_statement();
}

// Returns what is known of the table and creates the entry at its first mention. The recorded line
// stays that of the first mention.
DumpTable& DumpReader::seen(const std::string& table, std::size_t line) {
    auto [found, added] = tables_.try_emplace(table);
    if (added) {
        if (tables_.size() > table_limit) refuse("více tabulek, než má databáze praxe:", table);
        found->second.line = line;
    }
    return found->second;
}

void DumpReader::name_column(DumpTable& held, const std::string& table, const std::string& column, std::size_t line) {
    // A column counts once for its table: later mentions return here and keep the first line.
    if (!held.named.try_emplace(column, line).second) return;
    // What the dump names is kept until the whole dump has been read: so many names are no table's.
    if (held.named.size() > column_limit) {
        fail("soubor SQL v záloze obsahuje na řádku {} {}", line,
             fmt::format("sloupec tabulky `{}`, jímž záloha u tabulky pojmenovává víc různých sloupců, než může mít "
                         "kterákoli tabulka programu (nejvýše {})",
                         shown(table), column_limit));
    }
    // Counts across all tables, so many tables with few columns each are bounded as well.
    if (++named_columns_ > named_limit) {
        fail("soubor SQL v záloze obsahuje na řádku {} {}", line,
             fmt::format("sloupec, jímž záloha pojmenovává víc různých sloupců, než mají všechny tabulky programu "
                         "dohromady, a to mnohonásobně (nejvýše {})",
                         named_limit));
    }
}

// For a table that is used without having been replaced by this dump. Its first use hands over the
// text so far and then tells the sink; a table that DROP or CREATE named before returns at once.
void DumpReader::meet(const std::string& table) {
    if (replaced_tables_.contains(table) || met_tables_.contains(table)) return;
    if (met_tables_.size() + replaced_tables_.size() >= table_limit)
        refuse("více tabulek, než má databáze praxe:", table);
    met_tables_.insert(table);
    seen(table, statement_line_);
    // What came before has reached the client, its line ended since the client runs only whole lines, so that none
    // of its locks waits for the text still held here.
    if (sink_.write && (!out_.empty() || statements_ > 0)) {
        start_new_line();
        sink_.write(out_);
        out_.clear();
    }
    // Told only after the earlier text has gone out, and before the statement that uses the table
    // is sent.
    if (sink_.meets_table) sink_.meets_table(table);
}

// Records that the dump empties and refills this table, so a later LOCK or INSERT on it does not
// count as meeting it.
void DumpReader::replaced(const std::string& table) {
    seen(table, statement_line_).defined = true;
    if (replaced_tables_.contains(table)) return;
    if (met_tables_.size() + replaced_tables_.size() >= table_limit)
        refuse("více tabulek, než má databáze praxe:", table);
    replaced_tables_.insert(table);
}

void DumpReader::end_statement() {
    ended_completed_ = false;
    if (streaming_) {
        // Only a closed row may end the statement: "VALUES;" and "(1,2),;" both stop where a row
        // is due. The head and earlier rows have already been sent.
        if (row_ != Row::after_row) refuse_here("neúplný příkaz INSERT");
        send(";");
        streaming_ = false;
        end_sent_statement();
    } else if (!tokens_.empty()) {
        // Too few words to name a statement, such as "CREATE;". The cursor stands at the end, so
        // this is reported as an incomplete statement. A lone semicolon has no tokens and does
        // nothing.
        if (!reading_chosen_) Cursor(tokens_, tokens_.size(), line_).unexpected();
        switch (reading_) {
            case Reading::drop_table:
                read_drop_table();
                break;
            case Reading::create_table:
                read_create_table();
                break;
            case Reading::insert:
                // Without VALUES: the head reading says where it goes wrong.
                read_insert_head();
                fail("soubor SQL v záloze obsahuje na řádku {} příkaz INSERT bez VALUES", statement_line_);
            case Reading::lock_tables:
                read_lock_tables();
                break;
            case Reading::unlock_tables:
                read_unlock_tables();
                break;
            case Reading::alter_keys:
                read_alter_keys();
                break;
            case Reading::setting:
                read_setting();
                break;
            case Reading::own_database:
                read_own_database();
                break;
        }
    }
    // Cleared for the next statement only now, because the readings and their cursors refer to
    // these tokens.
    tokens_.clear();
    statement_bytes_ = 0;
    reading_chosen_ = false;
    keeping_ = false;
}

// The head is read while its tokens are still there; then they are dropped, and rows pass through
// stream_token and the literal functions without being collected.
void DumpReader::begin_streaming() {
    read_insert_head();
    tokens_.clear();
    streaming_ = true;
    row_ = Row::open;
}

// Checks one token against the place in the row that row_ names and sends it on. A row runs from
// open through value and after_value to after_row, and a comma leads back to value or open. Only
// constants are accepted as values, so calls and column names are refused.
void DumpReader::stream_token(const Token& token) {
    const auto is_mark = [&](std::string_view mark) { return token.kind == Kind::mark && token.text == mark; };
    const auto refused = [&] { Cursor::refuse_token(token, "hodnotu, která není konstantou:"); };
    switch (row_) {
        case Row::open:
            if (!is_mark("(")) refused();
            send("(");
            row_ = Row::value;
            value_index_ = 0;
            return;
        case Row::value:
            if (token.kind == Kind::number) {
                // Reported before it is sent. Only an unsigned number arrives here; signs,
                // keywords and literals take other ways.
                if (value_index_ == watched_index_) sink_.watched_value(token.text);
                send(token.text);
                row_ = Row::after_value;
            } else if (is_mark("-") || is_mark("+")) {
                send(token.text);
                row_ = Row::signed_value;
            } else if (token.kind == Kind::word) {
                const std::string word = upper(token.text);
                if (word == "NULL" || word == "TRUE" || word == "FALSE" || word == "DEFAULT") {
                    send(word);
                    row_ = Row::after_value;
                } else if (listed_ignoring_case(introducers, token.text)) {
                    send(token.text);
                    // Keeps the introducer apart from the literal that follows, as in _binary 'x'.
                    send(" ");
                    row_ = Row::introduced;
                } else {
                    refused();
                }
            } else {
                refused();
            }
            return;
        case Row::signed_value:
            if (token.kind != Kind::number) refused();
            send(token.text);
            row_ = Row::after_value;
            return;
        // The literal after an introducer comes through begin_literal, so any token here is out of
        // place.
        case Row::introduced:
            refused();
            return;
        case Row::after_value:
            if (is_mark(",")) {
                send(",");
                row_ = Row::value;
                ++value_index_;
            } else if (is_mark(")")) {
                send(")");
                row_ = Row::after_row;
            } else {
                refused();
            }
            return;
        case Row::after_row:
            if (!is_mark(",")) refused();
            // Tested between rows, so a part may exceed the size by its last row. At 262144 bytes
            // or more the comma becomes a semicolon and a new line repeats the head.
            if (statement_size_ >= insert_part_size) {
                // The rows so far end as a statement of their own, and the rest follow under the same head.
                send(";");
                end_sent_statement();
                start_new_line();
                send(insert_head_);
            } else {
                send(",");
            }
            // A comma calls for another row in both cases, whether or not a new statement was
            // begun.
            row_ = Row::open;
            return;
    }
}

// The end of the input closes a token that could have gone on, just as a following blank would.
// What needs a closing sign and has none is refused as a dump that was cut short.
void DumpReader::finish() {
    // The input ended within the byte-order mark.
    if (!started_ && !word_.empty()) refuse_here("znak, který do příkazů SQL nepatří");
    switch (state_) {
        case State::word:
            end_word();
            break;
        case State::number:
            if (number_ == Number::exponent_sign) refuse("neúplné číslo:", word_);
            end_number();
            break;
        case State::hex_number:
            // A literal in quotes cannot be complete here, and 0x needs at least one digit.
            if (quote_ == '\'' || literal_size_ == 0) refuse_here("neúplný šestnáctkový nebo dvojkový zápis");
            end_literal("");
            break;
        case State::text_quote:
            end_literal(std::string_view(&quote_, 1));
            break;
        case State::name_quote:
            token(Kind::name, std::move(word_));
            break;
        case State::variable:
            token(Kind::variable, std::move(word_));
            break;
        case State::dash:
            token(Kind::mark, "-");
            break;
        case State::slash:
            token(Kind::mark, "/");
            break;
        case State::operators:
            if (!listed(operators, word_)) refuse("znaménko, jaké SQL nezná:", word_);
            token(Kind::mark, std::move(word_));
            break;
        // Nothing is open in these states: a line comment may end with the input instead of a line
        // break.
        case State::code:
        case State::dashes:
        case State::line_comment:
            break;
        default:
            fail("soubor SQL v záloze končí uprostřed textu, jména nebo komentáře (řádek {}), je tedy neúplný", line_);
    }
    // The closing line may lack its line break, and then the line_comment state has not judged it
    // yet.
    if (comment_.starts_with("-- Dump completed")) ended_completed_ = true;
    state_ = State::code;
    if (in_versioned_) fail("soubor SQL v záloze končí uprostřed podmíněného komentáře /*!…*/, je tedy neúplný");
    // The last statement may lack its semicolon and is read as if it had one. Rows that stop in
    // the middle are still refused there.
    if (streaming_ || !tokens_.empty()) end_statement();
    // A dump that introduced itself by its first line must also have its last one. For other files
    // the closing line is not required.
    if (header_named_dump_ && !ended_completed_) fail("soubor SQL v záloze je neúplný (chybí jeho závěr)");
    if (!out_.empty()) {
        // The client runs only whole lines, so the last one has to be ended too. Without
        // sink_.write nothing gathers in out_, so the call is not reached then.
        out_ += '\n';
        sink_.write(out_);
        out_.clear();
    }
}

// The readings of each kind of statement. Each writes the program's own text of what it has read.

void DumpReader::read_drop_table() {
    Cursor c(tokens_, 2, line_);
    if (c.word("IF")) c.expect_word("EXISTS");
    // A throwaway text: each_of_list writes its commas somewhere, and here they are not sent.
    Text commas("");
    std::vector<std::string> tables;
    // The whole list is read before anything is sent, so a fault in a later name leaves no part of
    // the statement in the output.
    c.each_of_list(commas, [&] { tables.push_back(c.name()); });
    // The program's table stays, without the rows that it had.
    for (const std::string& table : tables) {
        // DROP TABLE IF EXISTS `a`, `b` gives two DELETE statements, each on a line of its own.
        replaced(table);
        keep_if_on(table);
        send_statement(fmt::format("DELETE FROM {};", quoted_name(table)));
    }
}

// Checks the definition and notes the order of the columns, which an INSERT without a column list
// needs. Of the definition itself nothing is sent.
void DumpReader::read_create_table() {
    Cursor c(tokens_, 2, line_);
    if (c.word("IF")) {
        c.expect_word("NOT");
        c.expect_word("EXISTS");
    }
    const std::string table = c.name();
    DumpTable& seen_table = seen(table, statement_line_);
    seen_table.defined = true;
    // A second definition of the same table replaces the order of the first.
    seen_table.columns.clear();
    c.expect_mark("(");
    // True at the start of each item between the outer brackets, where a column's name may stand.
    bool item_begins = true;
    // Runs to the bracket that closes the definition. If the tokens run out first, next() reports
    // an incomplete statement.
    for (int depth = 1; depth > 0;) {
        const Token& token = c.next();
        const Token* after = c.peek();
        const bool called = after && after->kind == Kind::mark && after->text == "(";
        // A bare word such as KEY or CONSTRAINT begins a key or a check. The same word in
        // backticks is a column's name.
        if (item_begins &&
            (token.kind == Kind::name || (token.kind == Kind::word && !listed(key_words, upper(token.text))))) {
            seen_table.columns.push_back(token.text);
            if (seen_table.columns.size() > column_limit) {
                fail("soubor SQL v záloze obsahuje na řádku {} {}", statement_line_,
                     fmt::format("definici tabulky `{}` s více sloupci, než může mít kterákoli tabulka programu "
                                 "(nejvýše {})",
                                 shown(table), column_limit));
            }
            name_column(seen_table, table, token.text, token.line);
        }
        item_begins = false;
        switch (token.kind) {
            case Kind::mark:
                if (token.text == "(") ++depth;
                if (token.text == ")") --depth;
                // Only a comma at the outer level starts a new item; the one in DECIMAL(10,2)
                // stands at depth 2.
                if (token.text == "," && depth == 1) item_begins = true;
                if (token.text == ".")
                    Cursor::refuse_token(token, "jméno s databází, které by sahalo mimo databázi praxe:");
                break;
            // Known words and listed functions pass. Another word is taken for a name, which may
            // stand before "(" only where names_a_key allows it, so a call such as SLEEP(5) is
            // refused.
            case Kind::word: {
                const std::string word = upper(token.text);
                if (listed(definition_words, word) || (called && listed(functions, word))) break;
                if (listed_ignoring_case(introducers, token.text)) break;
                if (called && !names_a_key(c.previous()))
                    Cursor::refuse_token(token, "funkci, kterou záloha tabulek nepoužívá:");
                break;
            }
            // A quoted name before "(" could call a stored function, so it too must be the name of
            // an index or of a referred table.
            case Kind::name:
                if (called && !names_a_key(c.previous()))
                    Cursor::refuse_token(token, "funkci, kterou záloha tabulek nepoužívá:");
                break;
            case Kind::variable:
                Cursor::refuse_token(token, "proměnnou, jakou záloha tabulek nepoužívá:");
            default:
                break;
        }
    }
    // Reads options such as ENGINE=InnoDB DEFAULT CHARSET=utf8mb4. Commas between them and the
    // equals sign are optional.
    while (!c.at_end()) {
        if (c.mark(",")) continue;
        const Token& option = c.next();
        if (option.kind != Kind::word) Cursor::refuse_token(option, "volbu tabulky, kterou záloha tabulek nepíše:");
        std::string name = upper(option.text);
        // DEFAULT is only a prefix here, and the option's name is the word after it.
        if (name == "DEFAULT") {
            const Token& next = c.next();
            name = upper(next.text);
            if (next.kind != Kind::word) Cursor::refuse_token(next, "volbu tabulky, kterou záloha tabulek nepíše:");
        }
        if (name == "CHARACTER") {
            c.expect_word("SET");
            name = "CHARACTER SET";
        }
        const auto* found = std::find_if(std::begin(table_options), std::end(table_options),
                                         [&](const TableOption& known) { return known.name == name; });
        if (found == std::end(table_options))
            Cursor::refuse_token(option, "volbu tabulky, kterou záloha tabulek nepíše:");
        c.mark("=");
        const Token& value = c.next();
        switch (found->value) {
            case OptionValue::engine:
                if (value.kind != Kind::word || !listed_ignoring_case(engines, value.text))
                    Cursor::refuse_token(value, "úložiště tabulky, které obnova nepřijímá:");
                break;
            case OptionValue::number:
                if (value.kind == Kind::number) {
                    // Kept as the digits of the dump and not converted to a number.
                    if (name == "AUTO_INCREMENT") seen_table.auto_increment = value.text;
                } else if (value.kind != Kind::word || !equal_ascii(value.text, "DEFAULT")) {
                    Cursor::refuse_token(value, "hodnotu volby tabulky, která není číslem:");
                }
                break;
            case OptionValue::name:
                if (value.kind != Kind::word && value.kind != Kind::name && value.kind != Kind::text)
                    Cursor::refuse_token(value, "znakovou sadu, jakou SQL nezná:");
                break;
            case OptionValue::row_format:
                if (value.kind != Kind::word || !listed(row_formats, upper(value.text)))
                    Cursor::refuse_token(value, "formát řádků, jaký SQL nezná:");
                break;
            case OptionValue::text:
                if (value.kind != Kind::text) Cursor::refuse_token(value, "popis tabulky, který není textem:");
                break;
        }
    }
    // Reached only after the columns and options have been accepted, so a refused definition sends
    // nothing.
    replaced(table);
    keep_if_on(table);
    // The definition is the program's: the table is made by the restore, and here emptied of its default rows.
    send_statement(fmt::format("DELETE FROM {};", quoted_name(table)));
}

// Runs when VALUES has arrived, before any row is read, and prepares all that the rows need: the
// head to send, the watched position and whether to keep a copy.
void DumpReader::read_insert_head() {
    // Starts after INSERT alone, because IGNORE may come before INTO.
    Cursor c(tokens_, 1, line_);
    Text text("INSERT");
    if (c.word("IGNORE")) text.add("IGNORE");
    c.expect_word("INTO");
    text.add("INTO");
    const std::string table = c.name();
    text.add(quoted_name(table));
    DumpTable& seen_table = seen(table, statement_line_);
    std::vector<std::string> listed_columns;
    if (c.mark("(")) {
        do {
            const Token& named = *c.peek();
            listed_columns.push_back(c.name());
            name_column(seen_table, table, listed_columns.back(), named.line);
            if (c.mark(")")) break;
            c.expect_mark(",");
        } while (true);
    }
    c.expect_word("VALUES");
    // VALUES must be the last token, as the rows have not been read yet.
    if (!c.at_end()) c.unexpected();
    // Must come before this statement's own output starts, because it may hand over the earlier
    // text and start a new line.
    meet(table);
    // Without its columns, the row's values stand in the order of the table that the dump was made of, which may be
    // another than that of the table made here.
    if (listed_columns.empty() && seen_table.columns.empty() && sink_.columns_of) {
        seen_table.columns = sink_.columns_of(table);
        for (const std::string& column : seen_table.columns) name_column(seen_table, table, column, statement_line_);
    }
    // The INSERT's own list comes first, then the order from the dump's CREATE TABLE or from the
    // sink. If the dump defined t with b before a, the values (1,2) are sent under (`b`, `a`), and
    // 1 reaches b. Without any known order no list is written.
    const std::vector<std::string>& columns = listed_columns.empty() ? seen_table.columns : listed_columns;
    if (!columns.empty()) {
        text.add("(");
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) text.add(",");
            text.add(quoted_name(columns[i]));
        }
        text.add(")");
    }
    // Reset for each INSERT, so that the position found for one table is not applied to another.
    // SIZE_MAX also permits the fast path over rows.
    watched_index_ = SIZE_MAX;
    if (sink_.watched_value && table == sink_.watched_table) {
        const auto watched = std::find(columns.begin(), columns.end(), sink_.watched_column);
        if (watched != columns.end()) watched_index_ = static_cast<std::size_t>(watched - columns.begin());
    }
    // Before the head is sent, so that the copy begins with it.
    keep_if_on(table);
    start_statement_output();
    // Remembered with its final blank, because stream_token repeats it when it divides the rows
    // among several statements.
    insert_head_ = text.add("VALUES ").str();
    send(insert_head_);
}

void DumpReader::read_lock_tables() {
    Cursor c(tokens_, 2, line_);
    Text text("LOCK TABLES");
    c.each_of_list(text, [&] {
        const std::string table = c.name();
        // Each table is met before the LOCK is sent, since none of the earlier text may still be
        // waiting when the sink is told of it.
        meet(table);
        text.add(quoted_name(table));
        if (c.word("WRITE")) {
            text.add("WRITE");
        } else {
            c.expect_word("READ");
            // LOCAL is optional after READ and is passed on when present.
            text.add(c.word("LOCAL") ? "READ LOCAL" : "READ");
        }
    });
    send_statement(text.done());
}

void DumpReader::read_unlock_tables() {
    Cursor c(tokens_, 2, line_);
    if (!c.at_end()) c.unexpected();
    send_statement("UNLOCK TABLES;");
}

// The only ALTER TABLE accepted is the switching of keys off and on. Any other change fails at the
// expected word.
void DumpReader::read_alter_keys() {
    Cursor c(tokens_, 2, line_);
    const std::string table = c.name();
    const bool disable = c.word("DISABLE");
    if (!disable) c.expect_word("ENABLE");
    c.expect_word("KEYS");
    if (!c.at_end()) c.unexpected();
    meet(table);
    send_statement(fmt::format("ALTER TABLE {} {} KEYS;", quoted_name(table), disable ? "DISABLE" : "ENABLE"));
}

// Sends nothing. It looks only for settings under which the server would have read the dump's text
// differently from this reader; other settings are checked for their form and dropped.
void DumpReader::read_setting() {
    Cursor c(tokens_, 1, line_);
    const auto refused_reading = [&](const Token& token) {
        Cursor::refuse_token(token, "nastavení, se kterým by server četl text příkazů jinak:");
    };
    const auto check_character_set = [&](const Token& value) {
        // Dumps put a saved value back from a variable. Its content is not known here, and the
        // setting is not sent.
        if (value.kind == Kind::variable) return;
        std::string name = value.text;
        // A text token still has its quotes, so 'utf8mb4' loses its first and last character
        // before the comparison.
        if (value.kind == Kind::text) name = name.substr(1, name.size() - 2);
        if (!listed_ignoring_case(read_character_sets, name)) refused_reading(value);
    };
    do {
        const Token& first = c.next();
        if (first.kind == Kind::word && (equal_ascii(first.text, "NAMES") || equal_ascii(first.text, "CHARSET") ||
                                         equal_ascii(first.text, "CHARACTER"))) {
            if (equal_ascii(first.text, "CHARACTER")) c.expect_word("SET");
            check_character_set(c.next());
            if (c.word("COLLATE")) c.next();
        } else {
            // [GLOBAL | SESSION | LOCAL] name, or @name, or @@[scope.]name
            const Token* target = &first;
            if (first.kind == Kind::word && (equal_ascii(first.text, "SESSION") || equal_ascii(first.text, "LOCAL") ||
                                             equal_ascii(first.text, "GLOBAL")))
                target = &c.next();
            if (target->kind != Kind::word && target->kind != Kind::variable)
                Cursor::refuse_token(*target, not_a_dump_statement);
            std::string setting = target->text;
            // The tokens of @@session.sql_mode are a variable, a dot and a word; the word is the
            // setting's name.
            if (target->kind == Kind::variable && c.mark(".")) {
                const Token& name = c.next();
                if (name.kind != Kind::word) Cursor::refuse_token(name, not_a_dump_statement);
                setting = name.text;
            }
            if (!c.mark("=")) c.unexpected();
            const Token* value = &c.next();
            // A sign belongs to the number after it, so the token behind the sign is the value.
            if (value->kind == Kind::mark && (value->text == "-" || value->text == "+")) value = &c.next();
            if (value->kind == Kind::variable && c.mark(".")) {
                if (c.next().kind != Kind::word) c.unexpected();
            } else if (value->kind == Kind::mark || value->kind == Kind::name) {
                Cursor::refuse_token(*value, "nastavení s výrazem, jaké záloha tabulek nepíše:");
            }
            // Without the leading "@" signs, @@sql_mode and sql_mode are the same name, while
            // @OLD_SQL_MODE becomes OLD_SQL_MODE and is not taken for the mode.
            const std::string name = upper(setting.substr(setting.find_first_not_of('@')));
            if (name == "SQL_MODE" && (value->kind == Kind::text || value->kind == Kind::word)) {
                const std::string modes = upper(value->text);
                for (const std::string_view mode : reading_modes) {
                    // Goes through every place where the mode's name occurs, because one inside a
                    // longer word must not hide a later one that stands alone.
                    for (std::size_t at = modes.find(mode); at != std::string::npos; at = modes.find(mode, at + 1)) {
                        // A name counts only with no word byte on either side, so ANSI is not
                        // found within ANSI_QUOTES; that mode has its own entry.
                        const auto bounded = [&](std::size_t i) { return !is_word_byte(modes[i]); };
                        if ((at == 0 || bounded(at - 1)) &&
                            (at + mode.size() == modes.size() || bounded(at + mode.size())))
                            refused_reading(*value);
                    }
                }
            }
            if (name == "CHARACTER_SET_CLIENT" || name == "CHARACTER_SET_CONNECTION" || name == "NAMES")
                check_character_set(*value);
        }
        if (c.at_end()) break;
        // One SET may hold several settings separated by commas, and each is checked in turn.
        c.expect_mark(",");
    } while (true);
}

// Accepts CREATE DATABASE and USE only for the one database that the dump came from and sends
// nothing, since the target is chosen elsewhere.
void DumpReader::read_own_database() {
    const bool creates = equal_ascii(tokens_.front().text, "CREATE");
    Cursor c(tokens_, creates ? 2 : 1, line_);
    if (creates && c.word("IF")) {
        c.expect_word("NOT");
        c.expect_word("EXISTS");
    }
    // Asked first because the next line needs a token to refer to.
    if (c.at_end()) c.incomplete();
    const Token& named = *c.peek();
    const std::string database = c.name();
    // The first name met becomes the dump's own database; a later statement with another name is
    // refused.
    if (own_database_.empty()) own_database_ = database;
    if (database != own_database_) Cursor::refuse_token(named, "jinou databázi, než je databáze zálohy:");
    while (creates && !c.at_end()) {
        // [DEFAULT] CHARACTER SET | CHARSET | COLLATE [=] name
        const Token& option = c.next();
        if (option.kind != Kind::word && !(option.kind == Kind::mark && option.text == "="))
            Cursor::refuse_token(option, not_a_dump_statement);
        const std::string word = upper(option.text);
        if (option.kind == Kind::word && word != "DEFAULT" && word != "CHARACTER" && word != "SET" &&
            word != "CHARSET" && word != "COLLATE") {
            // A word that is not part of an option is accepted only as its value, directly after
            // "=", SET, CHARSET or COLLATE. In DEFAULT CHARACTER SET utf8mb4 the last word follows
            // SET and passes.
            const Token* before = c.previous();
            const bool is_value =
                before && (before->kind == Kind::mark || equal_ascii(before->text, "SET") ||
                           equal_ascii(before->text, "CHARSET") || equal_ascii(before->text, "COLLATE"));
            if (!is_value) Cursor::refuse_token(option, not_a_dump_statement);
        }
    }
    // USE takes a single name and nothing after it.
    if (!creates && !c.at_end()) c.unexpected();
}

}  // namespace talvoran::backup
