/*
 * Lists, saves and deletes the marks of the dental cross in stom_znacky, keyed by the trimmed key.
 * Listing and saving first fill an empty table with twenty starting marks. The comparison fields
 * use the same expressions as the list query, so a save or a delete compares a mark with values in
 * the form the list gave out.
 */
#include "features/catalogues/dental_marks.h"

#include "core/text.h"
#include "db/compared_save.h"
#include "db/transaction.h"

namespace talvoran::catalogues {
namespace {

// Runs on each list and each save: deleting one mark lasts, while a table emptied completely gets
// all twenty back at the next of these calls.
void seed_dental_marks(const Db& db) {
    std::int64_t count = 0;
    failure_of([&] { count = db.one<std::int64_t>("SELECT COUNT(*) FROM `stom_znacky`"); });
    if (count != 0) return;
    // Marks 15 to 20 are blank slots with the icon custom. The four backslashes of mark 07 halve
    // twice, in C++ and in the SQL string under MySQL's default escaping, so a slash and one
    // backslash are stored.
    db.try_execute(
        "INSERT IGNORE INTO `stom_znacky` (`klic`, `znak`, `nazev`, `ikona`, `poradi`) VALUES "
        "('01', '░░', 'Kaz', 'caries', 1), ('02', 'PL', 'Plomba', 'filling', 2), "
        "('03', '()', 'Zub neprořezaný', 'unerupted', 3), ('04', '><', 'Zub k extrakci', 'to_extract', 4), "
        "('05', '██', 'Zub extrahovaný', 'extracted', 5), ('06', '┌┐', 'Korunka', 'crown', 6), "
        "('07', '/\\\\', 'Inlay', 'inlay', 7), ('08', 'IČ', 'Inlay čepová-nástavba', 'post_inlay', 8), "
        "('09', '▄▀', 'Zub nahrazený sním.prot.', 'denture', 9), ('10', '', 'Zdravý zub', 'healthy', 10), "
        "('11', '╔╗', 'Fasetová korunka', 'veneer_crown', 11), ('12', 'ML', 'Mezičlen litý', 'cast_pontic', 12), "
        "('13', 'MF', 'Mezičlen s fasetou', 'veneer_pontic', 13), ('14', '══', 'Gangréna', 'gangrene', 14), "
        "('15', '', '', 'custom', 15), ('16', '', '', 'custom', 16), ('17', '', '', 'custom', 17), "
        "('18', '', '', 'custom', 18), ('19', '', '', 'custom', 19), ('20', '', '', 'custom', 20)");
}

}  // namespace

std::vector<StomZnackaItem> get_stom_znacky(Call& call) {
    const Db db = call.db();
    seed_dental_marks(db);
    return db.on_failure("Chyba při načítání číselníku stomatologických značek: ")
        .all<StomZnackaItem>(
            "SELECT klic AS `key`, COALESCE(znak, '') AS mark, COALESCE(nazev, '') AS name, "
            "COALESCE(NULLIF(ikona, ''), 'custom') AS icon, CAST(COALESCE(poradi, 1) AS SIGNED) AS sort_order "
            "FROM stom_znacky ORDER BY poradi ASC, klic ASC");
}

namespace {

/// The fields as the list reads them, for a save or a delete to compare.
const std::vector<ComparedField> compared_mark_fields = {
    {"mark", "Značka", "COALESCE(znak, '')"},
    {"name", "Název", "COALESCE(nazev, '')"},
    {"icon", "Ikona", "COALESCE(NULLIF(ikona, ''), 'custom')"},
    {"sortOrder", "Pořadí", "CAST(COALESCE(poradi, 1) AS SIGNED)"}};

}  // namespace

void save_stom_znacka(Call& call, const StomZnackaItem& item, const std::optional<StomZnackaItem>& read) {
    const Db db = call.db();
    // Comes before the write, since a first mark saved into an empty table would make the count 1
    // and keep the starting ones out.
    seed_dental_marks(db);
    const std::string key = trim(item.key);
    if (key.empty()) fail("Zadejte klíč stomatologické značky (např. 01 až 20).");
    const Db saving = db.on_failure("Chyba při ukládání stomatologické značky: ");
    Transaction transaction(saving);
    StoredComparison(item, read, compared_mark_fields).check_locked(saving, "FROM stom_znacky WHERE klic = ?", {key});
    // A blank icon is written as custom, the value that the list and the comparison also read for
    // an empty or NULL ikona.
    saving.execute("REPLACE INTO `stom_znacky` (`klic`, `znak`, `nazev`, `ikona`, `poradi`) VALUES (?, ?, ?, ?, ?)",
                   key, trim(item.mark), trim(item.name), trim_or(item.icon, "custom"), item.sort_order);
    transaction.commit();
}

void delete_stom_znacka(Call& call, const std::string& key, const std::optional<StomZnackaItem>& read) {
    const std::string trimmed = trim(key);
    StoredComparison::for_delete(read, compared_mark_fields)
        .remove(call.db().on_failure("Chyba při mazání stomatologické značky: "),
                "DELETE FROM stom_znacky WHERE klic = ?", {trimmed}, "FROM stom_znacky WHERE klic = ?", {trimmed});
}

const std::vector<ComparedField>& dental_mark_compared_fields() {
    return compared_mark_fields;
}

}  // namespace talvoran::catalogues
