/*
 * Keeps the version table and turns it into a list with titles, providers and row counts. Listing
 * also writes: it first prepares tables and starting rows, then runs one query, and finally
 * completes the checker's row from files on disk, because no table holds them. After an import, a
 * version is recorded by an insert that updates an existing row, while an edit by hand touches
 * only a row that is already there.
 */
#include "features/codebooks/codebook_versions.h"

#include <fmt/format.h>

#include "core/dates.h"
#include "core/text.h"
#include "features/codebooks/addresses.h"
#include "features/codebooks/table_upkeep.h"
#include "formats/insurer_checker.h"
#include "platform/files.h"
#include "schema/marital_states.h"

namespace talvoran::codebooks {
namespace {

// The texts are pasted between single quotes in the SQL, so none of them may contain a single
// quote.
struct KnownCodebook {
    std::string_view code;
    std::string_view title;
    std::string_view provider;
    /// Empty where the rows are not in a table.
    std::string_view table;
};

// A code missing here still appears in the list, but with a generic title, VZP ČR as provider and
// 0 rows, and the synchronisation never takes 0 rows as current. A new codebook therefore needs an
// entry. The codes obec and obce count the same table.
constexpr KnownCodebook known_codebooks[] = {
    {"vykony", "Seznam zdravotních výkonů (SZV)", "VZP ČR", "cis_vykony"},
    {"sukllp", "Databáze léčivých přípravků SÚKL (DLP pro eRecept)", "SÚKL", "cis_sukl_lp"},
    {"leky", "Číselník HVLP a ZULP léčivých přípravků (LEKY)", "VZP ČR", "cis_vzp_leky"},
    {"ambuleky", "Číselník ambulantních léků / Pozitivní list (AMBULEKY)", "VZP ČR", "cis_vzp_ambuleky"},
    {"pzt", "Zdravotnické prostředky na poukaz a ZUM (PZT)", "VZP ČR", "cis_vzp_pzt"},
    {"ivlp", "Individuálně připravované léčivé přípravky (IVLP)", "VZP ČR", "cis_vzp_ivlp"},
    {"stomag", "Stomatologické výrobky a ZUM (STOMAG)", "VZP ČR", "cis_vzp_stomag"},
    {"jdg4", "Mezinárodní klasifikace nemocí MKN-10", "VZP ČR", "cis_mkn10"},
    {"odborn", "Smluvní odbornosti zdravotnických pracovníků", "VZP ČR", "cis_odbornosti"},
    {"omeodb", "Preskripční omezení na odbornosti", "VZP ČR", "cis_omezeni_odbornosti"},
    {"ciselpob", "Číselník poboček a pracovišť VZP ČR", "VZP ČR", "cis_pobocky_vzp"},
    {"uhrady", "Číselník náhrad a způsobů úhrad", "VZP ČR", "cis_uhrady"},
    {"doprava", "Číselník výkonů dopravy", "VZP ČR", "cis_doprava"},
    {"vekind", "Věkové indexy pro kapitačně-výkonovou platbu", "VZP ČR", "cis_vekove_indexy"},
    {"vykfrom", "Frekvenční omezení zdravotních výkonů", "VZP ČR", "cis_vykony_omezeni"},
    {"stav", "Číselník rodinného stavu (Stav)", "ÚZIS", "cis_uzis_stav"},
    {"obec", "Číselník obcí a PSČ (Obec)", "ÚZIS", "cis_obce"},
    {"obce", "Číselník obcí a PSČ (Obec)", "ÚZIS", "cis_obce"},
    {"krajokres", "Číselník krajů a okresů (KrajOkres)", "ÚZIS", "cis_kraj_okres"},
    {"plp", "Číselník platných IČP smluvních PZS (PLP)", "VZP ČR", "cis_platna_icp"},
    {"ockolatka", "Číselník očkovacích látek ISIN (OckovaciLatka)", "ÚZIS", "cis_uzis_ockovaci_latka"},
    {"suklsarze", "Číselník šarží vakcín SÚKL (vakciny/sarze)", "SÚKL", "cis_sukl_sarze"},
    {"vzpkontrol", "Kontrolní program dávek VZP ČR (VZPKontrol)", "VZP ČR", ""},
};

// Builds three CASE expressions in one pass. For stav, the last one gains WHEN 'stav' THEN (SELECT
// COUNT(*) FROM cis_uzis_stav). A codebook without a table adds no branch there and falls to ELSE
// 0.
std::string build_version_query() {
    std::string titles = "CASE v.ciselnik_kod";
    std::string providers = "CASE v.ciselnik_kod";
    std::string counts = "CASE v.ciselnik_kod";
    for (const KnownCodebook& codebook : known_codebooks) {
        titles += fmt::format(" WHEN '{}' THEN '{}'", codebook.code, codebook.title);
        providers += fmt::format(" WHEN '{}' THEN '{}'", codebook.code, codebook.provider);
        if (!codebook.table.empty())
            counts += fmt::format(" WHEN '{}' THEN (SELECT COUNT(*) FROM {})", codebook.code, codebook.table);
    }
    // The subqueries do not depend on the row, so each table is counted once per list.
    return fmt::format(
        R"(SELECT v.ciselnik_kod AS code,
            {} ELSE CONCAT('Externí číselník ', UPPER(v.ciselnik_kod)) END AS title,
            {} ELSE 'VZP ČR' END AS provider,
            COALESCE(v.verze, '') AS version,
            COALESCE(DATE_FORMAT(v.datum_platnosti, '%d.%m.%Y'), '') AS valid_from,
            COALESCE(v.zdroj_url, '') AS source_url,
            COALESCE(DATE_FORMAT(v.aktualizovano, '%d.%m.%Y %H:%i'), '') AS updated_at,
            CAST({} ELSE 0 END AS SIGNED) AS row_count
        FROM cis_verze v
        ORDER BY row_count DESC, v.ciselnik_kod)",
        titles, providers, counts);
}

// IGNORE leaves a row that already exists untouched, so running this before each listing does not
// undo recorded versions. A blank version marks a codebook whose version is not yet known.
void seed_register_rows(const Db& db) {
    const std::string today = local_today().iso();
    db.try_execute(
        "INSERT IGNORE INTO cis_verze (ciselnik_kod, verze, datum_platnosti, zdroj_url) VALUES ('ambuleky', '', NULL, "
        "?)",
        codebook_server_address());
    // The parameters come in pairs of date and address, in the order of the rows: stav, krajokres,
    // obec, vzpkontrol.
    db.try_execute(
        R"(INSERT IGNORE INTO cis_verze (ciselnik_kod, verze, datum_platnosti, zdroj_url) VALUES
            ('stav', 'ÚZIS DS4', ?, ?), ('krajokres', '202520', ?, ?),
            ('obec', '201540', ?, ?), ('vzpkontrol', '', ?, ?))",
        today, register_address("Stav.xml"), today, register_address("KrajOkres.xml"), today,
        register_address("Obec.xml"), today, codebook_file_address("vzpkontrol.zip"));
}

