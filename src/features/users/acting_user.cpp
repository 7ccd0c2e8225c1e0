/*
 * Turns the name sent with a command into what the account behind it may do. Both lookups read
 * `uzivatele` and leave the judgement of role and rights to the functions of rights.h; where no
 * account fits, the first refuses and the second answers false.
 */
#include "features/users/acting_user.h"

#include <optional>
#include <tuple>

#include "core/text.h"
#include "features/users/rights.h"

namespace talvoran::users {

ActingUser find_acting_user(const Db& db, std::string_view actor_username) {
    constexpr std::string_view unverified = "Nepodařilo se ověřit oprávnění přihlášeného uživatele.";
    const std::string name = trim(actor_username);
    if (name.empty()) fail("{}", unverified);
    // Among logins that differ in case alone the lowest id wins; a null role is read as blank,
    // which is no administrator's.
    const auto found = db.on_failure("Chyba ověření oprávnění: ")
                           .first<std::tuple<std::int64_t, std::string>>(
                               "SELECT CAST(id AS SIGNED), COALESCE(kategorie_role, '') FROM uzivatele "
                               "WHERE LOWER(username) = LOWER(?) ORDER BY id LIMIT 1",
                               name);
    if (!found) fail("{}", unverified);
    return {std::get<0>(*found), is_admin_role(std::get<1>(*found))};
}

bool may_delete_patients(const Db& db, std::string_view login_or_full_name) {
    const std::string name = trim(login_or_full_name);
    // The comparison in ORDER BY yields 1 for a login and 0 for a full name, so a login match
    // comes first even where its id is higher.
    const auto found = db.first<std::tuple<std::string, std::string>>(
        "SELECT COALESCE(kategorie_role, ''), COALESCE(prava, '') FROM uzivatele "
        "WHERE LOWER(TRIM(username)) = LOWER(TRIM(?)) OR LOWER(TRIM(cele_jmeno)) = LOWER(TRIM(?)) "
        "ORDER BY LOWER(TRIM(username)) = LOWER(TRIM(?)) DESC, id LIMIT 1",
        name, name, name);
    return found && may_delete_patient(std::get<0>(*found), std::get<1>(*found));
}

}  // namespace talvoran::users
