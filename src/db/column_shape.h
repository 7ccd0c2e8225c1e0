#pragma once

#include <string_view>

#include "db/db.h"

namespace talvoran {

/// Changes a column of the current database only when its type (as the server writes it, such as "varchar(190)")
/// or its nullability differ. A change of a column waits for every open transaction on the table and holds up every
/// statement that comes after it, on every workstation, so the upkeep of one must not make it when nothing changes.
/// Like the upkeep around it, a failure is passed over.
void modify_column_unless_so(const Db& db, std::string_view table, std::string_view column, std::string_view type,
                             bool nullable, std::string_view definition);

}  // namespace talvoran
