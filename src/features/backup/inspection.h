#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "features/backup/backup.h"
#include "features/backup/zip_archive.h"

namespace talvoran::backup {

struct DbBackupInspection {
    std::string zip_path;
    std::uint64_t file_size_bytes = 0;
    bool has_manifest = false;
    std::optional<DbBackupManifest> manifest;
    std::string sql_entry_name;
    std::string active_database_name;
    /// The program's tables that the dump does not bring and in which the practice holds rows: a restore leaves
    /// them as the program makes them. Empty without a connection.
    std::vector<std::string> tables_not_in_backup;

    void describe(Fields& f) {
        f.field("zipPath", zip_path);
        f.field("fileSizeBytes", file_size_bytes);
        f.field("hasManifest", has_manifest);
        f.field("manifest", manifest);
        f.field("sqlEntryName", sql_entry_name);
        f.field("activeDatabaseName", active_database_name);
        f.field("tablesNotInBackup", tables_not_in_backup);
    }
};

/// The manifest among the archive's entries, where it is one that the program reads.
std::optional<DbBackupManifest> manifest_of(const ZipReader& reader, const std::vector<std::string>& names);

/// Names the dump inside, reads the manifest and judges the dump as the restore would, without unpacking it to
/// disk; works without a connection, and with one names what the restore would empty.
DbBackupInspection inspect_backup_zip(Call& call, const std::string& zip_path);
/// Nothing when the user cancels.
std::optional<std::string> pick_backup_save_path(Call& call, const std::optional<std::string>& default_dir);
std::optional<std::string> pick_backup_open_path(Call& call, const std::optional<std::string>& default_dir);

}  // namespace talvoran::backup
