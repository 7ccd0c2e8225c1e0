/*
 * Checks login_user and get_user_login_options: how a typed name finds its account, which
 * passwords are accepted, and which workplaces come back in what order. Both commands look
 * accounts up by login first and by full name second, and open the database connection themselves
 * when a station knows the address but has no connection. They differ on trouble: a login is
 * refused with a message, while the options answer that nothing was found. Tests shape accounts
 * with add_user and SQL, and some go on to read or change the same rows after a login.
 */
#include "support/command_test.h"
#include "users_fixture.h"

namespace talvoran::test {
namespace {

class LoginTest : public UsersTest {
protected:
    // Leaving out the workplace sends null, which lets the command choose it; a number asks for
    // that one.
    json login(const std::string& username, const std::string& password, const json& workplace_id = nullptr) {
        return call("login_user", {{"username", username}, {"password", password}, {"workplaceId", workplace_id}});
    }
};

TEST_F(LoginTest, AnswersTheAccountAndItsWorkplaceByLoginOrFullName) {
    const std::int64_t id = add_user("novak", hash_user_password("tajne heslo"), "", "MUDr. Jan Novák", {2, 3});
    // Stores a long card type and a padded tab directly, as a save would not leave them, to show
    // that the login reply tidies them on reading.
    db.execute(
        "UPDATE uzivatele SET vychozi_typ_karty = 'praktický lékař', horni_zalozka = ' Anamnéza ', "
        "prava = 'ambulance_smazat:W', pracoviste_id = 3 WHERE id = ?",
        id);

    // Blanks and tabs around both the login and the password are dropped, and the case of the
    // login does not matter.
    const json reply = login("  NOVAK ", "  tajne heslo\t");
    // The whole reply is compared, so an added or missing key fails too. Workplace 3 is listed
    // before 2 and marked as the default because the account's own row names it, although neither
    // link was set as default.
    EXPECT_EQ(reply, json::parse(fmt::format(
                         R"json({{"userId":{},"username":"novak","fullName":"MUDr. Jan Novák","role":"Lékař",
                         "workplaceId":3,"workplaceName":"Odběrová místnost","icz":"00000003","icp":"10000003",
                         "specialtyCode":"003","department":"Odběrová místnost (odbornost 003)",
                         "availableWorkplaces":[
                           {{"id":3,"icz":"00000003","icp":"10000003","specialtyCode":"003",
                             "name":"Odběrová místnost","stampLabel":"","isDefault":true}},
                           {{"id":2,"icz":"00000002","icp":"10000002","specialtyCode":"002","name":"Ordinace",
                             "stampLabel":"","isDefault":false}}],
                         "defaultCardType":"Praktik","horniZalozka":"Anamnéza","dolniZalozka":"","rychlaSestava":"",
                         "prava":"ambulance_smazat:W","mustChangePassword":false}})json",
                         id)));

    EXPECT_THAT(login("mudr. jan novák", "tajne heslo"), Has({{"username", "novak"}}));
    // Under the Czech collation an unaccented login finds the accented one.
    add_user("kubátová", hash_user_password("heslo"));
    EXPECT_THAT(login("KUBATOVA", "heslo"), Has({{"username", "kubátová"}}));
    // The chosen workplace replaces the default 3 for this session, and the department text
    // follows it. Workplace 1 exists but is not among this account's links, so asking for it below
    // is refused.
    EXPECT_THAT(login("novak", "tajne heslo", 2),
                Has({{"workplaceId", 2}, {"department", "Ordinace (odbornost 002)"}}));
    EXPECT_EQ(
        workstation.error_of("login_user", {{"username", "novak"}, {"password", "tajne heslo"}, {"workplaceId", 1}}),
        "K vybranému pracovišti nemá tento uživatel povolený přístup.");
}

TEST_F(LoginTest, AFullNameNeverShadowsAnotherAccountsLogin) {
    // The older account named itself after the newer one's login.
    add_user("sestra1", hash_user_password("jeji heslo"), "Sestra", "vrchni");
    // This account is the newer one, so picking the oldest match over logins and full names
    // together would find the wrong row. A match by login has to win whatever its age.
    add_user("vrchni", hash_user_password("moje heslo"), "Správce", "Vrchní sestra");

    EXPECT_THAT(login("vrchni", "moje heslo"), Has({{"username", "vrchni"}, {"role", "Správce"}}));
    // Once the login has matched, the password of the account that merely bears this full name is
    // not tried.
    EXPECT_EQ(workstation.error_of("login_user", {{"username", "vrchni"}, {"password", "jeji heslo"}}),
              "Neplatné uživatelské jméno nebo heslo.");
    EXPECT_THAT(workstation.call("get_user_login_options", {{"username", "VRCHNI"}}),
                Has({{"found", true}, {"username", "vrchni"}, {"role", "Správce"}}));

    // Two equal full names: the older account.
    add_user("lekar2", hash_user_password("x"), "Lékař", "MUDr. Eva Malá");
    // The options have no password to tell the two apart, so the choice between equal names must
    // be fixed.
    add_user("lekar3", hash_user_password("y"), "Lékař", "MUDr. Eva Malá");
    EXPECT_THAT(workstation.call("get_user_login_options", {{"username", "MUDr. Eva Malá"}}),
                Has({{"username", "lekar2"}}));
}

