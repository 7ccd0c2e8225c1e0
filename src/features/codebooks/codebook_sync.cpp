/*
 * Compares stored codebooks with a manifest and imports those whose version or row count does not
 * match. A run first reads the stored versions, then settles on the local folder or the server and
 * tries to obtain a manifest from it. Manifest entries are then skipped, or fetched and imported,
 * and registers the manifest left out are fetched from their own public addresses. A failed entry
 * is noted and the run goes on, so the result carries counts beside a list of failures. The folder
 * mutex is held from start to end.
 */
#include "features/codebooks/codebook_sync.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/code_pages.h"
#include "core/plural.h"
#include "core/text.h"
#include "db/temporary_space.h"
#include "features/codebooks/addresses.h"
#include "features/codebooks/codebook_import.h"
#include "features/codebooks/codebook_versions.h"
#include "features/codebooks/data_interface_version.h"
#include "features/codebooks/diagnosis_names.h"
#include "features/codebooks/legacy_diagnoses.h"
#include "features/codebooks/manifest.h"
#include "features/codebooks/register_xml.h"
#include "features/codebooks/table_upkeep.h"
#include "net/file_transfer.h"
#include "net/http.h"
#include "platform/files.h"
#include "platform/installation_settings.h"

namespace talvoran::codebooks {
namespace {

// The smallest row count at which a stored codebook still passes as filled; below it, an equal
// version does not prevent a new import.
struct MinimumRows {
    std::string_view code;
    std::int64_t rows;
};

// With an equal version, jdg4 at 4999 rows is imported again and at 5000 is skipped.
constexpr MinimumRows minimum_rows[] = {
    {"jdg4", 5000},    {"pzt", 100},       {"plp", 100},    {"leky", 100},     {"obec", 100},
    {"obce", 100},     {"vykony", 100},    {"sukllp", 100}, {"ambuleky", 100}, {"odborn", 50},
    {"krajokres", 50}, {"vzpkontrol", 10}, {"stav", 5},     {"doprava", 3},
};

// An unlisted code needs one row, so an empty table is never taken as current.
std::int64_t minimum_rows_of(std::string_view code) {
    for (const MinimumRows& row : minimum_rows)
        if (row.code == code) return row.rows;
    return 1;
}

// The codes obec and obce stand for the same register and lead to the same file.
bool is_register(std::string_view code) {
    return code == "stav" || code == "obec" || code == "obce" || code == "krajokres";
}

// Whatever is neither stav nor krajokres gets Obec.xml, so callers must ask is_register first.
std::string register_file_of(std::string_view code) {
    if (code == "stav") return "Stav.xml";
    if (code == "krajokres") return "KrajOkres.xml";
    return "Obec.xml";
}

// The pointer refers into the vector and is valid only while that vector stays unchanged; it is
// null when the code has no row.
const CodebookVersion* version_of(const std::vector<CodebookVersion>& versions, std::string_view code) {
    const auto found = std::find_if(versions.begin(), versions.end(), [&](const auto& v) { return v.code == code; });
    return found == versions.end() ? nullptr : &*found;
}

// Turns a failed download into false and drops the reason, so that callers can try another address
// or an existing file.
bool downloads(const std::string& url, const fs::path& target, Schemes schemes = Schemes::web) {
    return !failure_of([&] { curl_download(url, target, schemes); });
}

/// One run's working values.
class SyncRun {
public:
    // Keeps a reference, so the database must outlive the object. The counters and lists are not
    // reset by run(), so each run needs a new object.
    explicit SyncRun(const Db& db) : db_(db) {}

    ExternalCodebookSyncResult run(const std::optional<std::string>& source);

private:
    void take_manifest_entries();
    void handle_entry(const CodebookManifestEntry& entry);
    bool fetch_entry(const CodebookManifestEntry& entry, const fs::path& target);
    void run_register_step(const PublicRegister& step);
    Detailed summary(std::int64_t total) const;
    // Reads the manifest without a check, so it may be called only once one is held. Trailing
    // slashes go because callers add their own: a base ending in "dir//" ends in "dir".
    std::string base_url() const {
        std::string url = trim(manifest_->base_url);
        while (url.ends_with('/')) url.pop_back();
        return url;
    }

