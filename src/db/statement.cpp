/*
 * Runs SQL through the MariaDB client's prepared statements: parameters become bindings, and
 * result columns are read into the typed cells of a Row. A Statement keeps its text until the
 * first execute(), which prepares and runs it in one step; later runs reuse the prepared handle.
 * run() and stream() both go through execute() and fetch_rows(), and differ in whether the result
 * is stored on the client before the first row is visited. Failures that the client reports reach
 * the caller as a DbError by way of check().
 */
#include "db/statement.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <deque>
#include <new>
#include <stdexcept>

#include "db/error.h"

namespace talvoran {
namespace {

// The binding points at `data` without copying it, so the value must outlive the run. The
// const_cast is there because the client uses one struct for parameters, which it reads, and for
// results, which it writes.
MYSQL_BIND bind_value(enum_field_types type, const void* data, std::size_t size = 0) {
    MYSQL_BIND bind{};
    bind.buffer_type = type;
    bind.buffer = const_cast<void*>(data);
    bind.buffer_length = size;
    return bind;
}

struct ParamBinder {
    std::deque<std::string>& decimal_texts;

    MYSQL_BIND operator()(std::monostate) const { return bind_value(MYSQL_TYPE_NULL, nullptr); }
    MYSQL_BIND operator()(const std::int64_t& number) const { return bind_value(MYSQL_TYPE_LONGLONG, &number); }
    MYSQL_BIND operator()(const double& number) const { return bind_value(MYSQL_TYPE_DOUBLE, &number); }
    MYSQL_BIND operator()(const std::string& text) const {
        return bind_value(MYSQL_TYPE_STRING, text.data(), text.size());
    }
    MYSQL_BIND operator()(const Blob& blob) const {
        // An empty blob is bound to the address of "" with length 0, so that the buffer pointer is
        // not null whatever data() gives.
        return bind_value(MYSQL_TYPE_LONG_BLOB, blob.bytes.empty() ? "" : blob.bytes.data(), blob.bytes.size());
    }
    MYSQL_BIND operator()(const Decimal& number) const {
        // The decimal's text exists nowhere else, so the deque owns it until the run is over. A
        // deque that grows at its end leaves its elements in place; a vector could move them away
        // from under earlier bindings.
        const std::string& text = decimal_texts.emplace_back(number.to_string());
        return bind_value(MYSQL_TYPE_NEWDECIMAL, text.data(), text.size());
    }
};

// Character set 63 is "binary". The BINARY flag alone does not tell bytes from text: a JSON column has it too.
constexpr unsigned binary_character_set = 63;

}  // namespace

ColumnType column_type_of(const MYSQL_FIELD& field) {
    // The flags and the character set refine the type code: MYSQL_TYPE_LONG with UNSIGNED_FLAG
    // becomes an unsigned_integer named "INT UNSIGNED".
    const bool is_unsigned = field.flags & UNSIGNED_FLAG;
    const bool is_bytes = field.charsetnr == binary_character_set;
    const auto integer = [&](std::string_view name) {
        return ColumnType{is_unsigned ? ColumnType::unsigned_integer : ColumnType::signed_integer,
                          fmt::format("{}{}", name, is_unsigned ? " UNSIGNED" : "")};
    };
    const auto characters = [&](std::string_view text, std::string_view bytes) {
        return ColumnType{is_bytes ? ColumnType::bytes : ColumnType::text, std::string(is_bytes ? bytes : text)};
    };
    switch (field.type) {
        case MYSQL_TYPE_NULL:
            return {ColumnType::null, "NULL"};
        case MYSQL_TYPE_TINY:
            return integer("TINYINT");
        case MYSQL_TYPE_SHORT:
            return integer("SMALLINT");
        case MYSQL_TYPE_INT24:
            return integer("MEDIUMINT");
        case MYSQL_TYPE_LONG:
            return integer("INT");
        case MYSQL_TYPE_LONGLONG:
            return integer("BIGINT");
        case MYSQL_TYPE_BIT:
            return {ColumnType::bit, "BIT"};
        case MYSQL_TYPE_FLOAT:
            return {ColumnType::floating, "FLOAT"};
        case MYSQL_TYPE_DOUBLE:
            return {ColumnType::floating, "DOUBLE"};
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
            return {ColumnType::decimal, "DECIMAL"};
        case MYSQL_TYPE_YEAR:
            return {ColumnType::temporal, "YEAR"};
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE:
            return {ColumnType::temporal, "DATE"};
        case MYSQL_TYPE_TIME:
            return {ColumnType::temporal, "TIME"};
        case MYSQL_TYPE_DATETIME:
            return {ColumnType::temporal, "DATETIME"};
        case MYSQL_TYPE_TIMESTAMP:
            return {ColumnType::temporal, "TIMESTAMP"};
        case MYSQL_TYPE_VARCHAR:
        case MYSQL_TYPE_VAR_STRING:
            return characters("VARCHAR", "VARBINARY");
        case MYSQL_TYPE_STRING:
            // The server sends ENUM and SET columns as MYSQL_TYPE_STRING and marks them by a flag,
            // so the flags are asked before CHAR and BINARY.
            if (field.flags & ENUM_FLAG) return {ColumnType::text, "ENUM"};
            if (field.flags & SET_FLAG) return {ColumnType::text, "SET"};
            return characters("CHAR", "BINARY");
        case MYSQL_TYPE_ENUM:
            return {ColumnType::text, "ENUM"};
        case MYSQL_TYPE_SET:
            return {ColumnType::text, "SET"};
        // TEXT and BLOB columns share these codes, so the character set parts them. The sizes are
        // not told apart: a MEDIUMBLOB is named "BLOB".
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_JSON:
            return characters("TEXT", "BLOB");
        default:
            return {ColumnType::other, fmt::format("of type {}", static_cast<int>(field.type))};
    }
}

namespace {

/// Where the client puts one column of the current row.
class ColumnBuffer {
public:
    explicit ColumnBuffer(const MYSQL_FIELD& field)
        : is_unsigned_(field.flags & UNSIGNED_FLAG), is_bit_(field.type == MYSQL_TYPE_BIT) {
        // The client widens integers of every size, and YEAR, to 64 bits, and FLOAT to double. All
        // else, such as decimals, dates and BIT, is fetched as bytes into text_, which grows when
        // a value needs more.
        switch (field.type) {
            case MYSQL_TYPE_TINY:
            case MYSQL_TYPE_SHORT:
            case MYSQL_TYPE_INT24:
            case MYSQL_TYPE_LONG:
            case MYSQL_TYPE_LONGLONG:
            case MYSQL_TYPE_YEAR:
                type_ = MYSQL_TYPE_LONGLONG;
                break;
            case MYSQL_TYPE_FLOAT:
            case MYSQL_TYPE_DOUBLE:
                type_ = MYSQL_TYPE_DOUBLE;
                break;
            default:
                text_.resize(128);
        }
    }

