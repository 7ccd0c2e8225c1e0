/*
 * Brings the transport, workplace identifier and vaccination codebooks in the database up to a
 * usable state. Each public ensure function creates or alters its tables first, then adds rows
 * where a count shows too few, and notes a version in `cis_verze`. The steps are written to be
 * repeated: they use IF NOT EXISTS, INSERT IGNORE, REPLACE or updates that fill gaps, so existing
 * data mostly stays. A count that could not be taken is an empty optional, which the callers treat
 * like missing data and not like a finished table.
 */
#include "features/codebooks/table_upkeep.h"

#include <charconv>
#include <optional>
#include <system_error>

#include "core/dates.h"
#include "core/text.h"
#include "db/parameters.h"
#include "features/codebooks/addresses.h"
#include "features/codebooks/codebook_import.h"
#include "features/codebooks/vaccine_seed.h"
#include "formats/filemaker_rows.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/installation_settings.h"

namespace talvoran::codebooks {
namespace {

// The transport codebook --------------------------------------------------------------------------------------------

bool tables_exist(const Db& db, std::initializer_list<std::string_view> tables) {
    // The names are bound as parameters, one placeholder each. They must be distinct, since IN
    // counts a table once however often it is listed, and the count would then never reach the
    // size of the list.
    std::vector<std::string> names(tables.begin(), tables.end());
    std::optional<std::int64_t> found;
    failure_of([&] {
        found = db.first<std::int64_t>(
            "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME IN (" +
                placeholders(names.size()) + ")",
            names);
    });
    // A failed query leaves `found` empty, which gives the same answer as a missing table.
    return found && *found == static_cast<std::int64_t>(names.size());
}

/// The full column set, and the insurers' points with decimals.
bool transport_tables_are_current(const Db& db) {
    // The 25 is made up of 23 columns of `cis_doprava` found by name, plus one for `body` and one
    // for `body_od` when they are of type decimal. A column added to the list needs the number
    // raised with it, or the tables would never count as current and would be altered again.
    const auto columns = try_count(
        db,
        "SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
        "((TABLE_NAME = 'cis_doprava' AND COLUMN_NAME IN ('cas_lekare', 'cas_ostatni', 'pmn', 'pzn', 'rezie', "
        "'pvkm', 'pvkc', 'vakm', 'vakc', 'smsaz', 'smbod', 'smpau', 'smpmn', 'minuh', 'drun', 'druk', 'rez1', 'rez2', "
        "'rez3', 'rez4', 'rez5', 'platnost_od', 'platnost_do') ) OR (TABLE_NAME = 'cis_doprava' AND COLUMN_NAME = "
        "'body' AND DATA_TYPE = 'decimal') OR (TABLE_NAME = 'pojistovny' AND COLUMN_NAME = 'body_od' AND DATA_TYPE = "
        "'decimal'))");
    return columns && *columns == 25;
}

// The order matters: CREATE serves a database without the table, and the first ALTER brings an
// older table to the same columns. Most AFTER clauses name a column added just before, so those
// lines cannot be shuffled. Columns under MODIFY must already exist, or that whole ALTER fails.
// For `body_od`, ADD does nothing when the column is there with another type, so the last
// statement sets the type. ADD COLUMN IF NOT EXISTS is MariaDB syntax.
constexpr std::string_view transport_table_statements[] = {
    R"(CREATE TABLE IF NOT EXISTS cis_doprava (
            kod VARCHAR(10) NOT NULL COMMENT 'Číslo výkonu dopravy (Kod)',
            nazev VARCHAR(150) NOT NULL COMMENT 'Název dopravy (Naz)',
            popis TEXT NULL COMMENT 'Text vysvětlení (Txt)',
            cas_lekare DECIMAL(10,2) NULL COMMENT 'Čas lékaře (Tle)',
            cas_ostatni DECIMAL(10,2) NULL COMMENT 'Čas ostatní (Tos)',
            pmn DECIMAL(10,2) NULL COMMENT 'Přímé materiálové náklady (Pmn)',
            pzn DECIMAL(10,2) NULL COMMENT 'Přímé mzdové náklady (Pzn)',
            rezie DECIMAL(10,2) NULL COMMENT 'Režijní náklady (Ren)',
            cena_kc DECIMAL(10,2) NULL COMMENT 'Celkové náklady v Kč (Cen)',
            body DECIMAL(10,2) NULL COMMENT 'Počet bodů za 1 km / jednotku (Bod)',
            cislo_dokladu INT NULL COMMENT 'Číslo dokladu, na kterém je dovoleno kód vykázat (Dokl: 36 nebo 34)',
            pvkm VARCHAR(5) NULL COMMENT 'Vyplnění km na dokladu (Pvkm: A/N/Z)',
            pvkc VARCHAR(5) NULL COMMENT 'Vyplnění Kč na dokladu (Pvkc: A/N/Z)',
            vakm VARCHAR(5) NULL COMMENT 'Atribut km vstupuje do výpočtu úhrady (Vakm: 1/0)',
            vakc VARCHAR(5) NULL COMMENT 'Atribut Kč vstupuje do výpočtu úhrady (Vakc: 1/0)',
            smsaz VARCHAR(5) NULL COMMENT 'Sazba v Kč na 1 km ve smlouvě se ZZ (Smsaz: A/N/Z)',
            smbod VARCHAR(5) NULL COMMENT 'Sazba v bodech na 1 km ve smlouvě se ZZ (Smbod: A/N/Z)',
            smpau VARCHAR(5) NULL COMMENT 'Se ZZ nasmlouván paušál v Kč (Smpau: A/N/Z)',
            smpmn VARCHAR(5) NULL COMMENT 'Se ZZ nasmlouvány přímé mat. náklady v Kč (Smpmn: A/N/Z)',
            minuh INT NULL COMMENT 'Úhrada jako minimum z (sazba x km), Kč (Minuh: 1/0)',
            drun INT NULL COMMENT 'Druh nákladové položky (Drun)',
            druk INT NULL COMMENT 'Druh konsolidace (Druk)',
            rez1 DECIMAL(10,2) NULL COMMENT 'Rezervní položka 1 (Rez1)',
            rez2 DECIMAL(10,2) NULL COMMENT 'Rezervní položka 2 (Rez2)',
            rez3 DECIMAL(10,2) NULL COMMENT 'Rezervní položka 3 (Rez3)',
            rez4 DECIMAL(10,2) NULL COMMENT 'Rezervní položka 4 (Rez4)',
            rez5 DECIMAL(10,2) NULL COMMENT 'Rezervní položka 5 (Rez5)',
            platnost_od VARCHAR(20) NULL COMMENT 'Platnost od',
            platnost_do VARCHAR(20) NULL COMMENT 'Platnost do',
            max_km INT NULL COMMENT 'Max. počet km, které lze pro daný kód vykázat (Maxkm)',
            PRIMARY KEY (kod)
        ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci)",
    R"(ALTER TABLE cis_doprava
            ADD COLUMN IF NOT EXISTS cas_lekare DECIMAL(10,2) NULL AFTER popis,
            ADD COLUMN IF NOT EXISTS cas_ostatni DECIMAL(10,2) NULL AFTER cas_lekare,
            ADD COLUMN IF NOT EXISTS pmn DECIMAL(10,2) NULL AFTER cas_ostatni,
            ADD COLUMN IF NOT EXISTS pzn DECIMAL(10,2) NULL AFTER pmn,
            ADD COLUMN IF NOT EXISTS rezie DECIMAL(10,2) NULL AFTER pzn,
            MODIFY COLUMN cena_kc DECIMAL(10,2) NULL,
            MODIFY COLUMN body DECIMAL(10,2) NULL,
            MODIFY COLUMN cislo_dokladu INT NULL,
            ADD COLUMN IF NOT EXISTS pvkm VARCHAR(5) NULL AFTER cislo_dokladu,
            ADD COLUMN IF NOT EXISTS pvkc VARCHAR(5) NULL AFTER pvkm,
            ADD COLUMN IF NOT EXISTS vakm VARCHAR(5) NULL AFTER pvkc,
            ADD COLUMN IF NOT EXISTS vakc VARCHAR(5) NULL AFTER vakm,
            ADD COLUMN IF NOT EXISTS smsaz VARCHAR(5) NULL AFTER vakc,
            ADD COLUMN IF NOT EXISTS smbod VARCHAR(5) NULL AFTER smsaz,
            ADD COLUMN IF NOT EXISTS smpau VARCHAR(5) NULL AFTER smbod,
            ADD COLUMN IF NOT EXISTS smpmn VARCHAR(5) NULL AFTER smpau,
            ADD COLUMN IF NOT EXISTS minuh INT NULL AFTER smpmn,
            ADD COLUMN IF NOT EXISTS drun INT NULL AFTER minuh,
            ADD COLUMN IF NOT EXISTS druk INT NULL AFTER drun,
            ADD COLUMN IF NOT EXISTS rez1 DECIMAL(10,2) NULL AFTER druk,
            ADD COLUMN IF NOT EXISTS rez2 DECIMAL(10,2) NULL AFTER rez1,
            ADD COLUMN IF NOT EXISTS rez3 DECIMAL(10,2) NULL AFTER rez2,
            ADD COLUMN IF NOT EXISTS rez4 DECIMAL(10,2) NULL AFTER rez3,
            ADD COLUMN IF NOT EXISTS rez5 DECIMAL(10,2) NULL AFTER rez4,
            ADD COLUMN IF NOT EXISTS platnost_od VARCHAR(20) NULL AFTER rez5,
            ADD COLUMN IF NOT EXISTS platnost_do VARCHAR(20) NULL AFTER platnost_od,
            MODIFY COLUMN max_km INT NULL)",
    "ALTER TABLE pojistovny ADD COLUMN IF NOT EXISTS body_od DECIMAL(10,2) NULL DEFAULT 0.00 AFTER kod_dopravy",
    "ALTER TABLE pojistovny MODIFY COLUMN body_od DECIMAL(10,2) NULL DEFAULT 0.00"};

