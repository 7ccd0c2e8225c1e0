/*
 * Holds the two steps of logging in and their answers. The options tell which account a typed name
 * means and where it may work; the login checks the password and begins the session. Both take
 * their workplaces from the same loader.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "features/users/workplaces.h"

namespace talvoran::users {

/// What the interface keeps while a user is logged in.
struct LoginResult {
    std::int64_t user_id = 0;
    std::string username;
    std::string full_name;
    std::string role;
    std::int64_t workplace_id = 0;
    std::string workplace_name;
    std::string icz;
    std::string icp;
    std::string specialty_code;
    // Made from the chosen workplace's name and specialty, such as "Ambulance (odbornost 001)".
    std::string department;
    std::vector<WorkplaceRow> available_workplaces;
    std::string default_card_type;
    std::string horni_zalozka;
    std::string dolni_zalozka;
    std::string rychla_sestava;
    std::string prava;
    // Set when the typed password equals the installation's initial administrator password, ASCII
    // case aside.
    bool must_change_password = false;

    void describe(Fields& f) {
        f.field("userId", user_id);
        f.field("username", username);
        f.field("fullName", full_name);
        f.field("role", role);
        f.field("workplaceId", workplace_id);
        f.field("workplaceName", workplace_name);
        f.field("icz", icz);
        f.field("icp", icp);
        f.field("specialtyCode", specialty_code);
        f.field("department", department);
        f.field("availableWorkplaces", available_workplaces);
        f.field("defaultCardType", default_card_type);
        f.field("horniZalozka", horni_zalozka);
        f.field("dolniZalozka", dolni_zalozka);
        f.field("rychlaSestava", rychla_sestava);
        f.field("prava", prava);
        f.field("mustChangePassword", must_change_password);
    }
};

/// Whether an account of that name exists and where it may work; asks for no password.
struct UserLoginOptions {
    // Stays false for a blank name, an unreachable database, a failed lookup or an unknown
    // account.
    bool found = false;
    std::string username;
    std::string full_name;
    std::string role;
    // The workplace marked as default, else the first in the list, else the id stored with the
    // account.
    std::int64_t default_workplace_id = 0;
    std::vector<WorkplaceRow> workplaces;

    void describe(Fields& f) {
        f.field("found", found);
        f.field("username", username);
        f.field("fullName", full_name);
        f.field("role", role);
        f.field("defaultWorkplaceId", default_workplace_id);
        f.field("workplaces", workplaces);
    }
};

// Without a positive workplace id the default workplace is chosen; an id outside the user's list
// is refused.
LoginResult login_user(Call& call, std::string username, std::string password,
                       std::optional<std::int64_t> workplace_id);
// Passes `SwapBeingFinished` on rather than answering that the account does not exist.
UserLoginOptions get_user_login_options(Call& call, std::string username);

}  // namespace talvoran::users
