/*
 * Enters the login and account commands in the command table, each with its handler, the names of
 * its arguments and the stored record it saves or deletes, if there is one.
 */
#include "features/users/commands.h"

#include "features/users/account_delete.h"
#include "features/users/account_list.h"
#include "features/users/account_save.h"
#include "features/users/login.h"

namespace talvoran::users {

void add_commands(CommandTable& table) {
    table.add("login_user", login_user, {"username", "password", "workplaceId"}).no_stored_record();
    table.add("get_user_login_options", get_user_login_options, {"username"}).no_stored_record();
    table.add("get_app_users_access", get_app_users_access, {"actorUsername"}).no_stored_record();
    // The compared fields sit in the account's own row, while the allowed workplaces are rows of a
    // link table and need a query that yields their ids.
    table.add("save_app_user_access", save_app_user_access, {"input", "read"})
        .saves("user", "input.userId", account_compared_fields(), "FROM uzivatele WHERE id = ?")
        .compares_members("allowedWorkplaceIds", "workplace",
                          "SELECT CAST(pracoviste_id AS SIGNED) AS id FROM uzivatele_pracoviste WHERE uzivatel_id = ?");
    table.add("delete_app_user", delete_app_user, {"actorUsername", "userId"}).deletes("user", "userId");
    // These two run before anyone is logged in, when there is no session yet.
    table.allow_outside_session("login_user");
    table.allow_outside_session("get_user_login_options");
    table.add("save_user_quick_visit_report", save_user_quick_visit_report, {"userId", "username", "quickReport"})
        .saves("user", "userId");
}

}  // namespace talvoran::users