void ensure_transport_tables(const Db& db) {
    db.run_once("transport codebook tables", [&] {
        // Current tables are left alone, which spares them the ALTER statements. If the check
        // itself fails, the statements run, and they can be repeated without harm to columns that
        // are already right.
        if (!transport_tables_are_current(db)) {
            for (const std::string_view statement : transport_table_statements) db.try_execute(statement);
        }
    });
}

/// "DOPRAVA.1001" gives 1001.
std::optional<std::uint64_t> numbered_version(std::string_view upper_name, std::string_view prefix) {
    // The comparison is exact, so the caller has to upper-case the name first. A name that is
    // nothing but the prefix has no version.
    if (upper_name.size() <= prefix.size() || !upper_name.starts_with(prefix)) return std::nullopt;
    std::string_view rest = trim_view(upper_name.substr(prefix.size()));
    // One leading plus is accepted, so `DOPRAVA.+12` gives 12; from_chars would not take the sign
    // itself.
    if (rest.starts_with('+')) rest.remove_prefix(1);
    // Turns away names such as `DOPRAVA.TXT`, which share the prefix but carry no number.
    if (!is_all_digits(rest)) return std::nullopt;
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    // Digits that do not fit 64 bits end up here with a range error and count as no version, not
    // as a wrapped number.
    if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
    return number;
}

