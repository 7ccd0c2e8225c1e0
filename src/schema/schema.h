#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"

namespace talvoran {

inline constexpr unsigned newest_schema_version = 47;

using UpkeepStep = std::function<void(const Db&)>;

/// The share of the upkeep that belongs to the areas above this folder.
struct AreaUpkeep {
    /// Tables and default rows, in the full upkeep after a migration. A failure of one is passed over.
    std::vector<UpkeepStep> after_migration;
    /// The columns and indexes that versions before the migrations made them added at their first use, for a backup
    /// of such a version to load into. A failure of one is passed over.
    std::vector<UpkeepStep> of_older_versions;
    /// Fills an empty practice with the sample patient when the installation asks for that.
    UpkeepStep seed_demo;
};

struct MigrationSummary {
    unsigned schema_version = newest_schema_version;
    std::size_t applied_count = 0;
    std::size_t table_count = 0;
};

MigrationSummary run_schema_migrations(const Db& db, const AreaUpkeep& areas);

/// The tables that the migrations make, as the newest of them leaves them, and the journal: every table of the
/// program's own, by name in ascending order.
std::vector<std::string> program_tables();
/// Every table that a migration of any version made, by name in ascending order: a backup of any version names no
/// other.
std::vector<std::string> tables_of_any_version();
/// The journal of migrations, as the program makes it: a restore reads a backup's journal into one of these, so that
/// its version is what the server makes of the rows.
std::string_view migration_journal_definition();

/// Makes in an empty database the program's tables as its schema `version` had them, with the upkeep's tables and
/// columns and every default row, and journals that version: what a backup of that version is loaded into.
void create_schema(const Db& db, unsigned version, const AreaUpkeep& areas);

}  // namespace talvoran
