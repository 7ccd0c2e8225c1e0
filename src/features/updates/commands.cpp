#include "features/updates/commands.h"

#include <optional>

#include "core/failure.h"
#include "features/updates/apply_update.h"
#include "features/updates/publishing.h"
#include "features/updates/remote_support.h"
#include "features/updates/update_check.h"
#include "platform/folders.h"

namespace talvoran::updates {
namespace {

AppUpdateStatus check_and_prepare_app_update(Call&, std::optional<bool> force_download) {
    return check_app_update(force_download.value_or(false));
}

std::string apply_staged_app_update(Call&) {
    const fs::path program = on_failure("Nelze zjistit cestu k běžícímu programu: ", platform::executable_path);
    return apply_staged_update(program, restart_this_program());
}

AppUpdatePublishResult publish_app_update_to_ftp(Call&, std::optional<std::string> custom_version,
                                                 std::optional<std::string> release_notes,
                                                 std::optional<bool> manifest_only) {
    return publish_app_release(custom_version, release_notes, manifest_only.value_or(false));
}

std::string launch_remote_support(Call&) {
    return setup_remote_support(start_client);
}

}  // namespace

void add_commands(CommandTable& table) {
    table.add("check_and_prepare_app_update", check_and_prepare_app_update, {"forceDownload"}).no_stored_record();
    table.add("apply_staged_app_update", apply_staged_app_update).no_stored_record();
    table.add("publish_app_update_to_ftp", publish_app_update_to_ftp, {"customVersion", "releaseNotes", "manifestOnly"})
        .no_stored_record();
    table.add("launch_remote_support", launch_remote_support).no_stored_record();
}

}  // namespace talvoran::updates
