#include "db/data_generation.h"

#include <fmt/format.h>

#include "core/text.h"
#include "crypto/random.h"

namespace talvoran {
namespace {

std::string table_in(std::string_view database) {
    if (database.empty()) return "stav_dat";
    return fmt::format("`{}`.stav_dat", replace_all(database, "`", "``"));
}

}  // namespace

void prepare_data_generation(const Db& db, std::string_view database) {
    db.execute(
        fmt::format("CREATE TABLE IF NOT EXISTS {} (id TINYINT UNSIGNED NOT NULL PRIMARY KEY, generace "
                    "CHAR(36) NOT NULL) COMMENT 'Mění se s každou obnovou a převzetím dat'",
                    table_in(database)));
}

void renew_data_generation(const Db& db, std::string_view database, std::string_view generation) {
    db.execute(fmt::format("REPLACE INTO {} (id, generace) VALUES (1, ?)", table_in(database)),
               generation.empty() ? random_uuid() : std::string(generation));
}

std::string data_generation(const Db& db) {
    db.run_once("data generation", [&] {
        prepare_data_generation(db);
        db.execute("INSERT IGNORE INTO stav_dat (id, generace) VALUES (1, ?)", random_uuid());
    });
    if (auto stored = stored_data_generation(db)) return *stored;
    // Removed since this program made it: new data again.
    renew_data_generation(db);
    return db.one<std::string>("SELECT generace FROM stav_dat WHERE id = 1");
}

std::optional<std::string> stored_data_generation(const Db& db) {
    try {
        return db.first<std::string>("SELECT generace FROM stav_dat WHERE id = 1");
    } catch (const DbError& error) {
        if (error.is_missing_table_or_column()) return std::nullopt;
        throw;
    }
}

}  // namespace talvoran
