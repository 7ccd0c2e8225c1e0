#include "features/users/account_delete.h"

#include "core/text.h"
#include "db/transaction.h"
#include "features/users/acting_user.h"
#include "features/users/workplaces.h"

namespace talvoran::users {

void delete_app_user(Call& call, std::string actor_username, std::int64_t user_id) {
    const Db db = call.db();
    const ActingUser actor = find_acting_user(db, actor_username);
    if (!actor.is_admin) fail("Přístup odepřen: pouze uživatel s rolí Správce může mazat uživatele.");
    if (user_id == actor.id) fail("Nelze smazat vlastní právě přihlášený účet.");

    // The links have no foreign key to the account, so they go with it here, or not at all.
    Transaction transaction(db);
    const Db deleting = db.on_failure("Chyba při mazání uživatele: ");
    deleting.execute("DELETE FROM uzivatele_pracoviste WHERE uzivatel_id = ?", user_id);
    deleting.delete_shown("DELETE FROM uzivatele WHERE id = ?", user_id);
    transaction.commit();
}

void save_user_quick_visit_report(Call& call, std::optional<std::int64_t> user_id, std::optional<std::string> username,
                                  std::string quick_report) {
    // Without a database there is nothing to keep it in; a write that fails is told, never answered as kept.
    if (!call.has_database()) return;
    const Db db = call.db().on_failure("Chyba při uložení rychlé sestavy uživatele: ");
    const std::string report = trim(quick_report);
    const std::string name = trim(username.value_or(""));
    bool account_gone = false;
    if (user_id && *user_id >= 1)
        account_gone = db.execute("UPDATE uzivatele SET rychla_sestava = ? WHERE id = ?", report, *user_id).rows == 0;
    else if (!name.empty())
        account_gone =
            db.execute("UPDATE uzivatele SET rychla_sestava = ? WHERE LOWER(username) = LOWER(?)", report, name).rows ==
            0;
    // The settings of an account deleted meanwhile are not answered as kept.
    if (account_gone) fail_as(RefusalKind::deleted_elsewhere, deleted_elsewhere);
}

}  // namespace talvoran::users
