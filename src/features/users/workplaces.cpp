/*
 * Loads the workplaces a user may work at and adds the interface columns to the account table. The
 * loader tries up to three queries and returns the first answer that has rows; a failure moves it
 * on to the next query.
 */
#include "features/users/workplaces.h"

#include "core/failure.h"

namespace talvoran::users {
namespace {

// Each query that uses these must call `pracoviste` `p` and add `is_default` itself.
constexpr std::string_view columns =
    "CAST(p.id AS SIGNED) AS id, COALESCE(p.icz, '') AS icz, COALESCE(p.icp, '') AS icp, "
    "COALESCE(p.odbornost_kod, '001') AS specialty_code, COALESCE(p.nazev, 'Ambulance') AS name, "
    "COALESCE(p.jmenovka_pracoviste, '') AS stamp_label";

// The list is assigned once the whole query has succeeded, so a failure leaves it empty, not half
// filled.
template <class... Values>
std::vector<WorkplaceRow> rows_or_none(const Db& db, const std::string& sql, const Values&... values) {
    std::vector<WorkplaceRow> rows;
    failure_of([&] { rows = db.all<WorkplaceRow>(sql, values...); });
    return rows;
}

}  // namespace

std::vector<WorkplaceRow> load_user_workplaces(const Db& db, std::int64_t user_id, std::int64_t default_workplace_id) {
    // Several rows may count as default. With links to 2, 5 and 7, the mark on 5 and a stored
    // default of 7, the order is 5, 7, 2.
    auto linked = rows_or_none(db,
                               fmt::format("SELECT {}, (up.je_vychozi OR p.id = ?) AS is_default "
                                           "FROM uzivatele_pracoviste up JOIN pracoviste p ON p.id = up.pracoviste_id "
                                           "WHERE up.uzivatel_id = ? ORDER BY (up.je_vychozi OR p.id = ?) DESC, p.id",
                                           columns),
                               default_workplace_id, user_id, default_workplace_id);
    if (!linked.empty()) return linked;
    auto own = rows_or_none(
        db,
        fmt::format("SELECT {}, TRUE AS is_default FROM pracoviste p WHERE p.id = ? ORDER BY p.id LIMIT 1", columns),
        default_workplace_id);
    if (!own.empty()) return own;
    // Reached when the stored default finds no workplace either; the lowest id stands in for it.
    return rows_or_none(db,
                        fmt::format("SELECT {}, TRUE AS is_default FROM pracoviste p ORDER BY p.id LIMIT 1", columns));
}

void ensure_user_ui_columns(const Db& db) {
    // A missing column shows up later as the failure of the statement that needs it.
    failure_of([&] {
        // Each clause skips a column that exists, so a table with some of them gains the rest.
        db.ensure_once("user interface columns", {R"(
            ALTER TABLE uzivatele
                ADD COLUMN IF NOT EXISTS horni_zalozka VARCHAR(60) NULL,
                ADD COLUMN IF NOT EXISTS dolni_zalozka VARCHAR(60) NULL,
                ADD COLUMN IF NOT EXISTS rychla_sestava VARCHAR(150) NULL,
                ADD COLUMN IF NOT EXISTS prava TEXT NULL)"});
    });
}

}  // namespace talvoran::users
