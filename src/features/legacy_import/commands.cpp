/*
 * Registers the legacy import's three commands, giving the argument names of the two that take any
 * and marking each with no_stored_record.
 */
#include "features/legacy_import/commands.h"

#include "features/legacy_import/export_folder.h"
#include "features/legacy_import/run.h"

namespace talvoran::legacy_import {

void add_commands(CommandTable& table) {
    table.add("check_fm_export_folder", check_fm_export_folder, {"customPath"}).no_stored_record();
    table.add("pick_fm_export_folder", pick_fm_export_folder).no_stored_record();
    table.add("run_fm_export_import", import_fm_export, {"folderPath", "allowOverwrite"}).no_stored_record();
}

}  // namespace talvoran::legacy_import
