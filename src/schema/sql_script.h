#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"

namespace talvoran {

/// The statements that a script holds, in order. A statement ends with a line whose end is ";". Lines that are blank
/// or begin with "--" are dropped wherever they stand; text after the last ";" is never a statement.
std::vector<std::string> split_sql_script(std::string_view script);

/// Runs the statements one after another, outside any transaction. The first that fails is thrown; those before it
/// stay in effect.
void execute_sql_script(const Db& db, std::string_view script);

}  // namespace talvoran
