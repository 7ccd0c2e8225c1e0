#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/failure.h"

namespace talvoran {

class Db;
class DbError;
struct ComparedField;

/// The fields of the rows that a command saves, by the names that its screen gives them, so that a value that the
/// server refuses is told by the field it was typed in.
class FieldNames {
public:
    /// `fields` of a saved row of `table`, each read by an expression over its columns; those of a list's lines are
    /// known by `list` before their keys ("items.amount").
    void add(std::string_view table, const std::vector<ComparedField>& fields, std::string_view list = {});
    /// The field that `column` of `table` holds, by its key and its label, which is empty where the field has no name
    /// of its own on a screen; none where no field reads the column.
    std::optional<RefusedField> of(std::string_view table, std::string_view column) const;

private:
    std::vector<std::tuple<std::string, const std::vector<ComparedField>*, std::string>> tables_;
};

/// The line of a list that a statement writes: its list's key and the line's, a stored line's id or, for a line that
/// the save adds, "-N", the N-th line added, counted from 1 in the order sent.
struct LineAt {
    std::string list;
    std::string line;
};

/// How a refusal names a line that a save writes: a stored line by its id, the N-th that it adds by "-N".
std::string line_of(std::optional<std::int64_t> id, std::size_t& added);

/// What the refusal of a number out of its column's range says of the field labelled `label`, or of one unnamed.
std::string out_of_range(std::string_view label);

/// A duplicate of a unique key, a value too long or out of range, a date that the calendar has not, a null where none
/// may be, a row that another still refers to or a reference to none, a failed check: a value of the statement that
/// the server refused.
bool is_refused_value(unsigned code);

/// The table that a statement writes ("INSERT INTO t", "UPDATE t", "DELETE FROM t"); empty for any other.
std::string written_table(std::string_view sql);

/// The refusal of a value that the server refused, in Czech: what was wrong, naming the field by `names` where they
/// know it, and `not_done` (a clause of error.h); the server's words follow. `table` is the one that the statement
/// wrote; `schema`, where given, reads what the server knows of it (a key's columns, a text's length). The fields
/// named travel with it, a field of the list that `line` writes named at that line; a cause that is no refused value
/// comes back as it is.
DbError refused_value(const DbError& cause, std::string_view not_done, std::string_view table, const FieldNames* names,
                      const Db* schema, const LineAt* line = nullptr);

}  // namespace talvoran