// A match in a folder: `name` keeps the spelling on disk, so that the file can be opened, and
// `version` keeps the text after the prefix, so `doprava.0991` has the version `0991` although it
// is compared as 991.
struct FoundFile {
    std::string name;
    std::string version;
};

std::optional<FoundFile> newest_transport_file(const fs::path& folder) {
    if (!platform::is_folder(folder)) return std::nullopt;
    std::vector<std::string> names;
    std::error_code error;
    // The error-code forms are used so that an unreadable folder does not throw. An error part way
    // ends the listing, and the names gathered so far are still considered.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        // Names that are not valid UTF-8 are passed over before any text function sees them.
        if (is_valid_utf8(name)) names.push_back(std::move(name));
    }
    // Directory order is unspecified, so sorting settles ties: of two names with the same number
    // the first in byte order wins, because a later one must be strictly greater to replace it.
    std::sort(names.begin(), names.end());
    std::optional<FoundFile> best;
    std::uint64_t best_number = 0;
    for (const std::string& name : names) {
        const auto number = numbered_version(to_upper(name), "DOPRAVA.");
        // Versions are compared as numbers. As text `DOPRAVA.1001` sorts before `DOPRAVA.991`, yet
        // 1001 is kept as the newest.
        if (!number || (best && *number <= best_number)) continue;
        // 8 is the length of `DOPRAVA.`, the prefix passed to numbered_version above; the two must
        // change together.
        best = FoundFile{name, trim(name.substr(8))};
        best_number = *number;
    }
    return best;
}