    // The binding holds addresses of this object's own members, so the buffer must not move
    // afterwards. It has to be made again once text_ was resized, which can move its bytes and
    // changes the size offered to the client.
    MYSQL_BIND bind() {
        MYSQL_BIND bind = type_ == MYSQL_TYPE_LONGLONG ? bind_value(type_, &integer_)
                          : type_ == MYSQL_TYPE_DOUBLE ? bind_value(type_, &floating_)
                                                       : bind_value(type_, text_.data(), text_.size());
        bind.is_unsigned = is_unsigned_;
        bind.is_null = &is_null_;
        bind.length = &length_;
        return bind;
    }

    /// True when the value did not fit and must be fetched again.
    bool grow_to_fit() {
        // length_ is the value's full length even where only a part was copied. A first value of
        // 300 bytes exceeds the 128, so text_ becomes 300 long and is fetched again; a later one
        // of 200 fits, as the buffer never shrinks.
        if (type_ != MYSQL_TYPE_STRING || is_null_ || length_ <= text_.size()) return false;
        text_.resize(length_);
        return true;
    }

    Row::Cell cell() const {
        if (is_null_) return {};
        if (is_bit_) return bits();
        // text_ may be longer than this value and still hold the end of an earlier row's, so
        // length_ sets the limit.
        if (type_ == MYSQL_TYPE_STRING) return std::string_view(text_.data(), length_);
        if (type_ == MYSQL_TYPE_DOUBLE) return floating_;
        // An unsigned value lies in the signed member bit for bit: 18446744073709551615 is there
        // as -1, and the cast brings it back.
        return is_unsigned_ ? Row::Cell(static_cast<std::uint64_t>(integer_)) : Row::Cell(integer_);
    }

private:
    /// BIT arrives as its bytes, the most significant first.
    std::uint64_t bits() const {
        // The bytes 0x01 0x02 give 1, then 1 << 8 | 2 = 258. Without the cast to unsigned char, a
        // byte from 0x80 up could be widened with its sign and set all the higher bits.
        std::uint64_t value = 0;
        for (unsigned long i = 0; i < length_; ++i) value = value << 8 | static_cast<unsigned char>(text_[i]);
        return value;
    }