TEST_F(LoginTest, RefusesWhatCannotLogIn) {
    // Three stored passwords are set up: an empty one, a proper hash, and text that begins like an
    // Argon2 hash but cannot be read as one.
    add_user("prazdne", "");
    add_user("bezheslo", hash_user_password("spravne"));
    add_user("rozbite", "$argon2id$v=19$nesmysl");
    struct Case {
        const char* username;
        const char* password;
        const char* error;
    };
    // An unknown login and a wrong password get the same answer, so the reply does not tell
    // whether the account exists. An empty stored password matches nothing. The last case types
    // the broken hash itself as the password: text that looks like a hash must not be compared as
    // a clear password, or it would open the account.
    for (const auto& [username, password, error] : std::initializer_list<Case>{
             {"   ", "cokoli", "Zadejte prosím uživatelské jméno i heslo."},
             {"bezheslo", " \t", "Zadejte prosím uživatelské jméno i heslo."},
             {"prazdne", "cokoli", "Neplatné uživatelské jméno nebo heslo."},
             {"bezheslo", "spatne", "Neplatné uživatelské jméno nebo heslo."},
             {"bezheslo", "SPRAVNE", "Neplatné uživatelské jméno nebo heslo."},
             {"nikdo", "spravne", "Neplatné uživatelské jméno nebo heslo."},
             {"rozbite", "$argon2id$v=19$nesmysl", "Neplatné uživatelské jméno nebo heslo."},
         }) {
        EXPECT_EQ(workstation.error_of("login_user", {{"username", username}, {"password", password}}), error)
            << username;
    }
    // A missing argument is reported by its name before any account is looked up.
    EXPECT_THAT(workstation.error_of("login_user", {{"username", "a"}}),
                StartsWith("invalid args `password` for command `login_user`"));
}

TEST_F(LoginTest, ReplacesAClearPasswordOfAnOlderDatabaseByItsHash) {
    // add_user stores the text as given, so this row holds the password itself and not its hash.
    const std::int64_t id = add_user("stary", "Heslo123");
    // Case counts for a clear password as well, and this failed attempt must leave the stored text
    // usable for the next login.
    EXPECT_EQ(workstation.error_of("login_user", {{"username", "stary"}, {"password", "heslo123"}}),
              "Neplatné uživatelské jméno nebo heslo.");
    EXPECT_THAT(login("stary", " Heslo123 "), Has({{"userId", id}}));

    // The successful login has rewritten the row. The same password must match the new hash, both
    // directly and through a second login, or the user would be locked out after the change.
    const auto stored = db.one<std::string>("SELECT password_hash FROM uzivatele WHERE id = ?", id);
    EXPECT_THAT(stored, StartsWith("$argon2id$"));
    EXPECT_EQ(verify_user_password("Heslo123", stored), PasswordVerdict::accepted);
    EXPECT_THAT(login("stary", "Heslo123"), Has({{"userId", id}}));
}

TEST_F(LoginTest, TellsWhenTheInitialAdministratorPasswordIsStillInUse) {
    sandbox.set_variable("TALVORAN_ADMIN_PASSWORD", "Zacatek-2025");
    // The administrator's row already exists when the variable is set, so its hash is written here
    // to match.
    db.execute("UPDATE uzivatele SET password_hash = ? WHERE username = 'talvoran'",
               hash_user_password("Zacatek-2025"));
    // The same word in another case, on an account that is not the administrator's: the warning
    // compares without regard to case and covers other accounts too, although the login itself is
    // strict about case.
    add_user("jinak", hash_user_password("ZACATEK-2025"));

    EXPECT_THAT(
        login("talvoran", "Zacatek-2025"),
        Has({{"mustChangePassword", true}, {"role", "Správce"}, {"fullName", "Správce systému (výchozí účet)"}}));
    EXPECT_THAT(login("jinak", "ZACATEK-2025"), Has({{"mustChangePassword", true}}));
    add_user("vlastni", hash_user_password("cokoli jineho"));
    EXPECT_THAT(login("vlastni", "cokoli jineho"), Has({{"mustChangePassword", false}}));
}

