/*
 * Fetches the published manifest, compares its version with the running program's and, when it is
 * newer or a download is forced, leaves a digest-checked program file in the updates folder.
 * check_app_update drives the steps under one mutex: fetch, parse, compare, then reuse the staged
 * file or download a new one under a temporary name and rename it. The manifest text is stored
 * beside the program only once the program is in place. A manifest that cannot be fetched gives an
 * ordinary status, while an unreadable manifest, a failed program download or a digest mismatch
 * leaves as a failure.
 */
#include "features/updates/update_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <mutex>

#include "core/encodings.h"
#include "core/failure.h"
#include "core/text.h"
#include "crypto/hashes.h"
#include "features/settings/app_info.h"
#include "features/updates/program_files.h"
#include "net/file_transfer.h"
#include "platform/files.h"
#include "records/reader.h"

namespace talvoran::updates {
namespace {

// Split in two because a hex escape takes in every hex digit after it: written as one literal, the
// E would become part of the escape.
constexpr std::string_view native_magic =
    "\x7F"
    "ELF";

// Lets a base address be joined with exactly one slash: "base//" becomes "base", and a text of
// nothing but slashes becomes empty.
std::string without_trailing_slashes(std::string_view text) {
    while (text.ends_with('/')) text.remove_suffix(1);
    return std::string(text);
}

// An error counts as size 0, so a file that cannot be measured falls below the size limit instead
// of throwing.
std::uint64_t size_of(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? 0 : size;
}

AppUpdateManifest parse_manifest(std::string_view text, std::string_view prefix) {
    return on_failure(prefix, [&] { return from_json_text<AppUpdateManifest>(text); });
}

std::string manifest_address(const settings::AppInfo& info) {
    // The seconds change the address from one check to the next, so a cache that goes by the full
    // address does not answer with an older manifest.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return fmt::format("{}/{}?t={}", without_trailing_slashes(info.web_base_url), info.manifest_file_name, now.count());
}

std::string program_address(const settings::AppInfo& info, const AppUpdateManifest& manifest) {
    // An empty or relative download address falls back to the base address and the manifest's file
    // name. The test is for lower-case "http" and so lets plain HTTP through; curl_fetch_file then
    // refuses it, as it allows HTTPS alone.
    const std::string given = trim(manifest.download_url);
    if (given.starts_with("http")) return given;
    return fmt::format("{}/{}", without_trailing_slashes(info.web_base_url), manifest.exe_file_name);
}

// The cheap tests come first, since the digest means reading the whole file. It is compared with
// the manifest just fetched, so a program published again under the same version but with other
// content is downloaded anew.
bool can_be_reused(const fs::path& staged, const AppUpdateManifest& manifest) {
    if (!platform::is_file(staged) || size_of(staged) <= smallest_program_size || !is_native_program(staged)) {
        return false;
    }
    return !failure_of([&] { check_digest(staged, manifest.sha256); });
}

void download_program(const std::string& address, const fs::path& part, const AppUpdateManifest& manifest) {
    // What an interrupted download left behind goes first, so the checks below cannot be answered
    // by an old file.
    platform::remove_quietly(part);
    curl_fetch_file(address, part);
    if (!platform::is_file(part)) fail("Nelze přečíst stažený soubor aktualizace: soubor chybí");
    if (size_of(part) < smallest_program_size || !is_native_program(part)) {
        platform::remove_quietly(part);
        fail("Stažený soubor není platný spustitelný soubor.");
    }
    // The mismatch is caught rather than left to pass through, so that the part file can be
    // removed before the same text is raised again.
    if (const auto mismatch = failure_of([&] { check_digest(part, manifest.sha256); })) {
        platform::remove_quietly(part);
        throw Failure(*mismatch);
    }
}

// Two checks at once would share the manifest copy and the part file.
std::mutex one_check_at_a_time;

}  // namespace

void curl_fetch_file(const std::string& url, const fs::path& target) {
    // Caught and raised again so that the message names the address that failed.
    if (const auto failure = failure_of([&] { curl_download(url, target, Schemes::https); })) {
        fail("Nelze stáhnout {}: {}", url, *failure);
    }
}

std::string sha256_of_file(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) fail("nelze otevřít soubor {}", file.string());
    Sha256 digest;
    std::string buffer(1 << 16, '\0');
    // The last read usually comes up short, so gcount tells how much of the buffer is new: a file
    // of 100,000 bytes gives 65,536 and then 34,464.
    while (stream) {
        stream.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        digest.add(std::string_view(buffer.data(), static_cast<std::size_t>(stream.gcount())));
    }
    // Reaching the end sets the fail bit as well, so only the bad bit tells a real read error from
    // a normal finish.
    if (stream.bad()) fail("nelze přečíst soubor {}", file.string());
    return encode_hex(digest.finish());
}

void check_digest(const fs::path& file, std::string_view expected) {
    // A manifest without a digest is refused: nothing unverified is run.
    const std::string actual = sha256_of_file(file);
    // Surrounding spaces and letter case in the manifest's digest do not matter. The file is
    // hashed even when the digest is blank, because the message quotes both values.
    if (trim(expected).empty() || !equals_ignore_case(trim(expected), actual)) {
        fail("Kontrolní součet SHA-256 stažené aktualizace nesouhlasí (očekáváno {}, přijato {}).", expected, actual);
    }
}

bool is_native_program(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::string head(native_magic.size(), '\0');
    // A file that cannot be opened or is shorter than the magic fails the read and counts as no
    // program.
    return stream.read(head.data(), static_cast<std::streamsize>(head.size())) && head == native_magic;
}