void import_transport_file(const Db& db) {
    // The order is the order of preference. The first folder whose newest file yields rows is
    // used, even if a later folder holds a higher version.
    std::vector<fs::path> folders = {installation::codebook_folder(), platform::program_data_dir() / "ciselniky_cache",
                                     platform::user_config_dir() / "ciselniky_cache",
                                     platform::user_config_dir() / "codebooks_cache"};
    for (const fs::path& folder : folders) {
        const auto file = newest_transport_file(folder);
        if (!file) continue;
        const CodebookManifestEntry entry{"doprava", file->name, std::nullopt, file->version, "CP852", ",", ""};
        std::uint64_t imported = 0;
        // A failed import and one that brought no rows are treated alike: the next folder gets its
        // turn, and no version is noted for this file.
        if (failure_of([&] { imported = import_external_codebook_files(db, folder, entry); }) || imported == 0)
            continue;
        // ensure_transport_codebook has already tried to insert a `doprava` row, so this usually
        // takes the update branch. That branch changes only the version and the time of update;
        // the validity date and source address of the existing row stay as they were.
        db.try_execute(R"(INSERT INTO cis_verze (ciselnik_kod, verze, datum_platnosti, zdroj_url, aktualizovano)
            VALUES ('doprava', ?, ?, ?, CURRENT_TIMESTAMP)
            ON DUPLICATE KEY UPDATE verze = VALUES(verze), aktualizovano = CURRENT_TIMESTAMP)",
                       file->version, local_today().iso(), codebook_server_address());
        return;
    }
}

