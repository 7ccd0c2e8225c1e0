#include "schema/schema.h"

#include <algorithm>
#include <regex>
#include <set>
#include <tuple>

#include "core/dates.h"
#include "core/failure.h"
#include "db/named_lock.h"
#include "platform/installation_settings.h"
#include "schema/migration_catalogue.h"
#include "schema/sql_script.h"
#include "schema/upkeep.h"

namespace talvoran {
namespace {

constexpr std::string_view journal_definition =
    "CREATE TABLE IF NOT EXISTS `db_migrace` (\n"
    "  `verze` INT UNSIGNED NOT NULL,\n"
    "  `kod_migrace` VARCHAR(80) NOT NULL UNIQUE,\n"
    "  `popis` VARCHAR(255) NOT NULL DEFAULT '',\n"
    "  `verze_aplikace` VARCHAR(30) NOT NULL DEFAULT '0.1.0',\n"
    "  `aplikovano` DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
    "  PRIMARY KEY (`verze`)\n"
    ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci";

/// Which of the tables that decide where the migrations start the database holds, read in one statement.
struct StartingTables {
    bool journal = false;
    bool patients_and_users = false;
};

StartingTables starting_tables(const Db& db) {
    const auto [journal, patients, users] = db.one<std::tuple<std::int64_t, std::int64_t, std::int64_t>>(
        "SELECT CAST(COALESCE(SUM(TABLE_NAME = 'db_migrace'), 0) AS SIGNED), "
        "CAST(COALESCE(SUM(TABLE_NAME = 'pacienti'), 0) AS SIGNED), "
        "CAST(COALESCE(SUM(TABLE_NAME = 'uzivatele'), 0) AS SIGNED) FROM information_schema.TABLES "
        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME IN ('db_migrace', 'pacienti', 'uzivatele')");
    return {.journal = journal > 0, .patients_and_users = patients > 0 && users > 0};
}

/// A database without its patients or users is migrated from the start, whatever its journal says.
unsigned starting_version(const Db& db, const StartingTables& tables) {
    if (!tables.patients_and_users) return 0;
    // A failure here ends the run: taken as 0 it would start every migration on a live database.
    const auto version = db.one<std::int64_t>("SELECT CAST(COALESCE(MAX(`verze`), 0) AS SIGNED) FROM `db_migrace`");
    return static_cast<unsigned>(std::clamp<std::int64_t>(version, 0, newest_schema_version + 1));
}

/// The settings conversion drops the one-row table before it renames the new one into its place. A run stopped in
/// between leaves only the new table, which is put in place here; one stopped after the rename has nothing left to do.
bool settings_already_converted(const Db& db) {
    constexpr std::string_view exists =
        "SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?";
    if (!db.exists(exists, "parametry") && db.exists(exists, "parametry_kv")) {
        db.execute("RENAME TABLE `parametry_kv` TO `parametry`");
    }
    return db.exists(
        "SELECT 1 FROM information_schema.COLUMNS "
        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'parametry' AND COLUMN_NAME = 'klic'");
}

constexpr unsigned settings_conversion = 6;

/// Makes what the programs before it added at first use or in their upkeep; their backups may hold it.
constexpr unsigned first_use_schema = 45;

// The scripts name the sources of the codebooks that they register, and the practice's own date, through these.
void set_script_variables(const Db& db) {
    db.execute("SET @codebook_url = ?, @register_url = ?, @today = ?", installation::codebook_url(),
               installation::register_url(), local_today().iso());
}

void run_migration_script(const Db& db, const SchemaMigration& migration) {
    try {
        execute_sql_script(db, migration_script(migration.code));
    } catch (const DbError& error) {
        throw DbError(fmt::format("migrace {}: {}", migration.code, error.what()), error.code());
    }
}

void record_migration(const Db& db, const SchemaMigration& migration) {
    db.execute(
        "REPLACE INTO `db_migrace` (`verze`, `kod_migrace`, `popis`, `verze_aplikace`, `aplikovano`) "
        "VALUES (?, ?, ?, ?, CURRENT_TIMESTAMP)",
        migration.version, migration.code, migration.description, schema_application_version);
}

}  // namespace

std::vector<std::string> program_tables() {
    static const std::vector<std::string> tables = [] {
        // The scripts name every table in backticks.
        static const std::regex made("^CREATE\\s+TABLE\\s+(IF\\s+NOT\\s+EXISTS\\s+)?`([^`]+)`", std::regex::icase);
        static const std::regex dropped("^DROP\\s+TABLE\\s+(IF\\s+EXISTS\\s+)?`([^`]+)`", std::regex::icase);
        static const std::regex renamed("^RENAME\\s+TABLE\\s+`([^`]+)`\\s+TO\\s+`([^`]+)`", std::regex::icase);
        std::set<std::string> names = {"db_migrace"};
        for (const SchemaMigration& migration : schema_migrations()) {
            for (const std::string& statement : split_sql_script(migration_script(migration.code))) {
                std::smatch found;
                if (std::regex_search(statement, found, made)) {
                    names.insert(found[2]);
                } else if (std::regex_search(statement, found, dropped)) {
                    names.erase(found[2]);
                } else if (std::regex_search(statement, found, renamed)) {
                    names.erase(found[1]);
                    names.insert(found[2]);
                }
            }
        }
        return std::vector<std::string>(names.begin(), names.end());
    }();
    return tables;
}

std::vector<std::string> tables_of_any_version() {
    static const std::vector<std::string> tables = [] {
        static const std::regex made(
            "^(CREATE\\s+TABLE\\s+(IF\\s+NOT\\s+EXISTS\\s+)?|RENAME\\s+TABLE\\s+`[^`]+`\\s+TO\\s+)`([^`]+)`",
            std::regex::icase);
        std::set<std::string> names = {"db_migrace"};
        for (const SchemaMigration& migration : schema_migrations()) {
            for (const std::string& statement : split_sql_script(migration_script(migration.code))) {
                std::smatch found;
                if (std::regex_search(statement, found, made)) names.insert(found[3]);
            }
        }
        return std::vector<std::string>(names.begin(), names.end());
    }();
    return tables;
}

std::string_view migration_journal_definition() {
    return journal_definition;
}

void create_schema(const Db& db, unsigned version, const AreaUpkeep& areas) {
    db.execute(journal_definition);
    set_script_variables(db);
    for (const SchemaMigration& migration : schema_migrations()) {
        if (migration.version > version) break;
        run_migration_script(db, migration);
        record_migration(db, migration);
    }
    if (version < first_use_schema) {
        // On a table that this version lacks a statement fails and is passed over, as the older upkeep's did.
        for (const SchemaMigration& migration : schema_migrations()) {
            if (migration.version != first_use_schema) continue;
            for (const std::string& statement : split_sql_script(migration_script(migration.code)))
                db.try_execute(statement);
        }
    }
    // No sample patient: the rows are those of the backup.
    AreaUpkeep without_sample = areas;
    without_sample.seed_demo = nullptr;
    run_full_upkeep(db, without_sample);
    if (version < newest_schema_version) {
        for (const UpkeepStep& step : areas.of_older_versions) failure_of([&] { step(db); });
    }
}

MigrationSummary run_schema_migrations(const Db& db, const AreaUpkeep& areas) {
    // Held to the end of the upkeep: two workstations starting on one database must not migrate it twice.
    const NamedLock lock(db, "schema migrations", std::chrono::minutes(10));
    // DDL only where the journal is missing: a start on an up-to-date practice changes no table.
    const StartingTables tables = starting_tables(db);
    if (!tables.journal) db.execute(journal_definition);
    const unsigned start = starting_version(db, tables);

    // Only the scripts read the variables, and an up-to-date practice runs none.
    if (start < newest_schema_version) {
        set_script_variables(db);
        db.try_execute(
            "ALTER TABLE `recepty` ADD COLUMN IF NOT EXISTS `epoukaz_json` LONGTEXT NULL "
            "COMMENT 'JSON metadata elektronického poukazu SÚKL CÚeP (202605A)'");
        db.try_execute(
            "ALTER TABLE `recept_polozky` ADD COLUMN IF NOT EXISTS `iplp_json` LONGTEXT NULL "
            "COMMENT 'JSON položkového rozpisu surovin Magistraliter IPLP (<er:Slozka>)'");
    }

    MigrationSummary summary;
    for (const SchemaMigration& migration : schema_migrations()) {
        if (migration.version <= start) continue;
        if (migration.version != settings_conversion || !settings_already_converted(db))
            run_migration_script(db, migration);
        record_migration(db, migration);
        ++summary.applied_count;
    }

    if (start < newest_schema_version || summary.applied_count > 0) {
        run_full_upkeep(db, areas);
        summary.table_count = db.all<std::string>("SHOW TABLES").size();
    } else {
        run_short_upkeep(db);
    }
    return summary;
}

}  // namespace talvoran