/// The shared checker, or the user's own when it could not be copied there.
fs::path checker_folder() {
    const fs::path shared = formats::shared_checker_folder();
    // Called for its effect on the shared folder; the result is not used, and the folder is tested
    // again instead.
    if (!formats::holds_checker(shared)) formats::vzpkontrol_paths(shared);
    if (!formats::holds_checker(shared)) {
        const auto own = formats::vzpkontrol_dir();
        if (own && formats::holds_checker(*own)) return *own;
    }
    // Also returned when neither folder holds a checker, so the caller has to allow for that.
    return shared;
}

}  // namespace

// The preparation must come before the query: the query names every codebook table, and a single
// missing one would make the whole list fail, not just its own row.
std::vector<CodebookVersion> list_external_codebook_versions(const Db& db) {
    ensure_valid_icp_codebook(db);
    ensure_transport_codebook(db);
    seed_register_rows(db);
    seed_marital_states(db);
    ensure_vaccination_codebooks(db);

    // Built once per process, which is enough because the text depends only on constants.
    static const std::string query = build_version_query();
    auto versions = db.on_failure("Chyba při načítání verzí externích číselníků: ").all<CodebookVersion>(query);

    const fs::path checker = checker_folder();
    const auto files = static_cast<std::int64_t>(formats::count_vzp_checker_files(checker));
    for (CodebookVersion& version : versions) {
        if (version.code != "vzpkontrol") continue;
        // Replaces the 0 from the query with the number of files. The sorting was done in SQL, so
        // the checker keeps the place it had with 0 rows.
        version.row_count = files;
        // The files are searched for a version only while none is stored. The version found is
        // written back, so later listings can skip the search.
        if (files > 0 && is_blank(version.version)) {
            if (const auto found = formats::vzpkontrol_version_and_zip(checker, std::nullopt, "", false)) {
                version.version = found->full;
                db.try_execute("UPDATE cis_verze SET verze = ? WHERE ciselnik_kod = 'vzpkontrol'", found->full);
            }
        }
    }
    return versions;
}

// Inserts the row or updates it in place. Version and address are replaced, but a validity date
// already present stays; only a missing one, as in the starting row for ambuleky, is set to today.
void record_codebook_version(const Db& db, std::string_view code, std::string_view version,
                             std::string_view source_url) {
    db.try_execute(R"(INSERT INTO cis_verze (ciselnik_kod, verze, datum_platnosti, zdroj_url, aktualizovano)
        VALUES (?, ?, ?, ?, CURRENT_TIMESTAMP)
        ON DUPLICATE KEY UPDATE verze = VALUES(verze), zdroj_url = VALUES(zdroj_url),
            datum_platnosti = COALESCE(datum_platnosti, VALUES(datum_platnosti)), aktualizovano = CURRENT_TIMESTAMP)",
                   code, version, local_today().iso(), source_url);
}

// A code without a row changes nothing and raises no error here. The validity date is left alone,
// and the row counts are not affected, since they are counted at each listing.
void update_external_codebook_version(const Db& db, const UpdateCodebookVersionInput& input) {
    db.on_failure("Chyba při aktualizaci verze číselníku: ")
        .execute(
            "UPDATE cis_verze SET verze = ?, zdroj_url = ?, aktualizovano = CURRENT_TIMESTAMP "
            "WHERE ciselnik_kod = ?",
            trim(input.version), trim(input.source_url), trim(input.code));
}

}  // namespace talvoran::codebooks
