#include "features/catalogues/blood_groups.h"

#include "core/text.h"

namespace talvoran::catalogues {

std::vector<BloodGroupItem> get_blood_groups(Call& call) {
    return call.db()
        .on_failure("Chyba při načítání číselníku krevních skupin: ")
        .all<BloodGroupItem>(
            "SELECT kod AS code, COALESCE(nazev, '') AS name, CAST(COALESCE(poradi, 1) AS SIGNED) AS sort_order "
            "FROM cis_krevni_skupiny ORDER BY poradi ASC, kod ASC");
}

void save_blood_group(Call& call, const BloodGroupItem& item) {
    const Db db = call.db();
    const std::string code = trim(item.code);
    if (code.empty()) fail("Zadejte označení krevní skupiny (např. A Rh+).");
    db.on_failure("Chyba při ukládání krevní skupiny: ")
        .execute("REPLACE INTO cis_krevni_skupiny (kod, nazev, poradi) VALUES (?, ?, ?)", code, trim(item.name),
                 item.sort_order);
}

void delete_blood_group(Call& call, const std::string& code) {
    call.db()
        .on_failure("Chyba při mazání krevní skupiny: ")
        .execute("DELETE FROM cis_krevni_skupiny WHERE kod = ?", trim(code));
}

}  // namespace talvoran::catalogues
