/*
 * Publishes the local codebook folder over FTP: it builds a manifest of the folder, compares it
 * with the one served at the web address, uploads the entries that differ and sends the new
 * manifest last. With a database, the data interface version is settled first and the checker
 * archive is unpacked and recorded. The whole run holds the codebook folder mutex. Reading the
 * remote manifest, storing the version and unpacking the checker go through failure_of and don't
 * stop the upload.
 */
#include "features/codebooks/codebook_publishing.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/plural.h"
#include "core/text.h"
#include "features/codebooks/addresses.h"
#include "features/codebooks/codebook_sync.h"
#include "features/codebooks/codebook_versions.h"
#include "features/codebooks/data_interface_version.h"
#include "features/codebooks/manifest.h"
#include "features/codebooks/publish_config.h"
#include "formats/insurer_checker.h"
#include "net/file_transfer.h"
#include "net/http.h"
#include "platform/files.h"

namespace talvoran::codebooks {
namespace {

// Lets a path be appended with exactly one slash: "host/a//" becomes "host/a".
std::string without_trailing_slashes(std::string_view text) {
    std::string trimmed = trim(text);
    while (trimmed.ends_with('/')) trimmed.pop_back();
    return trimmed;
}

/// Held in memory: a copy left by an earlier run must not stand in for it.
std::optional<CodebookManifest> remote_manifest(const FtpPublishConfig& config) {
    // Stays empty when the request, the encoding check or the parsing fails, and the caller then
    // uploads every entry.
    std::optional<CodebookManifest> manifest;
    failure_of([&] {
        const HttpResponse response =
            http_send({.url = without_trailing_slashes(config.web_base_url) + "/manifest.json",
                       .time_limit = std::chrono::seconds(60),
                       .follow_redirects = true});
        if (response.succeeded() && is_valid_utf8(response.body))
            manifest = parse_codebook_manifest(without_byte_order_marks(response.body));
    });
    return manifest;
}

// Compares codes, versions without outer blanks, and both file names; two absent extra names count
// as equal. File contents aren't looked at, so a changed file goes up only with a new version or
// name.
bool is_current(const CodebookManifestEntry& entry, const CodebookManifest& remote) {
    const auto found = std::find_if(remote.codebooks.begin(), remote.codebooks.end(),
                                    [&](const auto& e) { return e.code == entry.code; });
    return found != remote.codebooks.end() && trim(found->version) == trim(entry.version) &&
           found->file_name == entry.file_name && found->extra_file_name == entry.extra_file_name;
}

// Does nothing when the manifest has no such entry or its file isn't in the folder.
void install_checker(const Db& db, const CodebookManifest& manifest, const fs::path& folder) {
    const auto entry = std::find_if(manifest.codebooks.begin(), manifest.codebooks.end(),
                                    [](const auto& e) { return e.code == "vzpkontrol"; });
    if (entry == manifest.codebooks.end() || !platform::path_exists(folder / entry->file_name)) return;
    if (failure_of([&] { formats::unpack_vzpkontrol_zip(folder / entry->file_name); })) return;
    // Reached only after unpacking succeeded, so the recorded version is that of an installed
    // checker.
    record_codebook_version(db, "vzpkontrol", entry->version, codebook_file_address(entry->file_name));
}

}  // namespace

FtpPublishResult publish_codebooks_to_ftp(const std::optional<Db>& db, bool force_all) {
    const std::lock_guard lock(codebook_folders_mutex());
    const auto found = load_ftp_publish_config();
    if (!found) fail("Konfigurace pro FTP upload (ftpPublish v app-info.json) nebyla nalezena.");
    const FtpPublishConfig& config = found->config;
    const fs::path folder(config.local_dir);

    std::optional<std::string> stored;
    if (db) stored = ensure_vzp_dr_version(*db);
    // The stored version goes into the manifest, and what the manifest then states is written back
    // below if it differs.
    const CodebookManifest manifest = build_codebook_folder_manifest(folder, stored);
    const std::string version = manifest.vzp_data_interface_version.value_or("6.2.48");
    if (db) {
        // An absent stored version also differs from the text, so it is written too.
        if (stored != version) failure_of([&] { set_vzp_dr_version(*db, version); });
        install_checker(*db, manifest, folder);
    }

    const auto remote = force_all ? std::nullopt : remote_manifest(config);
    // A remote manifest without codebooks counts as none, and nothing is skipped.
    const bool compare = remote && !remote->codebooks.empty();
    const FtpServer server{config.host, config.port, config.username, config.password, config.remote_path};
    FtpPublishResult result;
    for (const CodebookManifestEntry& entry : manifest.codebooks) {
        if (compare && is_current(entry, *remote)) {
            ++result.skipped_count;
            continue;
        }
        curl_ftp_upload(server, folder / entry.file_name, entry.file_name);
        result.uploaded_files.push_back(entry.file_name);
        // The extra file is optional on the disk, whereas the main file is uploaded without
        // asking.
        if (entry.extra_file_name && platform::path_exists(folder / *entry.extra_file_name)) {
            curl_ftp_upload(server, folder / *entry.extra_file_name, *entry.extra_file_name);
            result.uploaded_files.push_back(*entry.extra_file_name);
        }
    }

    // The manifest just built goes up, not whatever lies on the disk, whose rewrite may have failed.
    const platform::TemporaryFolder staging("talvoran-manifest-");
    const fs::path built = staging.path() / "manifest.json";
    platform::write_file(built, serialize_codebook_manifest(manifest));
    // Sent after the files, so that whoever reads the new manifest finds the files uploaded in
    // this run already in place.
    curl_ftp_upload(server, built, "manifest.json");
    result.uploaded_files.push_back("manifest.json");

    const auto skipped = static_cast<std::int64_t>(result.skipped_count);
    const auto uploaded = static_cast<std::int64_t>(result.uploaded_files.size());
    // manifest.json is itself in the list, so a count of 1 means that no codebook file went up.
    // With 5 skipped entries that gives the first message; an empty folder, with 0 skipped, gets
    // the second.
    if (uploaded == 1 && skipped > 0)
        result.summary_message = fmt::format(
            "{} na {} již {} (aktualizován manifest.json včetně Verze DR VZP {}).",
            skipped == 1 ? std::string("Jediný číselník")
                         : fmt::format("{} {}", plural_form(skipped, {"", "Všechny", "Všech"}),
                                       counted(skipped, nouns::codebook)),
            config.web_base_url,
            plural_form(skipped, {"měl aktuální verzi", "měly aktuální verzi", "mělo aktuální verzi"}), version);
    else
        result.summary_message = fmt::format(
            "Úspěšně {} {} na FTP ({} -> {}, Verze DR VZP {}, {} {}): {}",
            plural_form(uploaded, {"nahrán", "nahrány", "nahráno"}),
            counted(uploaded, {"soubor", "soubory", "souborů"}), config.host, config.web_base_url, version,
            counted(skipped, nouns::codebook),
            plural_form(skipped, {"beze změny přeskočen", "beze změny přeskočeny", "beze změny přeskočeno"}),
            join(result.uploaded_files, ", "));
    return result;
}

}  // namespace talvoran::codebooks
