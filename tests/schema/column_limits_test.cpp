#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "features/billing/batch_header.h"
#include "features/cash/eet_settings.h"
#include "features/cash/receipt_tables.h"
#include "features/patients/patient_card_fields.h"
#include "features/visits/upkeep.h"
#include "support/workstation.h"

namespace talvoran::test {
namespace {

/// The page's copy of every text and number column, as an up-to-date database holds it, with the columns that a
/// feature adds when it first runs.
std::string column_limits_of(const DatabaseServer& server, const std::string& database) {
    const Db db = server.connect(database);
    cash::ensure_facility_eet_columns(db);
    cash::ensure_cash_receipt_tables(db);
    billing::ensure_batch_exclude_column(db);
    patients::ensure_rich_text_columns(db);
    visits::ensure_visit_columns(db);
    Workstation(server, database).call("get_prepared_texts");

    using Column = std::tuple<std::string, std::string>;
    std::string out =
        "// The limits of the database's columns, which the forms check before a save. Written by test_schema from a\n"
        "// migrated database (TALVORAN_WRITE_COLUMN_LIMITS=1 writes it again): do not edit by hand.\n"
        "export const columns = {\n";
    for (const auto& [name, type] : db.all<Column>(
             "SELECT CONCAT(TABLE_NAME, '.', COLUMN_NAME), LOWER(COLUMN_TYPE) FROM information_schema.COLUMNS"
             " WHERE TABLE_SCHEMA = DATABASE() AND DATA_TYPE IN ('char', 'varchar', 'tinytext', 'text', 'mediumtext',"
             " 'longtext', 'decimal', 'tinyint', 'smallint', 'mediumint', 'int', 'bigint')"
             " ORDER BY TABLE_NAME, COLUMN_NAME")) {
        out += "    '" + name + "': '" + type + "',\n";
    }
    return out + "} as const;\n\nexport type Column = keyof typeof columns;\n";
}

TEST(ColumnLimitsTest, ThePageKnowsTheLimitOfEveryColumn) {
    DatabaseServer& server = DatabaseServer::shared();
    const std::string expected = column_limits_of(server, create_migrated_database(server));
    const std::string path = std::string(TALVORAN_PAGE_SOURCES) + "/common/columns.ts";
    if (std::getenv("TALVORAN_WRITE_COLUMN_LIMITS"))
        std::ofstream(path, std::ios::binary | std::ios::trunc) << expected;
    std::ifstream file(path, std::ios::binary);
    std::stringstream written;
    written << file.rdbuf();
    EXPECT_EQ(written.str(), expected)
        << path << " differs from the schema: run test_schema with TALVORAN_WRITE_COLUMN_LIMITS=1";
}

}  // namespace
}  // namespace talvoran::test