// Inserts the codes 06, 08 and 10, or fills the gaps in rows that are already there. Names, texts
// and flags that have a value are kept, and a price or point value counts as a gap when it is null
// or 0. The time and cost parts, `drun` and `druk` are set on insert only.
void ensure_home_visit_codes(const Db& db) {
    // `body` is also overwritten when `pvkm` is null: a row 10 with 20 points and no `pvkm` gets
    // 16.49, while one with `pvkm` set keeps 20. MySQL and MariaDB work through these assignments
    // from left to right, so `body` must come before `pvkm`; the other way round, the test would
    // see the value just filled in.
    db.try_execute(R"(INSERT INTO cis_doprava (kod, nazev, popis, cas_lekare, cas_ostatni, pmn, pzn, rezie, cena_kc,
            body, cislo_dokladu, pvkm, pvkc, vakm, vakc, smsaz, smbod, smpau, smpmn, minuh, drun, druk, max_km) VALUES
        ('06', 'Přeprava zdrav. pracovníka v návštěvní službě - paušál na 1 návštěvu',
         'Přeprava zdravotnického pracovníka v návštěvní službě – paušální náhrada za jednu návštěvu pacienta bez ohledu na ujeté kilometry',
         0.00, 0.00, 0.00, 0.00, 0.00, 0.00, 0.00, 36, 'N', 'N', '0', '0', 'N', 'N', 'A', 'N', 0, 1, 2, 0),
        ('08', 'Přeprava zdrav. pracovníka v návštěvní službě - paušál na měsíc',
         'Přeprava zdravotnického pracovníka v návštěvní službě – měsíční paušální náhrada (v dávce 36 se generuje 1 doklad J a 1 věta V s VROD=9999999999 a prázdným datem)',
         0.00, 0.00, 0.00, 0.00, 0.00, 0.00, 0.00, 36, 'Z', 'A', '0', '1', 'N', 'N', 'A', 'N', 0, 1, 2, 0),
        ('10', 'Přeprava zdrav. pracovníka v návštěvní službě',
         'Přeprava zdravotnického pracovníka v návštěvní službě osobním vozidlem podle ujetých kilometrů v tabulce cest (sazba Kč/km = Bod × Hodnota bodu NS)',
         0.00, 2.00, 4.95, 6.48, 5.06, 16.49, 16.49, 36, 'A', 'Z', '1', '0', 'N', 'A', 'N', 'N', 0, 1, 2, 999)
        ON DUPLICATE KEY UPDATE
            nazev = IF(nazev IS NULL OR nazev = '', VALUES(nazev), nazev),
            popis = IF(popis IS NULL OR popis = '', VALUES(popis), popis),
            cena_kc = IF(cena_kc IS NULL OR cena_kc = 0, VALUES(cena_kc), cena_kc),
            body = IF(body IS NULL OR body = 0 OR pvkm IS NULL, VALUES(body), body),
            cislo_dokladu = COALESCE(cislo_dokladu, VALUES(cislo_dokladu)),
            pvkm = COALESCE(pvkm, VALUES(pvkm)), pvkc = COALESCE(pvkc, VALUES(pvkc)),
            vakm = COALESCE(vakm, VALUES(vakm)), vakc = COALESCE(vakc, VALUES(vakc)),
            smsaz = COALESCE(smsaz, VALUES(smsaz)), smbod = COALESCE(smbod, VALUES(smbod)),
            smpau = COALESCE(smpau, VALUES(smpau)), smpmn = COALESCE(smpmn, VALUES(smpmn)),
            minuh = COALESCE(minuh, VALUES(minuh)), max_km = COALESCE(max_km, VALUES(max_km)))");
}

// The valid workplace identifiers ------------------------------------------------------------------------------------

constexpr std::size_t icp_widths[] = {10, 5, 15, 15, 255, 255, 150, 100, 10, 5};

