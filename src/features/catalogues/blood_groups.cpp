/*
 * Lists, saves and deletes the blood group codebook in cis_krevni_skupiny, keyed by the trimmed
 * code. The list reads NULL columns through COALESCE defaults, and compared_blood_group_fields
 * repeats the same expressions, so a save or a delete compares an entry with values in the form
 * the list gave out. A change to one must be made in the other.
 */
#include "features/catalogues/blood_groups.h"

#include "core/text.h"
#include "db/compared_save.h"
#include "db/transaction.h"

namespace talvoran::catalogues {

std::vector<BloodGroupItem> get_blood_groups(Call& call) {
    return call.db()
        .on_failure("Chyba při načítání číselníku krevních skupin: ")
        .all<BloodGroupItem>(
            "SELECT kod AS code, COALESCE(nazev, '') AS name, CAST(COALESCE(poradi, 1) AS SIGNED) AS sort_order "
            "FROM cis_krevni_skupiny ORDER BY poradi ASC, kod ASC");
}

namespace {

/// The fields as the list reads them, for a save or a delete to compare.
const std::vector<ComparedField> compared_blood_group_fields = {
    {"name", "Název", "COALESCE(nazev, '')"}, {"sortOrder", "Pořadí", "CAST(COALESCE(poradi, 1) AS SIGNED)"}};

}  // namespace

void save_blood_group(Call& call, const BloodGroupItem& item, const std::optional<BloodGroupItem>& read) {
    const Db db = call.db().on_failure("Chyba při ukládání krevní skupiny: ");
    const std::string code = trim(item.code);
    if (code.empty()) fail("Zadejte označení krevní skupiny (např. A Rh+).");
    Transaction transaction(db);
    // The comparison shares the transaction with the write below, so that another station's change
    // does not slip in between the two.
    StoredComparison(item, read, compared_blood_group_fields)
        .check_locked(db, "FROM cis_krevni_skupiny WHERE kod = ?", {code});
    // REPLACE removes the row with the same key and inserts a new one, so a column not named here
    // would fall back to its default.
    db.execute("REPLACE INTO cis_krevni_skupiny (kod, nazev, poradi) VALUES (?, ?, ?)", code, trim(item.name),
               item.sort_order);
    transaction.commit();
}

void delete_blood_group(Call& call, const std::string& code, const std::optional<BloodGroupItem>& read) {
    const std::string key = trim(code);
    StoredComparison::for_delete(read, compared_blood_group_fields)
        .remove(call.db().on_failure("Chyba při mazání krevní skupiny: "),
                "DELETE FROM cis_krevni_skupiny WHERE kod = ?", {key}, "FROM cis_krevni_skupiny WHERE kod = ?", {key});
}

const std::vector<ComparedField>& blood_group_compared_fields() {
    return compared_blood_group_fields;
}

}  // namespace talvoran::catalogues