    enum_field_types type_ = MYSQL_TYPE_STRING;
    bool is_unsigned_;
    bool is_bit_;
    std::int64_t integer_ = 0;
    double floating_ = 0;
    std::string text_;
    unsigned long length_ = 0;
    my_bool is_null_ = 0;
};

}  // namespace

void throw_db_error(unsigned code, const char* state, const char* message) {
    // Codes in this range come from the client library itself, such as a lost connection, not from
    // the server; client_failure marks their words, and the SQL state is left out.
    if (code >= CR_MIN_ERROR && code <= CR_MAX_ERROR) {
        const std::string words = fmt::format("{}{}", client_failure, message);
        throw DbError(words, code, words, message);
    }
    const std::string words = fmt::format("error returned from database: {} ({}): {}", code, state, message);
    // The server's words stay as the detail of what is said in Czech.
    if (code == ER_NO_REFERENCED_ROW_2 || code == ER_NO_REFERENCED_ROW)
        throw DbError(fmt::format("{}; databáze: {} ({}): {}", parent_row_not_found, code, state, message), code, words,
                      message);
    throw DbError(words, code, words, message);
}

// Nothing is sent yet. The text is copied, so the caller's view need not outlive the constructor.
Statement::Statement(MYSQL* connection, std::string_view sql)
    : handle_(mysql_stmt_init(connection), [](MYSQL_STMT* handle) { mysql_stmt_close(handle); }), unprepared_(sql) {
    if (!handle_) throw std::bad_alloc();
}

void Statement::check(int status) const {
    if (status == 0) return;
    MYSQL_STMT* handle = handle_.get();
    throw_db_error(mysql_stmt_errno(handle), mysql_stmt_sqlstate(handle), mysql_stmt_error(handle));
}

Written Statement::run(const Params& params, const RowVisitor& visit) {
    MYSQL_STMT* handle = handle_.get();
    execute(params);
    // No columns means a statement without a result set, for which the counts are returned. One
    // with a result set returns zeros.
    if (mysql_stmt_field_count(handle) == 0) {
        return {static_cast<std::int64_t>(mysql_stmt_affected_rows(handle)),
                static_cast<std::int64_t>(mysql_stmt_insert_id(handle))};
    }
    // Without a visitor the result is still read and freed, so that no unread rows stay on the
    // connection.
    check(mysql_stmt_store_result(handle));
    if (visit) fetch_rows(visit);
    mysql_stmt_free_result(handle);
    return {};
}

void Statement::stream(const Params& params, const RowVisitor& visit) {
    MYSQL_STMT* handle = handle_.get();
    execute(params);
    if (mysql_stmt_field_count(handle) == 0) return;
    fetch_rows(visit);
    mysql_stmt_free_result(handle);
}

namespace {

/// Where each `?` of `sql` lies outside quotes and comments, as the server counts its parameters.
std::vector<std::size_t> placeholder_positions(std::string_view sql) {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '`') {
            // A backslash takes the next character with it, except between backticks, where it is
            // an ordinary one. A doubled quote closes the literal and at once opens another, so
            // the mark in 'it''s ?' is not counted.
            for (++i; i < sql.size() && sql[i] != c; ++i)
                if (sql[i] == '\\' && c != '`') ++i;
        } else if (c == '-' && sql.substr(i).starts_with("-- ")) {
            // With no line end left, min() turns npos into the text's size, which ends the loop.
            i = std::min(sql.find('\n', i), sql.size());
        } else if (c == '#') {
            i = std::min(sql.find('\n', i), sql.size());
        } else if (c == '/' && sql.substr(i).starts_with("/*")) {
            i = std::min(sql.find("*/", i + 2), sql.size()) + 1;
        } else if (c == '?') {
            positions.push_back(i);
        }
    }
    return positions;
}

std::size_t placeholders_in(std::string_view sql) {
    return placeholder_positions(sql).size();
}

}  // namespace

