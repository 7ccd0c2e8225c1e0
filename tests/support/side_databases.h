#pragma once

#include <cstdint>
#include <string>

#include "db/db.h"

namespace talvoran::test {

/// Whether a database beside a practice is one whose tables a restore dropped and whose folder waits for the
/// server's checkpoint: it holds its mark alone, which says so.
bool emptied_side_database(const Db& root, const std::string& name);

/// The databases whose names begin with `prefix`, as LIKE takes it, that are not emptied so.
std::int64_t side_databases_holding_anything(const Db& root, const std::string& prefix_pattern);

/// Has the server write its checkpoint past everything logged so far, as a server does in time once its log fills:
/// for the tests of what waits for it.
void checkpoint_the_server(const Db& root);

}  // namespace talvoran::test
