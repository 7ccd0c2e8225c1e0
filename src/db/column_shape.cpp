/*
 * Looks a column up in the server's own description of the table and alters it only when its type
 * or nullability is not the wanted one.
 */
#include "db/column_shape.h"

#include <fmt/format.h>

#include "core/failure.h"

namespace talvoran {

void modify_column_unless_so(const Db& db, std::string_view table, std::string_view column, std::string_view type,
                             bool nullable, std::string_view definition) {
    // Stays false when the query fails or the column is not found, and the change is then tried.
    bool is_so = false;
    (void)failure_of([&] {
        is_so = db.one<bool>(
            "SELECT COUNT(*) > 0 FROM information_schema.columns WHERE table_schema = DATABASE() AND table_name = ? "
            "AND column_name = ? AND column_type = ? AND is_nullable = ?",
            table, column, type, nullable ? "YES" : "NO");
    });
    // Only type and nullability were compared. `definition` must agree with both, or the table is
    // altered at each call, and a definition that differs in nothing but its default is not
    // applied.
    if (!is_so) db.try_execute(fmt::format("ALTER TABLE `{}` MODIFY COLUMN `{}` {}", table, column, definition));
}

}  // namespace talvoran