std::string integer_literal(std::int64_t value) {
    return std::to_string(value);
}

std::optional<std::string> with_integer_literals(std::string_view sql, const Params& params) {
    const std::vector<std::size_t> positions = placeholder_positions(sql);
    if (positions.size() != params.size()) return std::nullopt;
    // For "a = ? AND b = ?" with 7 and -1 the pieces are "a = ", "7", " AND b = " and "(-1)", then
    // the rest after the last mark, here nothing.
    std::string text;
    std::size_t from = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const auto* whole = std::get_if<std::int64_t>(&params[i].value);
        if (!whole) return std::nullopt;
        text.append(sql.substr(from, positions[i] - from));
        // A negative one is bracketed, so that after a minus it stays a number.
        text += *whole < 0 ? "(" + integer_literal(*whole) + ")" : integer_literal(*whole);
        from = positions[i] + 1;
    }
    text.append(sql.substr(from));
    return text;
}

void Statement::execute(const Params& params) {
    MYSQL_STMT* handle = handle_.get();
    const bool is_prepared = unprepared_.empty();
    // Before the preparation the handle knows no count, so the marks in the text are counted. A
    // mismatch must stop here: the client reads as many binds as the statement has parameters,
    // past the end of a shorter array.
    if (const auto expected = is_prepared ? mysql_stmt_param_count(handle) : placeholders_in(unprepared_);
        expected != params.size()) {
        throw std::logic_error(fmt::format("a statement with {} parameters was given {}", expected, params.size()));
    }
    std::deque<std::string> decimal_texts;
    std::vector<MYSQL_BIND> binds;
    binds.reserve(params.size());
    for (const Param& param : params) binds.push_back(std::visit(ParamBinder{decimal_texts}, param.value));
    if (is_prepared) {
        if (!binds.empty()) check(mysql_stmt_bind_param(handle, binds.data()));
        check(mysql_stmt_execute(handle));
        return;
    }
    // The preparation and the first run go out together; the parameters are bound before the server has counted them.
    unsigned count = static_cast<unsigned>(binds.size());
    check(mysql_stmt_attr_set(handle, STMT_ATTR_PREBIND_PARAMS, &count));
    if (!binds.empty()) check(mysql_stmt_bind_param(handle, binds.data()));
    // A moved-from string has no certain content, hence the clear(): an empty unprepared_ tells
    // the next run that the handle is prepared.
    const std::string sql = std::move(unprepared_);
    unprepared_.clear();
    check(mariadb_stmt_execute_direct(handle, sql.data(), sql.size()));
}

void Statement::fetch_rows(const RowVisitor& visit) {
    MYSQL_STMT* handle = handle_.get();
    const unsigned count = mysql_stmt_field_count(handle);
    const MYSQL_FIELD* fields = mariadb_stmt_fetch_fields(handle);
    // All buffers are made before the first is bound, since a vector that grew later would move
    // them away from their bindings.
    std::vector<ColumnBuffer> buffers(fields, fields + count);
    std::vector<MYSQL_BIND> binds;
    // One Row serves the whole result: names and types are set once and the cells are overwritten,
    // so a visitor must copy what it wants to keep.
    Row row;
    row.cells_.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        row.names_.emplace_back(fields[i].name);
        row.types_.push_back(column_type_of(fields[i]));
        binds.push_back(buffers[i].bind());
    }
    check(mysql_stmt_bind_result(handle, binds.data()));

    for (int status = 0; (status = mysql_stmt_fetch(handle)) != MYSQL_NO_DATA;) {
        // Truncation only says that some value was larger than its buffer, which the loop below
        // makes good; any other status but 0 throws.
        if (status != MYSQL_DATA_TRUNCATED) check(status);
        // Binding again forgets where the row's other values lie, so it waits until every long one is fetched.
        bool is_grown = false;
        for (unsigned i = 0; i < count; ++i) {
            if (buffers[i].grow_to_fit()) {
                binds[i] = buffers[i].bind();
                check(mysql_stmt_fetch_column(handle, &binds[i], i, 0));
                is_grown = true;
            }
            row.cells_[i] = buffers[i].cell();
        }
        // Until this call the client would write the next row to the addresses from before the
        // growth, which may be freed memory.
        if (is_grown) check(mysql_stmt_bind_result(handle, binds.data()));
        visit(row);
    }
}

}  // namespace talvoran