    const Db& db_;
    // The state before any import. Entries are judged against it throughout the run, so a code
    // listed twice in the manifest is compared with the same old row both times.
    std::vector<CodebookVersion> start_versions_;
    std::string data_interface_version_;
    bool remote_ = false;
    // Stays empty when the chosen source gives no usable manifest; then no entry is handled and
    // only the register steps and the diagnosis fallback remain.
    std::optional<CodebookManifest> manifest_;
    // Downloads are written here and imports read from here: the local codebook folder itself, or
    // the cache in a remote run.
    fs::path source_folder_;
    std::string source_label_;
    std::uint64_t updated_ = 0;
    std::uint64_t skipped_ = 0;
    // These flags mean that the manifest names the register, not that its import succeeded; a
    // listed register that failed is not tried again by its register step.
    bool lists_stav_ = false;
    bool lists_krajokres_ = false;
    bool lists_obec_ = false;
    std::vector<FailedCodebook> failed_;
    /// The server's words where an import failed because its temporary folder is full: no codebook is at fault.
    std::optional<std::string> out_of_temporary_space_;
    /// The same where the disk of its data is full.
    std::optional<std::string> out_of_disk_space_;
    void failed(std::string_view code, std::string_view file_name) {
        failed_.push_back({std::string(code), std::string(file_name)});
    }
    // Only the first failure that matches a full disk or temporary folder leaves its words; later
    // ones just join the list. The temporary folder is tested first, so it wins when both tests
    // would match.
    void import_failed(std::string_view code, std::string_view file_name, const std::string& said) {
        failed(code, file_name);
        if (out_of_temporary_space_ || out_of_disk_space_) return;
        if (ran_out_of_temporary_space(0, said, temporary_folders(db_)))
            out_of_temporary_space_ = said;
        else if (ran_out_of_disk_space(0, said))
            out_of_disk_space_ = said;
    }
};

ExternalCodebookSyncResult SyncRun::run(const std::optional<std::string>& source) {
    // A failure here is tolerated: with no stored versions, every manifest entry looks new and is
    // fetched or imported again.
    failure_of([&] { start_versions_ = list_external_codebook_versions(db_); });
    // A cache that cannot be created does not stop the run, because a local run never uses it.
    const fs::path cache = platform::program_data_dir() / "ciselniky_cache";
    if (!failure_of([&] { platform::create_folders(cache); }))
        platform::grant_users_modify_on_folder(platform::program_data_dir());
    data_interface_version_ = ensure_vzp_dr_version(db_);

    // Case and outer spaces do not matter, so " Local " means "local". A missing value and an
    // unknown word both act as "auto".
    const std::string mode = ascii_lower(trim(source.value_or("auto")));
    const fs::path local_folder = installation::codebook_folder();
    const bool local_usable = platform::is_folder(local_folder);
    // Only an explicit "local" insists on the folder; "auto" turns to the server instead.
    if (mode == "local" && !local_usable)
        fail_as(RefusalKind::missing_here,
                fmt::format("Lokální složka GDrive s číselníky nebyla nalezena: {}", local_folder.string()));
    // With a usable folder, "auto" stays local and "remote" still goes to the server.
    remote_ = mode == "remote" || (mode != "local" && !local_usable);

    if (!remote_) {
        source_folder_ = local_folder;
        failure_of([&] { manifest_ = build_codebook_folder_manifest(local_folder, data_interface_version_); });
        if (!manifest_) {
            source_label_ = "záložních dat";
        } else {
            source_label_ = fmt::format("lokální složky {} (vygenerován manifest.json pro {})", local_folder.string(),
                                        codebook_server_address());
            const std::string stated = trim(manifest_->vzp_data_interface_version.value_or(""));
            // The new value is assigned only after it has been stored; if storing fails, the run
            // keeps the version it had.
            if (!stated.empty() && stated != data_interface_version_)
                failure_of([&] { data_interface_version_ = set_vzp_dr_version(db_, stated); });
        }
    } else {
        source_folder_ = cache;
        // Held in memory: a manifest left in the cache by an earlier run must not stand in for a failed download.
        std::optional<std::string> text;
        failure_of([&] {
            const std::string address = codebook_server_address();
            // This failure is caught just outside the block, so a missing address ends like a
            // failed request: no text and no manifest.
            if (address.empty()) fail("adresa není nastavena");
            const HttpResponse response = http_send(
                {.url = address + "/manifest.json", .time_limit = std::chrono::seconds(60), .follow_redirects = true});
            if (response.succeeded()) text = response.body;
        });
        if (!text) {
            source_label_ = "záložních dat";
        } else {
            source_label_ = fmt::format("webového úložiště {}", codebook_server_address());
            // Text that is not valid UTF-8 is not parsed. The run then continues without a
            // manifest, although the label already names the server.
            if (is_valid_utf8(*text)) manifest_ = parse_codebook_manifest(without_byte_order_marks(*text));
            const std::string stated = manifest_ ? trim(manifest_->vzp_data_interface_version.value_or("")) : "";
            if (!stated.empty()) failure_of([&] { data_interface_version_ = set_vzp_dr_version(db_, stated); });
        }
    }

    if (manifest_) {
        take_manifest_entries();
    } else {
        // The missing manifest is listed like a failed codebook, which also keeps the summary from
        // saying that everything is current.
        failed("manifest.json", "manifest.json");
        const auto diagnoses = try_count(db_, "SELECT COUNT(*) FROM cis_mkn10");
        if (!diagnoses || *diagnoses == 0) {
            // A count that failed is taken as 0. If the second count fails as well, it falls back
            // to this value and nothing is added to the updated count.
            const auto before = diagnoses.value_or(0);
            failure_of([&] { import_legacy_diagnoses(db_); });
            // Counted only when the fallback wrote diagnoses.
            if (try_count(db_, "SELECT COUNT(*) FROM cis_mkn10").value_or(before) > before) ++updated_;
        }
    }

    // The flags are paired with positions 0, 1 and 2 of public_registers, so the order of that
    // array must stay stav, krajokres, obec.
    if (!lists_stav_) run_register_step(public_registers[0]);
    if (!lists_krajokres_) run_register_step(public_registers[1]);
    if (!lists_obec_) run_register_step(public_registers[2]);

    ExternalCodebookSyncResult result;
    // Read again after the imports, so the rows and the total show the new state. This call is not
    // guarded: if it fails, the whole run fails.
    result.versions = list_external_codebook_versions(db_);
    for (const CodebookVersion& version : result.versions) result.total_rows += version.row_count;
    result.updated_count = updated_;
    const Detailed said = summary(result.total_rows);
    result.summary_message = said.text;
    result.summary_detail = said.detail;
    result.vzp_data_interface_version = data_interface_version_;
    result.local_folder = local_folder.string();
    result.from_local_folder = !remote_;
    result.failed_codebooks = failed_;
    return result;
}

void SyncRun::take_manifest_entries() {
    for (const CodebookManifestEntry& entry : manifest_->codebooks) {
        // Set before the entry is handled, so the flag holds whatever becomes of the entry.
        if (entry.code == "stav") lists_stav_ = true;
        if (entry.code == "obec" || entry.code == "obce") lists_obec_ = true;
        if (entry.code == "krajokres") lists_krajokres_ = true;
        handle_entry(entry);
    }
}

// Checks run from cheap to costly: stored version, file names, download, import. Each early return
// leaves the recorded version as it was.
void SyncRun::handle_entry(const CodebookManifestEntry& entry) {
    if (const CodebookVersion* stored = version_of(start_versions_, entry.code)) {
        // Versions are compared as text for equality, not by age, so an older version in the
        // manifest also leads to an import. An equal version is not enough: obec with 80 rows is
        // below its minimum of 100 and is fetched again.
        bool current = trim(stored->version) == trim(entry.version) && stored->row_count >= minimum_rows_of(entry.code);
        if (current && entry.code == "doprava") {
            // A count that fails lets the codebook be imported again.
            const auto filled =
                try_count(db_, "SELECT COUNT(*) FROM cis_doprava WHERE pvkm IS NOT NULL AND pvkm <> ''");
            // Three filled pvkm values are needed, on top of the three rows asked for above: five
            // rows with only two filled are imported again.
            current = filled && *filled > 2;
        }
        if (current) {
            ++skipped_;
            return;
        }
    }
    // A manifest comes from outside: its names must stay inside the folder.
    if (!is_bare_file_name(entry.file_name) || (entry.extra_file_name && !is_bare_file_name(*entry.extra_file_name))) {
        failed(entry.code, entry.file_name);
        return;
    }
    const fs::path target = source_folder_ / entry.file_name;
    if (!fetch_entry(entry, target)) {
        failed(entry.code, entry.file_name);
        return;
    }
    // An extra file already in the folder is kept, even in a remote run. The outcome of the
    // download is ignored here; the import that follows has to cope with a missing file.
    if (entry.extra_file_name && !platform::path_exists(source_folder_ / *entry.extra_file_name))
        downloads(base_url() + "/" + *entry.extra_file_name, source_folder_ / *entry.extra_file_name);

    std::uint64_t records = 0;
    if (const auto refused =
            failure_of([&] { records = import_external_codebook_files(db_, source_folder_, entry); })) {
        import_failed(entry.code, entry.file_name, *refused);
        return;
    }
    // An import without records counts as neither updated, skipped nor failed, and no version is
    // recorded for it here.
    if (records == 0) return;
    // The recorded address is the usual one for the code, not necessarily the one the file was
    // taken from; for a register it can be reused by a later register step.
    const std::string source_url = is_register(entry.code) ? register_address(register_file_of(entry.code))
                                                           : codebook_file_address(entry.file_name);
    // Recorded only after the import has succeeded. Recording it earlier would let a failed import
    // pass as current in the next run if enough old rows were left.
    record_codebook_version(db_, entry.code, entry.version, source_url);
    ++updated_;
}

bool SyncRun::fetch_entry(const CodebookManifestEntry& entry, const fs::path& target) {
    const std::string lower = to_lower(entry.file_name);
    // A remote run downloads the checker and .xml and .zip files again even when the cache has
    // them. If that download fails, the entry fails too; the older cached file is not used in its
    // place.
    const bool forced = remote_ && (entry.code == "vzpkontrol" || lower.ends_with(".xml") || lower.ends_with(".zip"));
    if (platform::path_exists(target) && !forced) return true;
    if (entry.code == "vzpkontrol") {
        // The checker is a program that will be run: only from the codebook server, and only over verified HTTPS.
        const std::string address = codebook_file_address(entry.file_name);
        return address.starts_with("https://") && downloads(address, target, Schemes::https);
    }
    if (downloads(base_url() + "/" + entry.file_name, target)) return true;
    // Registers have a second source, their public address, tried only after the manifest's base
    // address has failed. The file is still saved under the manifest's name.
    if (is_register(entry.code)) return downloads(register_address(register_file_of(entry.code)), target);
    return false;
}

// Unlike a manifest entry, a register is not compared with its stored version: each call tries the
// download and imports what it finds. The stored row only helps to choose the address.
void SyncRun::run_register_step(const PublicRegister& step) {
    const CodebookVersion* stored = version_of(start_versions_, step.code);
    // The register may be recorded under its other code, whose address serves equally well.
    if (!stored && step.code == "obec") stored = version_of(start_versions_, "obce");
    std::string address = register_address(step.file_name);
    if (stored) {
        const std::string url = trim(stored->source_url);
        // Only a web address ending in .xml, in any letter case, replaces the default; a blank one
        // or the bare address of a server does not.
        if (url.starts_with("http") && to_lower(url).ends_with(".xml")) address = url;
    }
    const fs::path target = source_folder_ / step.file_name;
    // A failed download is an error only if no earlier copy exists; otherwise that copy is
    // imported.
    if (!downloads(address, target) && !platform::path_exists(target)) {
        failed(step.code, step.file_name);
        return;
    }
    const auto bytes = platform::try_read_file(target);
    if (!bytes) {
        failed(step.code, step.file_name);
        return;
    }
    // The head supplies the version and the validity date; without a version there, the step's
    // default is recorded.
    const UzisParseResult head = parse_register_head(decode_text_by_codepage(*bytes, "UTF-8"), step.format());
    // A manifest entry made by hand lets the register go through the same import. The values are
    // positional, so they must follow the field order of the struct.
    const CodebookManifestEntry entry{std::string(step.code),
                                      std::string(step.file_name),
                                      std::nullopt,
                                      head.version.value_or(std::string(step.default_version)),
                                      "UTF-8",
                                      "XML",
                                      head.valid_from.value_or("")};
    std::uint64_t records = 0;
    if (const auto refused =
            failure_of([&] { records = import_external_codebook_files(db_, source_folder_, entry); })) {
        import_failed(step.code, step.file_name, *refused);
        return;
    }
    if (records == 0) return;
    // Storing the address that was used makes the next run start from it, as long as it passes the
    // test above.
    record_codebook_version(db_, step.code, entry.version, address);
    ++updated_;
}

// The opening sentence depends on the counts, and failures are added to whichever was chosen. With
// 0 updated, 5 skipped and 1 failed, the neutral sentence is used, because "all current" requires
// an empty failure list.
Detailed SyncRun::summary(std::int64_t total) const {
    std::string text;
    if (updated_ > 0)
        text = fmt::format("{} {} z {} ({} již {}). Celkem {} v MariaDB.",
                           plural_form(updated_, {"Aktualizován", "Aktualizovány", "Aktualizováno"}),
                           counted(updated_, nouns::codebook), source_label_, counted(skipped_, nouns::codebook),
                           plural_form(skipped_, {"byl aktuální a přeskočen", "byly aktuální a přeskočeny",
                                                  "bylo aktuálních a přeskočeno"}),
                           counted(total, nouns::record));
    else if (skipped_ > 0 && failed_.empty())
        text = fmt::format(
            "{} již v nejnovější verzi (přeskočeno stahování, celkem {} v MariaDB).",
            skipped_ == 1
                ? std::string("Jediný externí číselník je")
                : fmt::format("{} {} {}", plural_form(skipped_, {"", "Všechny", "Všech"}),
                              counted(skipped_, {"externí číselník", "externí číselníky", "externích číselníků"}),
                              plural_form(skipped_, {"je", "jsou", "je"})),
            counted(total, nouns::record));
    else
        text =
            fmt::format("Kontrola externích číselníků dokončena (celkem {} v MariaDB).", counted(total, nouns::record));
    if (!failed_.empty()) {
        std::vector<std::string> codes;
        for (const FailedCodebook& each : failed_) codes.push_back(each.code);
        text += fmt::format(" Nepodařilo se aktualizovat: {}.", join(codes, ", "));
        // At most one of the two causes is set, since import_failed stops looking after the first.
        // The server's own words go into the detail, apart from the advice.
        if (out_of_temporary_space_) {
            return with_detail(text +
                                   " Databázovému serveru došlo místo pro jeho dočasné soubory (jeho dočasná "
                                   "složka je plná); tyto číselníky zůstaly beze změny. Uvolněte místo v dočasné "
                                   "složce databázového serveru (nastavení tmpdir) a aktualizaci spusťte znovu.",
                               *out_of_temporary_space_);
        } else if (out_of_disk_space_) {
            return with_detail(text +
                                   " Databázový server nemohl zapsat svůj soubor, nejčastěji proto, že je jeho disk "
                                   "plný; tyto číselníky zůstaly beze změny. Uvolněte místo na disku databázového "
                                   "serveru a aktualizaci spusťte znovu.",
                               *out_of_disk_space_);
        }
    }
    return {text, {}};
}

}  // namespace

// A local static is created on first use, and the language makes that safe between threads; every
// caller gets the same mutex.
std::mutex& codebook_folders_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Refuses both kinds of slash and the colon, so neither a subfolder nor a drive can be named,
// whatever the platform. Dots are refused only as the whole name: ".." fails, "a..b" passes. The
// cast keeps bytes above 0x7F from turning negative and being taken for control characters, so
// UTF-8 names pass.
bool is_bare_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

// The mutex is not recursive, so a caller must not already hold it. Diagnosis names are mended
// under the same lock, and only if the run did not throw; the row counts in the result were taken
// before that.
ExternalCodebookSyncResult sync_external_codebooks(const Db& db, const std::optional<std::string>& source) {
    const std::lock_guard lock(codebook_folders_mutex());
    auto result = SyncRun(db).run(source);
    mend_diagnosis_names(db);
    return result;
}

}  // namespace talvoran::codebooks
