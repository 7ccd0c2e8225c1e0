#include "features/legacy_import/commands.h"

#include "features/legacy_import/export_folder.h"
#include "features/legacy_import/run.h"

namespace talvoran::legacy_import {

void add_commands(CommandTable& table) {
    table.add("check_fm_export_folder", check_fm_export_folder, {"customPath"});
    table.add("pick_fm_export_folder", pick_fm_export_folder);
    table.add("run_fm_export_import", import_fm_export, {"folderPath", "allowOverwrite"});
}

}  // namespace talvoran::legacy_import
