/*
 * Reads and writes one row of `parametry`, with the same trimming and cut to 10 characters both
 * ways. Reading falls back on a default, while writing refuses an empty version and passes the
 * stored one on to the manifests.
 */
#include "features/codebooks/data_interface_version.h"

#include "core/failure.h"
#include "core/text.h"
#include "features/codebooks/manifest.h"

namespace talvoran::codebooks {
namespace {

// The INSERT below repeats this value as a literal, so the two must change together.
constexpr std::string_view default_version = "6.2.48";

}  // namespace

std::string ensure_vzp_dr_version(const Db& db) {
    std::optional<std::string> stored;
    const auto read_failed = failure_of([&] {
        stored = db.first<std::string>("SELECT COALESCE(hodnota, '') FROM parametry WHERE klic = 'verze_dr_vzp'");
    });
    // Written only when missing: most calls come within a batch's work, which need not lock the settings.
    if (!stored && !read_failed) {
        db.try_execute(R"(INSERT IGNORE INTO parametry (klic, hodnota, datovy_typ, popis) VALUES ('verze_dr_vzp',
            '6.2.48', 'VARCHAR', 'Verze datového rozhraní VZP ČR (např. 6.2.48) pro větu D v dávkách KDAVKA'))");
    }
    // A row holding NULL or blanks counts as stored: it is not rewritten, and the default is
    // returned in its place.
    const std::string version = truncate_chars(trim_view(stored.value_or("")), 10);
    return version.empty() ? std::string(default_version) : version;
}

std::string set_vzp_dr_version(const Db& db, std::string_view version) {
    const std::string stored = truncate_chars(trim_view(version), 10);
    if (stored.empty()) fail("Verze datového rozhraní VZP nesmí být prázdná.");
    db.on_failure("Chyba při ukládání verze DR VZP do parametrů: ")
        .execute(R"(INSERT INTO parametry (klic, hodnota, datovy_typ, popis) VALUES ('verze_dr_vzp', ?, 'VARCHAR',
            'Verze datového rozhraní VZP ČR (např. 6.2.48) pro větu D v dávkách KDAVKA')
            ON DUPLICATE KEY UPDATE hodnota = VALUES(hodnota))",
                 stored);
    // Comes after the write, and takes the trimmed and cut version, so that manifests and settings
    // agree.
    read_local_codebook_manifest(stored);
    return stored;
}

}  // namespace talvoran::codebooks
