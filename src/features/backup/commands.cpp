/*
 * Makes the backup functions callable by name. Each function in the unnamed namespace has the
 * shape that the command table takes and passes its arguments straight to the backup, inspection
 * or restore code, which does the work.
 */
#include "features/backup/commands.h"

#include "features/backup/backup.h"
#include "features/backup/inspection.h"
#include "features/backup/restore.h"

namespace talvoran::backup {
namespace {

// Returns a full path, folder included, and not just the file name.
std::string get_default_backup_filename(Call& call, std::optional<std::string> default_dir) {
    return proposed_backup_path(call.state(), default_dir);
}

DbBackupResult create_database_backup_zip(Call& call, std::string target_zip_path) {
    return create_backup_zip_body(call, target_zip_path);
}

std::optional<std::string> pick_save_path(Call& call, std::optional<std::string> default_dir) {
    return pick_backup_save_path(call, default_dir);
}

std::optional<std::string> pick_open_path(Call& call, std::optional<std::string> default_dir) {
    return pick_backup_open_path(call, default_dir);
}

DbBackupInspection inspect_database_backup_zip(Call& call, std::string zip_path) {
    return inspect_backup_zip(call, zip_path);
}

DbRestoreResult restore_database_backup_zip(Call& call, std::string zip_path) {
    return restore_backup_zip(call, zip_path);
}

}  // namespace

// The names in braces belong to the function's parameters after the call, in their order. They and
// the command's name are what callers use, so renaming one here breaks them, while the C++
// functions may be renamed freely.
void add_commands(CommandTable& table) {
    table.add("get_default_backup_filename", get_default_backup_filename, {"defaultDir"}).no_stored_record();
    table.add("create_database_backup_zip", create_database_backup_zip, {"targetZipPath"}).no_stored_record();
    table.add("pick_backup_save_path", pick_save_path, {"defaultDir"}).no_stored_record();
    table.add("pick_backup_open_path", pick_open_path, {"defaultDir"}).no_stored_record();
    table.add("inspect_database_backup_zip", inspect_database_backup_zip, {"zipPath"}).no_stored_record();
    table.add("restore_database_backup_zip", restore_database_backup_zip, {"zipPath"}).no_stored_record();
}

}  // namespace talvoran::backup