// Loads the workplace identifiers from an exported XML file, if one is found. The entries of
// `icp_widths` follow the column order of the REPLACE below and equal the VARCHAR lengths in
// ensure_valid_icp_codebook, so a change to one of the three has to be made in all.
void import_legacy_icp_export(const Db& db) {
    std::optional<fs::path> file;
    // The first path that exists is taken, with no further try if it proves unreadable. The last
    // two are relative, so they depend on the working directory of the process.
    for (const fs::path& candidate : {platform::legacy_export_dir() / "Platna_icp.xml",
                                      fs::path("export/Platna_icp.xml"), fs::path("../export/Platna_icp.xml")})
        if (platform::path_exists(candidate)) {
            file = candidate;
            break;
        }
    if (!file) return;
    const auto text = platform::try_read_file(*file);
    // Text that is not valid UTF-8 is not imported at all, not even in part.
    if (!text || !is_valid_utf8(*text)) return;

    std::vector<Params> records;
    records.reserve(55000);
    formats::for_each_filemaker_row(*text, [&](const formats::FileMakerRow& columns) {
        // Flattens the row: a column can hold several values or none, and all of them go into one
        // list.
        std::vector<std::string> values;
        for (const auto& column : columns)
            for (const auto& value : column) values.push_back(value);
        // Too few values: some columns are empty, so take them one by one to keep their places.
        if (values.size() < 10) {
            // With ten columns of which the fourth is empty, the first pass gives nine values and
            // everything after the third sits one place too far left. The second pass puts empty
            // text in the gap and takes the first value of each other column.
            values.clear();
            for (const auto& column : columns) values.push_back(column.empty() ? "" : column.front());
        }
        if (values.empty()) return;
        const std::string icp = truncate_chars(trim_view(values[0]), icp_widths[0]);
        // The identifier is the primary key, so a row without one is left out; the return ends
        // only this row's callback.
        if (icp.empty()) return;
        Params record{icp};
        for (std::size_t i = 1; i < 10; ++i) {
            // Rows shorter than ten values are padded, so that each record has exactly the ten
            // parameters the statement expects. Blank text is passed as `Param()` and not as an
            // empty string.
            const std::string value = i < values.size() ? truncate_chars(trim_view(values[i]), icp_widths[i]) : "";
            record.emplace_back(value.empty() ? Param() : Param(value));
        }
        records.push_back(std::move(record));
    });

    // Rows go in batches of at most 500, so 1200 records make statements of 500, 500 and 200 rows.
    // At ten parameters a row that is 5000 placeholders, well below the 65535 that a prepared
    // statement can hold in MySQL and MariaDB.
    for (std::size_t start = 0; start < records.size(); start += 500) {
        const std::size_t rows = std::min<std::size_t>(500, records.size() - start);
        Params values;
        // REPLACE lets a repeated identifier through: the later row in the file takes the place of
        // the earlier one.
        std::string sql =
            "REPLACE INTO cis_platna_icp (icp, odb, platnost_od, platnost_do, nazev_zarizeni, "
            "nazev_pracoviste, ulice, obec, psc, priznak) VALUES ";
        for (std::size_t i = 0; i < rows; ++i) {
            sql += i > 0 ? ", (" : "(";
            sql += placeholders(10) + ")";
            // The records are emptied by the move, which is fine as each belongs to one batch
            // only.
            for (Param& value : records[start + i]) values.push_back(std::move(value));
        }
        // The outcome is not looked at, so a batch that is refused does not show in any result of
        // this function.
        db.try_execute(sql, values);
    }
}

}  // namespace

std::optional<std::int64_t> try_count(const Db& db, std::string_view sql) {
    std::optional<std::int64_t> count;
    // The failure is swallowed on purpose of the return type: an empty optional means the count is
    // unknown, which callers can tell apart from 0.
    failure_of([&] { count = db.first<std::int64_t>(sql); });
    return count;
}

void ensure_transport_codebook(const Db& db) {
    // The tables come first, since the count, the import and the inserts below all name columns
    // that an older table may lack.
    ensure_transport_tables(db);
    // Only a starting entry: IGNORE keeps a version that is already noted, and a successful file
    // import replaces it.
    db.try_execute(R"(INSERT IGNORE INTO cis_verze (ciselnik_kod, verze, datum_platnosti, zdroj_url)
        VALUES ('doprava', '991', ?, ?))",
                   local_today().iso(), codebook_server_address());
    const auto complete =
        try_count(db, "SELECT COUNT(*) FROM cis_doprava WHERE kod IN ('06', '08', '10') AND pvkm IS NOT NULL");
    // All three codes must be present with `pvkm` filled. Two complete rows, or a count that
    // failed, start the import again.
    if (!complete || *complete < 3) {
        import_transport_file(db);
        // Runs after the import so that rows from the file come first and the built-in values only
        // fill what they leave open. It also covers the case where no folder had a usable file.
        ensure_home_visit_codes(db);
    }
    // Runs on each call, even when the codebook was complete. Insurers using code 10 get its point
    // value if they have none, for example 16.49 from the built-in row; a rate other than 0 is
    // left as it is.
    db.try_execute(R"(UPDATE pojistovny p JOIN cis_doprava d ON d.kod = p.kod_dopravy
        SET p.body_od = d.body WHERE p.kod_dopravy = '10' AND (p.body_od IS NULL OR p.body_od = 0))");
}

