#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/params.h"
#include "db/rows.h"

struct st_mysql;
struct st_mysql_field;
struct st_mysql_res;
struct st_mysql_stmt;

namespace talvoran {

struct Written {
    /// For an UPDATE the rows that matched, changed or not.
    std::int64_t rows = 0;
    std::int64_t insert_id = 0;
};

using RowVisitor = std::function<void(const Row&)>;

/// One prepared statement. It is prepared with its first run, in the same round trip: a slow network pays one trip
/// for a statement that a command runs once, not two.
class Statement {
public:
    Statement(st_mysql* connection, std::string_view sql);

    /// The whole result has arrived before the first row is visited, so the visitor may use the connection.
    Written run(const Params& params, const RowVisitor& visit);
    /// Each row is visited as it arrives, while the server is still sending the rest: the visitor must not use the
    /// connection. Should it throw, closing the statement reads and drops the rows not yet read.
    void stream(const Params& params, const RowVisitor& visit);

private:
    void execute(const Params& params);
    void fetch_rows(const RowVisitor& visit);
    void check(int status) const;

    std::unique_ptr<st_mysql_stmt, void (*)(st_mysql_stmt*)> handle_;
    /// Until its first run.
    std::string unprepared_;
};

/// A whole number as SQL writes it. Only integers are ever written into a statement's text, and only by this: every
/// text, and every other value from outside, stays a bound parameter.
std::string integer_literal(std::int64_t value);

/// `sql` with each `?` written as its value, where every value is an integer (the program's own keys, such as a row's
/// id), so that it may go to the server in one packet with other statements; nothing where any value is not.
std::optional<std::string> with_integer_literals(std::string_view sql, const Params& params);

/// What a result's column holds, as the server declares it.
ColumnType column_type_of(const st_mysql_field& field);

[[noreturn]] void throw_db_error(unsigned code, const char* state, const char* message);

}  // namespace talvoran