TEST_F(LoginTest, FallsBackToTheDefaultOrFirstWorkplace) {
    const std::int64_t id = add_user("bezvazeb", hash_user_password("h"));
    // The account has no links at all, so its default workplace 2 becomes the only one offered.
    db.execute("UPDATE uzivatele SET pracoviste_id = 2 WHERE id = ?", id);
    EXPECT_THAT(login("bezvazeb", "h"),
                Has({{"workplaceId", 2}, {"availableWorkplaces", {{{"id", 2}, {"isDefault", true}}}}}));

    // Three links: the marked one and the account's default one first, both marked, then the rest.
    const std::int64_t linked = add_user("tripracoviste", hash_user_password("h"), "Lékař", "", {1, 2, 3});
    // The default is now recorded in two places that disagree: the link marks 2, the account's row
    // names 3.
    db.execute("UPDATE uzivatele_pracoviste SET je_vychozi = TRUE WHERE uzivatel_id = ? AND pracoviste_id = 2", linked);
    db.execute("UPDATE uzivatele SET pracoviste_id = 3 WHERE id = ?", linked);
    // Both count as default, with the marked link ahead of the row's own, so the order is 2, 3, 1
    // and the session opens in 2.
    EXPECT_THAT(login("tripracoviste", "h"), Has({{"workplaceId", 2},
                                                  {"availableWorkplaces",
                                                   {{{"id", 2}, {"isDefault", true}},
                                                    {{"id", 3}, {"isDefault", true}},
                                                    {{"id", 1}, {"isDefault", false}}}}}));

    // A default workplace that is gone leaves the first of all.
    db.execute("UPDATE uzivatele SET pracoviste_id = NULL WHERE id = ?", id);
    // With no links, no default and workplace 1 deleted, the lowest one left is 2.
    db.execute("DELETE FROM uzivatele_pracoviste");
    db.execute("DELETE FROM pracoviste WHERE id = 1");
    EXPECT_THAT(login("bezvazeb", "h"), Has({{"workplaceId", 2}}));
    EXPECT_THAT(workstation.call("get_user_login_options", {{"username", "bezvazeb"}}),
                Has({{"defaultWorkplaceId", 2}, {"workplaces", {{{"id", 2}}}}}));

    db.execute("DELETE FROM pracoviste");
    // Without any workplace a login cannot go on and is refused. The options still find the
    // account and answer with an empty list and the number 1 as default, although no such
    // workplace exists.
    EXPECT_EQ(workstation.error_of("login_user", {{"username", "bezvazeb"}, {"password", "h"}}),
              "Uživatel nemá v databázi přiřazené žádné povolené pracoviště.");
    EXPECT_EQ(workstation.call("get_user_login_options", {{"username", " bezvazeb "}}),
              json::parse(R"({"found":true,"username":"bezvazeb","fullName":"bezvazeb","role":"Lékař",
                              "defaultWorkplaceId":1,"workplaces":[]})"));
}

TEST_F(LoginTest, ConnectsFirstWhenThereIsNoDatabaseYet) {
    add_user("novak", hash_user_password("h"));
    Workstation offline;
    EXPECT_EQ(offline.error_of("login_user", {{"username", "novak"}, {"password", "h"}}),
              "Databáze MariaDB není připojena. Nejprve prosím dokončete instalaci lokální MariaDB nebo nastavte "
              "připojení k hlavnímu počítači v síti LAN.");

    // Only the address is set and no connection is opened, so the command has to connect by
    // itself.
    offline.state().database.change([&](DatabaseState& state) { state.url = server.url(database); });
    EXPECT_THAT(offline.call("get_user_login_options", {{"username", "novak"}}), Has({{"found", true}}));
    // The call above left the station connected. Dropping the connection makes the login prove
    // that it can connect on its own too.
    offline.disconnect();
    EXPECT_THAT(offline.call("login_user", {{"username", "novak"}, {"password", "h"}}), Has({{"username", "novak"}}));
}

TEST_F(LoginTest, LoginOptionsNeverFailOnTheDatabase) {
    const json not_found = json::parse(
        R"({"found":false,"username":"nikdo","fullName":"","role":"","defaultWorkplaceId":0,"workplaces":[]})");
    // The name comes back trimmed even when no account matches it.
    EXPECT_EQ(workstation.call("get_user_login_options", {{"username", " nikdo "}}), not_found);

    // Breaks the lookup itself. A query that fails is answered like an unknown name, here even for
    // an account that exists.
    db.execute("ALTER TABLE uzivatele RENAME COLUMN cele_jmeno TO jmeno_stare");
    EXPECT_THAT(workstation.call("get_user_login_options", {{"username", "talvoran"}}),
                Has({{"found", false}, {"username", "talvoran"}}));

    Workstation offline;
    // This station has neither a connection nor an address, and the options still answer instead
    // of failing, for a blank name as well as for a typed one.
    EXPECT_THAT(offline.call("get_user_login_options", {{"username", "  "}}),
                Has({{"found", false}, {"username", ""}}));
    EXPECT_THAT(offline.call("get_user_login_options", {{"username", "nikdo"}}), Has({{"found", false}}));
}

}  // namespace
}  // namespace talvoran::test