// Each run of digits is one number and everything else merely separates: "v1.2.10-beta3" gives 1,
// 2, 10, 3. A text without digits gives an empty list.
std::vector<std::uint64_t> parse_version_numbers(std::string_view version) {
    std::string_view text = trim_view(version);
    while (text.starts_with('v') || text.starts_with('V')) text.remove_prefix(1);
    std::vector<std::uint64_t> numbers;
    std::size_t at = 0;
    while (at < text.size()) {
        if (!is_ascii_digit(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        std::uint64_t value = 0;
        bool fits = true;
        for (; at < text.size() && is_ascii_digit(static_cast<unsigned char>(text[at])); ++at) {
            const auto digit = static_cast<std::uint64_t>(text[at] - '0');
            // Tested before multiplying, because an unsigned value would wrap silently. A run too
            // large for 64 bits is still read to its end but not added.
            if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) fits = false;
            value = value * 10 + digit;
        }
        if (fits) numbers.push_back(value);
    }
    return numbers;
}

bool is_newer_version(std::string_view candidate, std::string_view current) {
    const auto theirs = parse_version_numbers(candidate);
    const auto ours = parse_version_numbers(current);
    // A missing number counts as 0, so "1.2" and "1.2.0" are equal, and numbers are compared as
    // numbers, so "1.10" is newer than "1.9".
    for (std::size_t i = 0; i < std::max(theirs.size(), ours.size()); ++i) {
        const std::uint64_t a = i < theirs.size() ? theirs[i] : 0;
        const std::uint64_t b = i < ours.size() ? ours[i] : 0;
        if (a != b) return a > b;
    }
    return false;
}

fs::path updates_dir() {
    const fs::path folder = platform::user_cache_dir() / "updates";
    // A folder that cannot be created is not reported here; the path is returned all the same.
    failure_of([&] { platform::create_folders(folder); });
    return folder;
}

fs::path staged_file_of(const fs::path& updates, std::string_view version) {
    // The version comes from the manifest, so it is sanitized before it becomes part of a path.
    return updates / fmt::format("talvoran_{}.exe", sanitize_version_for_file_name(version));
}

AppUpdateStatus check_app_update(bool force_download) {
    const std::lock_guard lock(one_check_at_a_time);
    remove_old_executables();
    const settings::AppInfo info = settings::load_app_info();
    AppUpdateStatus status;
    // The local facts are filled in before the network is touched, so the early returns below
    // carry them too.
    status.current_version = info.app_version;
    status.release_notes = info.release_notes;
    status.web_base_url = info.web_base_url;
    status.remote_ftp_path = info.remote_path;
    status.can_publish_to_ftp = info.publishing_machine && !info.ftp_host.empty() && !info.ftp_username.empty();
    const auto release = find_release_exe();
    status.local_release_exe_exists = release.has_value();
    // A path is given even when no release file was found; the flag above tells whether it exists.
    status.local_release_exe_path = release.value_or(last_release_exe_candidate()).string();

    const fs::path updates = updates_dir();
    const fs::path fetched = updates / "remote_version.json";
    // Removed first, so that an earlier manifest cannot be read as the answer to this check.
    platform::remove_quietly(fetched);
    // An unset address, an unreachable server or a missing file all mean that nothing is published yet.
    if (info.web_base_url.empty() || failure_of([&] { curl_fetch_file(manifest_address(info), fetched); })) {
        status.status_message = "Na aktualizačním serveru zatím není publikován soubor version.json.";
        return status;
    }
    const std::string text =
        on_failure("Nelze přečíst stažený version.json: ", [&] { return platform::read_file(fetched); });
    const AppUpdateManifest manifest = parse_manifest(text, "Neplatný formát version.json na serveru: ");
    // From here on the status describes the published version; its release notes replace the local
    // ones set above.
    status.remote_version = manifest.version;
    status.file_size = manifest.file_size;
    status.published_at = manifest.published_at;
    status.release_notes = manifest.release_notes;
    // Forcing skips this comparison alone. The same or an older version is then staged and
    // reported as available, but its digest must still match.
    if (!is_newer_version(manifest.version, info.app_version) && !force_download) {
        status.status_message = fmt::format("Program Talvoran AIS ({}) je aktuální.", info.app_version);
        return status;
    }

    const fs::path staged = staged_file_of(updates, manifest.version);
    if (!can_be_reused(staged, manifest)) {
        // The part file lies in the same folder, "talvoran_2.part" for "talvoran_2.exe", so the
        // final rename stays within one folder and an unfinished download never bears the staged
        // name.
        fs::path part = staged;
        part.replace_extension(".part");
        download_program(program_address(info, manifest), part, manifest);
        // The earlier staged file goes only after the new one has passed its checks; a failed
        // download leaves it where it was.
        platform::remove_quietly(staged);
        on_failure("Nelze uložit připravenou aktualizaci: ", [&] { fs::rename(part, staged); });
    }
    // Written on reuse as well, so the stored manifest is the one the staged program was just
    // checked against.
    on_failure("Nelze uložit připravenou aktualizaci: ",
               [&] { platform::write_file(updates / "staged_version.json", text); });
    status.update_available = true;
    status.downloaded_ready = true;
    status.staged_file_path = staged.string();
    status.status_message =
        fmt::format("Nová verze {} je stažena a připravena k okamžitému přepnutí.", manifest.version);
    return status;
}

}  // namespace talvoran::updates
