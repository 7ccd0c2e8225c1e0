/*
 * Prepares workplaces and accounts in the test database, so that user tests start from known rows.
 * The constructor adds workplaces 2 and 3; tests then add accounts and link them to workplaces by
 * id.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/passwords.h"
#include "support/command_test.h"

namespace talvoran::test {

/// A practice with a few workplaces and accounts beside the seeded administrator.
class UsersTest : public CommandTest {
protected:
    UsersTest() {
        add_workplace(2, "Ordinace", "002");
        add_workplace(3, "Odběrová místnost", "003");
    }

    void add_workplace(std::int64_t id, const std::string& name, const std::string& specialty) const {
        // The id becomes the last digit of both numbers: id 2 gives icz 00000002 and icp 10000002,
        // eight characters as long as ids have one digit.
        db.execute(
            "INSERT INTO pracoviste (id, icz, icp, odbornost_kod, odbornost_preskripce, nazev) VALUES (?, ?, ?, "
            "?, ?, ?)",
            id, fmt::format("0000000{}", id), fmt::format("1000000{}", id), specialty, specialty, name);
    }

    /// An account as an older version or the administration left it; `stored_password` goes in as it is.
    std::int64_t add_user(const std::string& username, const std::string& stored_password,
                          const std::string& role = "Lékař", const std::string& full_name = "",
                          const std::vector<std::int64_t>& workplaces = {}) const {
        // Workplace 1 goes on the account row itself, whatever `workplaces` holds; the list only
        // adds link rows.
        const std::int64_t id = db.insert("uzivatele", {{"username", username},
                                                        {"password_hash", stored_password},
                                                        {"cele_jmeno", full_name},
                                                        {"kategorie_role", role},
                                                        {"pracoviste_id", 1}});
        // The links carry the new account's id, so the account is inserted first.
        for (const std::int64_t workplace : workplaces)
            db.execute("INSERT INTO uzivatele_pracoviste VALUES (?, ?, FALSE)", id, workplace);
        return id;
    }

    std::int64_t administrator_id() const {
        return db.one<std::int64_t>("SELECT CAST(id AS SIGNED) FROM uzivatele WHERE username = 'talvoran'");
    }
};

}  // namespace talvoran::test
