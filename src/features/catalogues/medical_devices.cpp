/*
 * Keeps the catalogue of devices in the `pristroje` table: creates it, clears placeholder rows,
 * seeds it from an older export while it is empty, and lists, saves and deletes entries. Listing
 * and saving both prepare the table first, so either may be the first call on a new database.
 * Updates and deletes go through StoredComparison, which sets the entry as the station read it
 * against the stored row. The select text is shared by the listing and the compared fields, so
 * both see NULL and encoding in the same form.
 */
#include "features/catalogues/medical_devices.h"

#include <fmt/format.h>

#include <mutex>

#include "core/text.h"
#include "core/xml_text.h"
#include "db/compared_save.h"
#include "formats/filemaker_export.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace talvoran::catalogues {
namespace {

// Used by both the import and the save, so they store only "CP852", "CP1250" or "UTF-8"; an empty
// or unknown name becomes "UTF-8".
std::string device_encoding(std::string_view text) {
    const std::string upper = to_upper(trim_view(text));
    return upper == "CP852" || upper == "CP1250" ? upper : "UTF-8";
}

// The first export that exists decides. If it cannot be read or is not valid UTF-8, nothing is
// seeded and later candidates are not tried.
void seed_from_export(const Db& db, const std::vector<fs::path>& exports) {
    for (const fs::path& candidate : exports) {
        if (!platform::path_exists(candidate)) continue;
        const auto text = platform::try_read_file(candidate);
        if (!text || !is_valid_utf8(*text)) return;
        filemaker::for_each_row(*text, [&](const std::vector<std::string_view>& cells) {
            // Rows may be shorter than six cells; a missing cell reads as empty, and an optional
            // one is then stored as NULL.
            const auto cell = [&](std::size_t i) { return i < cells.size() ? xml_unescape(cells[i]) : std::string(); };
            const auto optional_cell = [&](std::size_t i) { return trim_non_empty(cell(i)); };
            const std::string name = cell(0);
            const std::string path = cell(1);
            // Leaves only this row out; the walk through the export goes on.
            if (name.empty() || path.empty()) return;
            db.try_execute(
                "INSERT INTO `pristroje` (`nazev`, `cesta`, `spustit_v`, `parametry`, `kodovani`, `poznamky`) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                name, path, optional_cell(2), optional_cell(3), device_encoding(cell(4)), optional_cell(5));
        });
        return;
    }
}

}  // namespace

// In order of preference. The last two are relative to the folder that the process runs in.
std::vector<fs::path> legacy_device_exports() {
    return {platform::legacy_export_dir() / "Pristroje.xml", "export/Pristroje.xml", "../export/Pristroje.xml"};
}

void ensure_medical_devices_table(const Db& db, const std::vector<fs::path>& exports) {
    db.ensure_once("medical_devices",
                   {"CREATE TABLE IF NOT EXISTS `pristroje` ("
                    "`id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                    "`nazev` VARCHAR(150) NOT NULL COMMENT 'Název přístroje (zobrazovaný ve výběru v kartě pacienta)', "
                    "`cesta` VARCHAR(500) NOT NULL DEFAULT '' COMMENT 'Úplná cesta k ovládacímu programu přístroje', "
                    "`spustit_v` VARCHAR(500) NULL "
                    "COMMENT 'Výchozí pracovní adresář při spuštění (Spustit v / Kde začít)', "
                    "`parametry` VARCHAR(500) NULL "
                    "COMMENT 'Parametry příkazové řádky s kódy <JME>, <PRI>, <RC>, <RC11>, <POJ>, <DG>', "
                    "`kodovani` VARCHAR(20) NOT NULL DEFAULT 'UTF-8' "
                    "COMMENT 'Kódování parametrů s diakritikou: UTF-8, CP1250, CP852', "
                    "`poznamky` TEXT NULL COMMENT 'Vnitřní poznámka k přístroji'"
                    ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci"});
    // Removes only rows that have both a blank path and a single digit from 1 to 9 as name: "5"
    // with a path stays, and so does "EKG" without one. It must come before the count, so that a
    // table holding nothing but such rows counts as empty and is seeded.
    db.try_execute(
        "DELETE FROM `pristroje` WHERE TRIM(COALESCE(`cesta`, '')) = '' "
        "AND TRIM(`nazev`) IN ('1','2','3','4','5','6','7','8','9')");
    // Two first listings at once would otherwise both find the table empty and seed it twice.
    static std::mutex seeding;
    const std::lock_guard lock(seeding);
    std::int64_t count = 0;
    failure_of([&] { count = db.one<std::int64_t>("SELECT COUNT(*) FROM `pristroje`"); });
    // The check runs at each listing and save, so a table whose last device was deleted is seeded
    // again if an export is found.
    if (count == 0) seed_from_export(db, exports);
}

namespace {

// COALESCE turns NULL into '' because the item's texts are not optional, and the CASE follows the
// same rule as device_encoding for rows written by other means. It ends without WHERE or ORDER BY,
// so that the listing can append its own order.
constexpr std::string_view device_select =
    "SELECT CAST(id AS SIGNED) AS id, COALESCE(nazev, '') AS name, COALESCE(cesta, '') AS program_path, "
    "COALESCE(spustit_v, '') AS working_dir, COALESCE(parametry, '') AS parameters, "
    "CASE WHEN UPPER(TRIM(COALESCE(kodovani, ''))) IN ('CP1250', 'CP852') THEN UPPER(TRIM(kodovani)) "
    "ELSE 'UTF-8' END AS encoding, COALESCE(poznamky, '') AS notes FROM `pristroje`";

// Built once, on first use, and valid until the program ends. The first text of each pair must
// match a name in MedicalDeviceItem::describe, and the second is its Czech label. The id is left
// out, since it selects the row.
const std::vector<ComparedField>& compared_device_fields() {
    static const std::vector<ComparedField> fields =
        compared_fields_of(device_select, Fields::of<MedicalDeviceItem>(),
                           {{"name", "Název přístroje"},
                            {"programPath", "Ovládací program (úplná cesta)"},
                            {"workingDir", "Spustit v (složka)"},
                            {"parameters", "Parametry"},
                            {"encoding", "Kódování"},
                            {"notes", "Poznámka"}});
    return fields;
}

}  // namespace

// Sorting by id after the name keeps devices of the same name in a steady order.
std::vector<MedicalDeviceItem> list_medical_devices(const Db& db) {
    ensure_medical_devices_table(db);
    return db.on_failure("Chyba při načítání číselníku přístrojů: ")
        .all<MedicalDeviceItem>(fmt::format("{} ORDER BY nazev ASC, id ASC", device_select));
}

std::vector<MedicalDeviceItem> get_medical_devices(Call& call) {
    return list_medical_devices(call.db());
}

// An id above 0 updates that row, any other id inserts a new one, and `read` matters only to the
// update. Name and path are required after trimming; blank optional texts are stored as NULL,
// which the select reads back as ''.
void save_medical_device(Call& call, const MedicalDeviceItem& item, const std::optional<MedicalDeviceItem>& read) {
    const Db db = call.db();
    ensure_medical_devices_table(db);
    const std::string name = trim(item.name);
    if (name.empty()) fail("Zadejte název přístroje (např. Ultrazvuk, EKG, Spirometr...).");
    const std::string path = trim(item.program_path);
    if (path.empty()) fail("Zadejte úplnou cestu k ovládacímu programu přístroje.");
    const auto working_dir = trim_non_empty(item.working_dir);
    const auto parameters = trim_non_empty(item.parameters);
    const auto notes = trim_non_empty(item.notes);
    const std::string encoding = device_encoding(item.encoding);
    if (item.id > 0) {
        // The values follow the order of the question marks, with the id last for the WHERE. The
        // separate FROM clause and id name the stored row to compare with.
        StoredComparison(item, read, compared_device_fields())
            .update(db.on_failure("Chyba při aktualizaci přístroje: "),
                    "UPDATE pristroje SET nazev = ?, cesta = ?, spustit_v = ?, parametry = ?, kodovani = ?, "
                    "poznamky = ? WHERE id = ?",
                    {name, path, working_dir, parameters, encoding, notes, item.id}, "FROM pristroje WHERE id = ?",
                    {item.id});
    } else {
        db.on_failure("Chyba při ukládání přístroje: ")
            .execute(
                "INSERT INTO pristroje (nazev, cesta, spustit_v, parametry, kodovani, poznamky) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                name, path, working_dir, parameters, encoding, notes);
    }
}

// The same id is given twice: once for the DELETE and once for the row that is compared with
// `read`.
void delete_medical_device(Call& call, std::int64_t id, const std::optional<MedicalDeviceItem>& read) {
    StoredComparison::for_delete(read, compared_device_fields())
        .remove(call.db().on_failure("Chyba při mazání přístroje: "), "DELETE FROM pristroje WHERE id = ?", {id},
                "FROM pristroje WHERE id = ?", {id});
}

const std::vector<ComparedField>& device_compared_fields() {
    return compared_device_fields();
}

}  // namespace talvoran::catalogues
