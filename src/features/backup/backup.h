#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/app_state.h"
#include "commands/call.h"
#include "platform/folders.h"
#include "records/record.h"

// A backup is one zip with the dump of the whole database and a manifest beside it. The tools of the server write
// and load the dump; the program never holds it.
namespace talvoran::backup {

inline constexpr std::string_view dump_entry = "talvoranais_dump.sql";
inline constexpr std::string_view manifest_entry = "backup_info.json";
/// The archive's dump, as the inspection and the restore both take it: the one file at its top level whose name ends
/// in ".sql", else the one such file in its folders, or nothing when it has none. An archive with two where one is
/// looked for is damaged, and fails so, naming them, in Czech.
std::optional<std::string> dump_entry_of(const std::vector<std::string>& entry_names);

struct DbBackupManifest {
    std::string app_name;
    std::string app_version;
    std::string database_name;
    std::string created_at_iso;
    std::string created_at_cz;
    std::int64_t patients_count = 0;
    std::int64_t visits_count = 0;
    std::int64_t procedures_count = 0;
    std::int64_t prescriptions_count = 0;
    std::int64_t documents_count = 0;
    std::string sql_file_name;

    void describe(Fields& f) {
        f.record("DbBackupManifest");
        f.required("appName", app_name);
        f.required("appVersion", app_version);
        f.required("databaseName", database_name);
        f.required("createdAtIso", created_at_iso);
        f.required("createdAtCz", created_at_cz);
        f.required("patientsCount", patients_count);
        f.required("visitsCount", visits_count);
        f.required("proceduresCount", procedures_count);
        f.required("prescriptionsCount", prescriptions_count);
        f.required("documentsCount", documents_count);
        f.required("sqlFileName", sql_file_name);
    }
};

struct DbBackupResult {
    std::string zip_path;
    std::uint64_t file_size_bytes = 0;
    std::string database_name;
    std::string created_at_cz;
    std::int64_t patients_count = 0;
    std::int64_t visits_count = 0;
    std::string summary_message;

    void describe(Fields& f) {
        f.field("zipPath", zip_path);
        f.field("fileSizeBytes", file_size_bytes);
        f.field("databaseName", database_name);
        f.field("createdAtCz", created_at_cz);
        f.field("patientsCount", patients_count);
        f.field("visitsCount", visits_count);
        f.field("summaryMessage", summary_message);
    }
};

/// The connection as the server's own tools take it.
struct ClientLogin {
    std::string host;
    std::uint16_t port = 3306;
    std::string database;
    std::string user;
    std::string password;
};

ClientLogin client_login(const AppState& state);
/// The first of `names` found on the search path.
std::optional<fs::path> find_mariadb_client_tools(const std::vector<std::string_view>& names);

/// Rows of the five tables that the summaries name; a table that cannot be counted counts 0.
struct TableCounts {
    std::int64_t patients = 0;
    std::int64_t visits = 0;
    std::int64_t procedures = 0;
    std::int64_t prescriptions = 0;
    std::int64_t documents = 0;
};
/// The rows of one table of the connected database, or of `database`; 0 where it cannot be counted.
std::int64_t count_rows(const Db& db, std::string_view database, std::string_view table);
class DumpRowCount;
/// The same of the rows that a dump wrote.
TableCounts counted_rows(const DumpRowCount& rows);

/// Writes the whole database to `file` with the dump tool; a failure is the tool's own text.
void dump_database(const ClientLogin& login, const fs::path& tool, const fs::path& file);

std::string default_backup_file_name(const AppState& state);
/// Where a backup goes when the person named no folder: `folder` when it is one, else the user's documents.
fs::path backup_folder(const std::optional<std::string>& folder);
/// The proposed name in that folder, so that the person sees where the backup will go.
std::string proposed_backup_path(const AppState& state, const std::optional<std::string>& folder);
DbBackupResult create_backup_zip_body(Call& call, const std::string& target_zip_path);

}  // namespace talvoran::backup