void ensure_valid_icp_codebook(const Db& db) {
    db.ensure_once("valid workplace identifier table", {R"(CREATE TABLE IF NOT EXISTS cis_platna_icp (
                        icp VARCHAR(10) NOT NULL PRIMARY KEY, odb VARCHAR(5) NULL, platnost_od VARCHAR(15) NULL,
                        platnost_do VARCHAR(15) NULL, nazev_zarizeni VARCHAR(255) NULL,
                        nazev_pracoviste VARCHAR(255) NULL, ulice VARCHAR(150) NULL, obec VARCHAR(100) NULL,
                        psc VARCHAR(10) NULL, priznak VARCHAR(5) NULL, KEY idx_cis_platna_icp_odb (odb),
                        KEY idx_cis_platna_icp_pracoviste (nazev_pracoviste(80)),
                        KEY idx_cis_platna_icp_zarizeni (nazev_zarizeni(80)), KEY idx_cis_platna_icp_obec (obec)
                    ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci)"});
    // This row is written whether or not any identifiers are loaded, so it does not prove that the
    // table has content.
    db.try_execute(R"(INSERT IGNORE INTO cis_verze (ciselnik_kod, verze, datum_platnosti, zdroj_url)
        VALUES ('plp', '202639', ?, ?))",
                   local_today().iso(), codebook_server_address());
    const auto rows = try_count(db, "SELECT COUNT(*) FROM cis_platna_icp");
    // Any existing row stops the import, so a partly filled table is not topped up. An unknown
    // count goes on to the import, where REPLACE makes a second run over the same rows harmless.
    if (rows && *rows > 0) return;
    import_legacy_icp_export(db);
}

