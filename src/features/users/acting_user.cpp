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
    const auto found = db.on_failure("Chyba ověření oprávnění: ")
                           .first<std::tuple<std::int64_t, std::string>>(
                               "SELECT CAST(id AS SIGNED), COALESCE(kategorie_role, '') FROM uzivatele "
                               "WHERE LOWER(username) = LOWER(?) ORDER BY id LIMIT 1",
                               name);
    if (!found) fail("{}", unverified);
    return {std::get<0>(*found), is_admin_role(std::get<1>(*found))};
}

}  // namespace talvoran::users
