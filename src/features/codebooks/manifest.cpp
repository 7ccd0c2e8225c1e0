/*
 * Builds, reads and updates `manifest.json`, the list of codebook files in a folder. A build scans
 * the folder once and picks the newest file of each numbered codebook and of the drug list, then
 * adds the registers and the checker's archive. The manifest left by the previous build is read
 * before the new one replaces it, because it supplies versions that the folder itself may not
 * show. Reading is lenient: a missing or broken manifest counts as none. Failing to write the file
 * does not fail the build, and the caller still gets the result.
 */
#include "features/codebooks/manifest.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

#include "core/code_pages.h"
#include "core/dates.h"
#include "core/text.h"
#include "features/codebooks/addresses.h"
#include "features/codebooks/publish_config.h"
#include "features/codebooks/register_xml.h"
#include "formats/insurer_checker.h"
#include "net/file_transfer.h"
#include "platform/files.h"
#include "platform/installation_settings.h"
#include "records/reader.h"
#include "records/writer.h"

namespace talvoran::codebooks {
namespace {

constexpr std::string_view default_data_interface_version = "6.2.48";

// Describes files named by a prefix, a dot and a number, such as `LEKY.123`. The prefix must be in
// capitals, since it is compared with the upper-cased file name.
struct NumberedCodebook {
    std::string_view code;
    std::string_view prefix;
    std::string_view encoding;
    std::string_view delimiter;
};

// Entries reach the manifest in this order. Encoding and delimiter are copied from here, not
// detected from the file.
constexpr NumberedCodebook numbered_codebooks[] = {
    {"vykony", "VYKONY", "CP852", ","},      {"jdg4", "JDG4", "CP852", ","},       {"leky", "LEKY", "CP852", ","},
    {"ambuleky", "AMBULEKY", "CP1250", ";"}, {"pzt", "PZT", "CP852", ","},         {"ivlp", "IVLP", "CP852", ","},
    {"stomag", "STOMAG", "CP852", ","},      {"odborn", "ODBORN", "CP852", ","},   {"omeodb", "OMEODB", "CP852", ","},
    {"ciselpob", "CISELPOB", "CP852", ","},  {"uhrady", "UHRADY", "CP852", ","},   {"doprava", "DOPRAVA", "CP852", ","},
    {"vekind", "VEKIND", "CP852", ","},      {"vykfrom", "VYKFROM", "CP852", ","}, {"plp", "PLP", "CP1250", ","},
};

// Accepts digits with at most one leading plus: "+12" gives 12, while "++12", "12a" and an empty
// text give nothing. A number too large for 64 bits also gives nothing instead of wrapping round.
std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (!is_all_digits(text)) return std::nullopt;
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

/// The plain files of the folder, sorted bytewise so that every computer picks the same one.
std::vector<std::string> file_names(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    // A folder that cannot be opened is an error, unlike a single entry that cannot be used, which
    // is skipped.
    if (error)
        throw Failure(fmt::format("Nelze číst složku {}: {}", folder.string(), error.message()),
                      file_refusal(error.value(), folder.string()));
    std::vector<std::string> names;
    for (fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        std::error_code ignored;
        // The error code is passed only so that these checks do not throw; an entry whose type
        // cannot be told is left out.
        if (it->is_symlink(ignored) || !it->is_regular_file(ignored)) continue;
        std::string name = it->path().filename().string();
        // The names end up in the JSON manifest, so a name that is not UTF-8 is passed over.
        if (is_valid_utf8(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Reads the first three dotted parts as numbers. A missing or non-numeric part counts as 0, so
// "6.2" gives 6, 2, 0 and "6.x.3" gives 6, 0, 3; a fourth part is ignored.
std::array<std::uint32_t, 3> dotted(std::string_view version) {
    std::array<std::uint32_t, 3> parts{};
    const auto pieces = split(trim_view(version), '.');
    for (std::size_t i = 0; i < parts.size() && i < pieces.size(); ++i) {
        const std::string_view piece = trim_view(pieces[i]);
        std::uint32_t number = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
        parts[i] = error == std::errc() && end == piece.data() + piece.size() && !piece.empty() ? number : 0;
    }
    return parts;
}

}  // namespace

// The arrays compare part by part from the left, as numbers. Equal versions are not higher, so
// "6.2" is not above "6.2.0".
bool is_higher_version(std::string_view candidate, std::string_view current) {
    return dotted(candidate) > dotted(current);
}

std::string serialize_codebook_manifest(const CodebookManifest& manifest) {
    return to_json(manifest, JsonLayout::indented);
}

std::optional<CodebookManifest> parse_codebook_manifest(std::string_view text) {
    return try_from_json_text<CodebookManifest>(text);
}

// An unreadable file, a text that is not UTF-8 and a text that is no manifest all give the same
// empty result.
std::optional<CodebookManifest> read_codebook_manifest(const fs::path& file) {
    const auto text = platform::try_read_file(file);
    if (!text || !is_valid_utf8(*text)) return std::nullopt;
    return parse_codebook_manifest(*text);
}

CodebookManifest build_codebook_folder_manifest(const fs::path& folder,
                                                const std::optional<std::string>& version_override) {
    if (!platform::is_folder(folder)) fail("Složka s číselníky neexistuje: {}", folder.string());
    const std::vector<std::string> names = file_names(folder);
    const std::string today = local_today().czech();

    CodebookManifest manifest;
    manifest.base_url = codebook_server_address();
    for (const NumberedCodebook& row : numbered_codebooks) {
        const std::string prefix = std::string(row.prefix) + ".";
        // Points into `names`, which must therefore stay unchanged until the manifest is filled.
        const std::string* best = nullptr;
        std::uint64_t best_number = 0;
        for (const std::string& name : names) {
            const std::string upper = to_upper(name);
            if (!upper.starts_with(prefix)) continue;
            const auto number = parse_unsigned(trim_view(std::string_view(name).substr(prefix.size())));
            // Numbers are compared by value, so `LEKY.10` beats `LEKY.9` although it sorts before
            // it. On a tie the first name in sorted order stays: `LEKY.007` is kept over `LEKY.7`.
            if (!number || (best && *number <= best_number)) continue;
            best = &name;
            best_number = *number;
        }
        // The version is cut from the file name, not printed from the number, so `LEKY.0123` keeps
        // its leading zero as "0123". A codebook with no matching file gets no entry.
        if (best)
            manifest.codebooks.push_back({std::string(row.code), *best, std::nullopt,
                                          trim(std::string_view(*best).substr(prefix.size())),
                                          std::string(row.encoding), std::string(row.delimiter), today});
    }

    const std::string* drug_list = nullptr;
    std::string drug_version;
    std::uint64_t drug_number = 0;
    for (const std::string& name : names) {
        const std::string upper = to_upper(name);
        if (upper.size() <= 3 || !upper.starts_with("DLP") || !upper.ends_with(".CSV")) continue;
        // All digits of the name are joined into one number: `DLP_2_15.csv` gives "215". A name
        // without digits ranks as 0 and has the version "CSV".
        const std::string digits = keep_ascii_digits(upper);
        const std::uint64_t number = digits.empty() ? 0 : parse_unsigned(digits).value_or(0);
        // Here a tie goes to the later name, the reverse of the numbered codebooks above.
        if (drug_list && number < drug_number) continue;
        drug_list = &name;
        drug_number = number;
        drug_version = digits.empty() ? "CSV" : digits;
    }
    if (drug_list)
        manifest.codebooks.push_back({"sukllp", *drug_list, std::nullopt, drug_version, "CP1250", ";", today});

    for (const PublicRegister& reg : public_registers) {
        const fs::path path = folder / reg.file_name;
        // Only a missing register is downloaded; a file already present is used as it is. A failed
        // download is ignored, and the register is then simply absent from the manifest because
        // the read below finds nothing.
        if (!platform::path_exists(path))
            failure_of([&] { curl_download(register_address(reg.file_name), path, Schemes::web); });
        const auto bytes = platform::try_read_file(path);
        if (!bytes) continue;
        // The head gives the version; one record shows that the file is a register and not an error page.
        const UzisParseResult parsed = parse_register_xml(decode_text_by_codepage(*bytes, "UTF-8"), reg.format(), 1);
        if (parsed.records.empty()) continue;
        manifest.codebooks.push_back({std::string(reg.code), std::string(reg.file_name), std::nullopt,
                                      parsed.version.value_or(std::string(reg.default_version)), "UTF-8", "XML",
                                      parsed.valid_from.value_or(today)});
    }

    // Must come before the write at the end, which replaces this very file.
    const auto previous = read_codebook_manifest(folder / "manifest.json");
    std::string version(default_data_interface_version);
    // A non-blank version from the caller goes first, then the one in the previous manifest, then
    // the default. Either of the first two is cut to 10 characters.
    if (version_override && !is_blank(*version_override))
        version = truncate_chars(trim_view(*version_override), 10);
    else if (previous && previous->vzp_data_interface_version && !is_blank(*previous->vzp_data_interface_version))
        version = truncate_chars(trim_view(*previous->vzp_data_interface_version), 10);
    std::string previous_checker;
    if (previous) {
        const auto entry = std::find_if(previous->codebooks.begin(), previous->codebooks.end(),
                                        [](const auto& e) { return e.code == "vzpkontrol"; });
        if (entry != previous->codebooks.end()) previous_checker = trim(entry->version);
    }

    const fs::path archive = folder / "vzpkontrol.zip";
    // The archive on its own is considered only when no checker folder is found. Its version then
    // comes from the previous manifest, or is today's date when that had none.
    if (const auto checker = formats::find_vzp_checker_folder(folder)) {
        if (const auto found = formats::vzpkontrol_version_and_zip(*checker, archive, previous_checker, false)) {
            // The checker can raise the version but not lower it: with 6.2.48 chosen so far,
            // 6.2.50 replaces it and 6.2.9 does not.
            if (found->data_interface && is_higher_version(*found->data_interface, version))
                version = truncate_chars(trim_view(*found->data_interface), 10);
            if (platform::path_exists(archive))
                manifest.codebooks.push_back(
                    {"vzpkontrol", "vzpkontrol.zip", std::nullopt, found->full, "ZIP", "ZIP", today});
        }
    } else if (platform::path_exists(archive)) {
        manifest.codebooks.push_back({"vzpkontrol", "vzpkontrol.zip", std::nullopt,
                                      previous_checker.empty() ? today : previous_checker, "ZIP", "ZIP", today});
    }

    manifest.vzp_data_interface_version = version;
    const LocalTime now = local_now();
    // Milliseconds are padded to three digits, so 45 becomes ".045", and are left out when they
    // are 0.
    manifest.generated_at = now.format("%Y-%m-%dT%H:%M:%S") +
                            (now.millisecond != 0 ? fmt::format(".{:03}", now.millisecond) : "") + now.utc_offset();
    failure_of([&] { platform::write_file(folder / "manifest.json", serialize_codebook_manifest(manifest)); });
    return manifest;
}

// A blank version changes nothing, so it cannot wipe out a stored one. Each folder is handled on
// its own: a failed write in one does not stop the next.
void read_local_codebook_manifest(std::string_view version) {
    const std::string stamped = truncate_chars(trim_view(version), 10);
    if (stamped.empty()) return;
    std::vector<fs::path> folders = {installation::codebook_folder()};
    if (const auto config = load_ftp_publish_config()) {
        const fs::path configured(config->config.local_dir);
        // Appending an empty part gives both paths a trailing separator, so `a/b` and `a/b/`
        // compare as equal. The comparison is textual and does not follow links. The built-in
        // configuration names the codebook folder itself, which would otherwise be processed
        // twice.
        const auto same = [&](const fs::path& folder) {
            return (folder / "").lexically_normal() == (configured / "").lexically_normal();
        };
        if (std::none_of(folders.begin(), folders.end(), same)) folders.push_back(configured);
    }
    for (const fs::path& folder : folders) {
        const fs::path file = folder / "manifest.json";
        auto manifest = read_codebook_manifest(file);
        if (!manifest) continue;
        manifest->vzp_data_interface_version = stamped;
        failure_of([&] { platform::write_file(file, serialize_codebook_manifest(*manifest)); });
    }
}

}  // namespace talvoran::codebooks