void ensure_vaccination_codebooks(const Db& db) {
    db.run_once("vaccination codebook tables", [&] {
        // Taken before anything is created and used twice: to decide on the first table, and to
        // skip the other four after the key check.
        const bool complete = tables_exist(db, {"cis_uzis_ockovaci_latka", "cis_sukl_sarze", "cis_uzis_aplikacni_cesta",
                                                "cis_uzis_misto_aplikace", "cis_uzis_typ_vakcinace"});
        if (!complete)
            db.try_execute(R"(CREATE TABLE IF NOT EXISTS cis_uzis_ockovaci_latka (
            kod VARCHAR(20) NOT NULL, nazev VARCHAR(255) NOT NULL, kod_sukl VARCHAR(20) NOT NULL DEFAULT '',
            kod_dg VARCHAR(100) NULL, nemoci_nazev VARCHAR(255) NULL, platnost_od VARCHAR(30) NULL,
            platnost_do VARCHAR(30) NULL, PRIMARY KEY (kod, kod_sukl), KEY idx_uzis_ocko_sukl (kod_sukl)
        ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci)");
        // Counts the columns of the primary key: 2 in the table as created above, fewer in an
        // older one, which is then rebuilt to tell apart rows with the same `kod` and different
        // `kod_sukl`. An unknown count leaves the key alone.
        const auto key_columns =
            try_count(db,
                      "SELECT COUNT(*) FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() "
                      "AND TABLE_NAME = 'cis_uzis_ockovaci_latka' AND CONSTRAINT_NAME = 'PRIMARY'");
        if (key_columns && *key_columns < 2) {
            // Nulls have to go before the next statement makes the column NOT NULL, and that in
            // turn has to precede its use in the primary key.
            db.try_execute("UPDATE cis_uzis_ockovaci_latka SET kod_sukl = '' WHERE kod_sukl IS NULL");
            db.try_execute(
                "ALTER TABLE cis_uzis_ockovaci_latka MODIFY COLUMN kod_sukl VARCHAR(20) NOT NULL DEFAULT ''");
            // Both changes share one ALTER, so the table is not left without a key if adding the
            // new one fails.
            db.try_execute("ALTER TABLE cis_uzis_ockovaci_latka DROP PRIMARY KEY, ADD PRIMARY KEY (kod, kod_sukl)");
        }
        // Placed after the key check, so that a database with all five tables still has an old key
        // rebuilt.
        if (complete) return;
        for (const std::string_view statement : {
                 R"(CREATE TABLE IF NOT EXISTS cis_sukl_sarze (
                    kod_sukl VARCHAR(20) NOT NULL COMMENT 'Kód SÚKL vakcíny (kodSUKL)',
                    sarze VARCHAR(64) NOT NULL COMMENT 'Číslo šarže vakcíny (sarze)',
                    nazev VARCHAR(255) NULL COMMENT 'Název vakcíny (nazev)',
                    propusteno_dne DATE NULL COMMENT 'Datum propuštění šarže (propustenoDne)',
                    expirace DATE NULL COMMENT 'Datum exspirace šarže (expirace)',
                    PRIMARY KEY (kod_sukl, sarze), KEY idx_sukl_sarze_kod (kod_sukl), KEY idx_sukl_sarze_exp (expirace)
                ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci)",
                 R"(CREATE TABLE IF NOT EXISTS cis_uzis_aplikacni_cesta (
                    kod VARCHAR(20) NOT NULL PRIMARY KEY, nazev VARCHAR(255) NOT NULL, sukl_kod VARCHAR(20) NULL,
                    platnost_od VARCHAR(30) NULL, platnost_do VARCHAR(30) NULL
                ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci)",
                 R"(CREATE TABLE IF NOT EXISTS cis_uzis_misto_aplikace (
                    kod VARCHAR(20) NOT NULL PRIMARY KEY, nazev VARCHAR(255) NOT NULL, platnost_od VARCHAR(30) NULL,
                    platnost_do VARCHAR(30) NULL
                ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci)",
                 R"(CREATE TABLE IF NOT EXISTS cis_uzis_typ_vakcinace (
                    kod VARCHAR(20) NOT NULL PRIMARY KEY, nazev VARCHAR(255) NOT NULL, platnost_od VARCHAR(30) NULL,
                    platnost_do VARCHAR(30) NULL
                ) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci)"})
            db.try_execute(statement);
    });
    const auto vaccines = try_count(db, "SELECT COUNT(*) FROM cis_uzis_ockovaci_latka");
    // Fewer rows than the seed holds, or an unknown count, runs the whole seed statement again.
    // Only the number is compared, so a table with enough rows of other content is not touched.
    if (!vaccines || *vaccines < static_cast<std::int64_t>(vaccine_seed_rows)) db.try_execute(vaccine_seed_statement);
    // These fixed lists sit outside the run_once step and run on each call. IGNORE keeps a row
    // whose code exists, with any changed name, while a deleted code comes back.
    db.try_execute(R"(INSERT IGNORE INTO cis_uzis_aplikacni_cesta (kod, nazev, sukl_kod) VALUES
        ('IM', 'intramuskulárně', 'i.m.'), ('SQ', 'subkutánně', 's.c.'), ('IDINJ', 'intradermálně', 'i.d.'),
        ('PO', 'perorálně', 'p.o.'), ('NASINHLC', 'intranasálně', 'i.n.'))");
    db.try_execute(R"(INSERT IGNORE INTO cis_uzis_misto_aplikace (kod, nazev) VALUES
        ('LUA', 'Levá horní paže'), ('RUA', 'Pravá horní paže'), ('LT', 'Levé stehno'), ('RT', 'Pravé stehno'))");
    db.try_execute(R"(INSERT IGNORE INTO cis_uzis_typ_vakcinace (kod, nazev) VALUES
        ('PRIMO', 'Primovakcinace'), ('PREOCKO', 'Přeočkování'), ('NEURCENO', 'Neurčeno'))");
    // The four parameters fill the two rows in turn: date and address for `ockolatka`, then date
    // and address for `suklsarze`. The production address is noted whatever mode is in use
    // elsewhere.
    db.try_execute(R"(INSERT IGNORE INTO cis_verze (ciselnik_kod, verze, datum_platnosti, zdroj_url) VALUES
        ('ockolatka', 'ISIN v2', ?, ?), ('suklsarze', 'SÚKL vakcíny', ?, ?))",
                   local_today().iso(),
                   service_address(db, "isin", ServiceMode::production) + "/api/v2/ciselniky/OckovaciLatka",
                   local_today().iso(), service_address(db, "sarze", ServiceMode::production) + "/vakciny/sarze/");
}

}  // namespace talvoran::codebooks
