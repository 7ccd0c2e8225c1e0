/*
 * Writes a data-interface version into the `manifest.json` of the local codebook folders. The
 * folders are the installation's own and, when `app-info.json` names a different one for
 * publishing, that one as well. Each manifest is read, given the one field and written back on its
 * own.
 */
#include "features/settings/codebook_manifests.h"

#include <vector>

#include "core/text.h"
#include "features/settings/app_info.h"
#include "platform/files.h"
#include "platform/installation_settings.h"
#include "records/writer.h"

namespace talvoran::settings {
namespace {

std::vector<fs::path> local_codebook_folders() {
    std::vector<fs::path> folders = {installation::codebook_folder()};
    const AppInfoDocument info = load_app_info_document();
    const std::string publishing = json_string_or_default(info.document.find("ftpPublish"), "localDir", "");
    // Compared as normalised paths, without asking the disk: "a/./b" equals "a/b". This keeps one
    // folder from being processed twice.
    if (!publishing.empty() && fs::path(publishing).lexically_normal() != folders.front().lexically_normal()) {
        folders.emplace_back(publishing);
    }
    return folders;
}

}  // namespace

void read_local_codebook_manifest(std::string_view version) {
    // Trimmed first, so that surrounding spaces do not use up the 10 characters; a blank version
    // changes no file.
    const std::string stamped = truncate_chars(trim_view(version), 10);
    if (stamped.empty()) return;
    for (const fs::path& folder : local_codebook_folders()) {
        failure_of([&] {
            const fs::path file = folder / "manifest.json";
            const auto text = platform::try_read_file(file);
            if (!text) return;
            // The members keep the file's order, so stamping replaces one value or adds one member
            // at the end.
            Json manifest = parse_json(*text, MemberOrder::as_written);
            auto* members = manifest.as<Json::Object>();
            if (!members) return;
            Json* field = manifest.find("vzpDataInterfaceVersion");
            if (field) {
                *field = stamped;
            } else {
                members->emplace_back("vzpDataInterfaceVersion", stamped);
            }
            platform::write_file(file, to_json(manifest, JsonLayout::indented));
        });
    }
}

}  // namespace talvoran::settings
