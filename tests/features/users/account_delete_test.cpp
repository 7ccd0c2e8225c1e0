/*
 * Covers three things around user accounts: deleting one through its command, remembering a user's
 * quick visit report, and deciding who may delete patients. The tests add accounts, act as one of
 * them and read the tables afterwards. Checksums taken before and after show that refused or
 * failed deletions changed nothing. Names of the acting user are matched without regard to case or
 * surrounding spaces.
 */
#include "db/error.h"
#include "features/users/acting_user.h"
#include "support/command_test.h"
#include "users_fixture.h"

namespace talvoran::test {
namespace {

using AccountDeleteTest = UsersTest;

TEST_F(AccountDeleteTest, AnAdministratorDeletesAnotherAccountWithItsLinks) {
    const std::int64_t nurse = add_user("sestra", hash_user_password("h"), "Sestra", "", {1, 2});
    const std::int64_t doctor = add_user("lekar", hash_user_password("h"), "Lékař", "", {2});

    // The acting user's name is sent in capitals with spaces around it and must still be found.
    EXPECT_EQ(call("delete_app_user", {{"actorUsername", " TALVORAN "}, {"userId", nurse}}), nullptr);
    EXPECT_EQ(count(fmt::format("uzivatele WHERE id = {}", nurse)), 0);
    EXPECT_EQ(count(fmt::format("uzivatele_pracoviste WHERE uzivatel_id = {}", nurse)), 0);
    // Only the deleted account's links go: the nurse had two, and the doctor's one stays.
    EXPECT_EQ(count(fmt::format("uzivatele_pracoviste WHERE uzivatel_id = {}", doctor)), 1);
    // The administrator and the doctor are left.
    EXPECT_EQ(call("get_app_users_access", {{"actorUsername", "talvoran"}}).size(), 2u);
    EXPECT_EQ(error_of("delete_app_user", {{"actorUsername", "talvoran"}, {"userId", 999}}), deleted_before);
}

TEST_F(AccountDeleteTest, RefusesAllButAnAdministratorDeletingAnotherAccount) {
    const std::int64_t nurse = add_user("sestra", hash_user_password("h"), "Sestra", "", {1});
    // Taken once the nurse exists, so the comparison at the end covers every refusal and the
    // failed deletion.
    const auto before = checksums();
    struct Case {
        json actor;
        std::int64_t user_id;
        std::string error;
    };
    // The first case pairs a user without the right with an id that does not exist: the refusal
    // over rights shows that they are checked before the account is looked up. A blank and an
    // unknown actor get the same answer.
    for (const auto& [actor, user_id, error] : std::initializer_list<Case>{
             {"sestra", 999, "Přístup odepřen: pouze uživatel s rolí Správce může mazat uživatele."},
             {"sestra", nurse, "Přístup odepřen: pouze uživatel s rolí Správce může mazat uživatele."},
             {"talvoran", administrator_id(), "Nelze smazat vlastní právě přihlášený účet."},
             {"  ", nurse, "Nepodařilo se ověřit oprávnění přihlášeného uživatele."},
             {"nikdo", nurse, "Nepodařilo se ověřit oprávnění přihlášeného uživatele."},
         }) {
        EXPECT_EQ(error_of("delete_app_user", {{"actorUsername", actor}, {"userId", user_id}}), error) << actor;
    }

    // A failed deletion keeps the links with the account.
    fail_on("DELETE ON uzivatele");
    EXPECT_THAT(error_of("delete_app_user", {{"actorUsername", "talvoran"}, {"userId", nurse}}),
                testing::AllOf(StartsWith("Chyba při mazání uživatele: "), EndsWith("forced failure")));
    // Writing works again from here, and the comparison sees what the failed attempt left in the
    // tables.
    stop_failing();
    EXPECT_EQ(checksums(), before);

    // A workstation without a database reports that, instead of judging the rights.
    Workstation offline;
    EXPECT_EQ(offline.error_of("delete_app_user", {{"actorUsername", "talvoran"}, {"userId", nurse}}),
              "MariaDB databáze není připojena.");
}

TEST_F(AccountDeleteTest, RemembersTheQuickVisitReportByIdOrLogin) {
    const std::int64_t nurse = add_user("sestra", hash_user_password("h"), "Sestra");
    const std::int64_t doctor = add_user("lekar", hash_user_password("h"));
    const auto report_of = [&](std::int64_t id) {
        return rows(fmt::format("SELECT rychla_sestava FROM uzivatele WHERE id = {}", id)).at(0);
    };

    // Id and login name different accounts here, and the id wins: the doctor's report changes and
    // the nurse's stays NULL. The text is stored without its outer spaces.
    EXPECT_EQ(call("save_user_quick_visit_report",
                   {{"userId", doctor}, {"username", "sestra"}, {"quickReport", " Zpráva pro pojišťovnu "}}),
              nullptr);
    EXPECT_EQ(report_of(doctor), "Zpráva pro pojišťovnu");
    EXPECT_EQ(report_of(nurse), "NULL");

    // An id of zero counts as none, just like a missing one, so the login decides.
    call("save_user_quick_visit_report", {{"userId", 0}, {"username", " SESTRA "}, {"quickReport", "Dekurz"}});
    call("save_user_quick_visit_report", {{"username", "lekar"}, {"quickReport", "Recept"}});
    EXPECT_EQ(report_of(nurse), "Dekurz");
    EXPECT_EQ(report_of(doctor), "Recept");

    // Nothing to write to, or nothing to write with: still no failure.
    EXPECT_EQ(call("save_user_quick_visit_report", {{"userId", nullptr}, {"username", nullptr}, {"quickReport", "X"}}),
              nullptr);
    EXPECT_EQ(call("save_user_quick_visit_report", {{"username", "  "}, {"quickReport", "X"}}), nullptr);
    // A write that fails is told, not answered as kept.
    fail_on("UPDATE ON uzivatele");
    EXPECT_THAT(error_of("save_user_quick_visit_report", {{"userId", nurse}, {"quickReport", "Zpráva"}}),
                StartsWith("Chyba při uložení rychlé sestavy uživatele: "));
    stop_failing();
    // The failed write left the earlier report in place.
    EXPECT_EQ(report_of(nurse), "Dekurz");
    // Without a database this command answers null, where deleting an account reports an error.
    EXPECT_EQ(Workstation().call("save_user_quick_visit_report", {{"userId", nurse}, {"quickReport", "X"}}), nullptr);
    // The report text is the one argument that must be there; leaving it out is an error, not a
    // request to clear it.
    EXPECT_THAT(error_of("save_user_quick_visit_report", {{"userId", nurse}}),
                StartsWith("invalid args `quickReport` for command `save_user_quick_visit_report`"));
    // An account deleted meanwhile is told so, named by its login as by its id.
    db.execute("DELETE FROM uzivatele WHERE id = ?", doctor);
    EXPECT_EQ(error_of("save_user_quick_visit_report", {{"username", "lekar"}, {"quickReport", "Recept"}}),
              deleted_elsewhere);
}

TEST_F(AccountDeleteTest, OnlyTheRightAccountMayDeletePatients) {
    // The nurse has a login and a full name, and the checks below find her by either.
    add_user("sestra", hash_user_password("h"), "Sestra", "Jana Malá");
    db.execute("UPDATE uzivatele SET prava = '-- Smazat pacienta z amb.:0' WHERE username = 'sestra'");
    // Her colleague named himself after her login, and has every right.
    add_user("lekar", hash_user_password("h"), "Lékař", " Sestra ");
    add_user("vedouci", hash_user_password("h"), "Sestra", "Vedoucí sestra");
    // The right is stored under another name here and granted with W, where the nurse's entry ends
    // in 0; with the same role, the entry decides.
    db.execute("UPDATE uzivatele SET prava = 'ambulance_smazat:W' WHERE username = 'vedouci'");

    // This matches the nurse's login and her colleague's full name. The login must win, or his
    // rights would be taken for hers.
    EXPECT_FALSE(users::may_delete_patients(db, " SESTRA "));
    EXPECT_FALSE(users::may_delete_patients(db, "jana malá"));
    EXPECT_TRUE(users::may_delete_patients(db, "lekar"));
    EXPECT_TRUE(users::may_delete_patients(db, "vedoucí sestra "));
    // The default administrator is found by full name as well.
    EXPECT_TRUE(users::may_delete_patients(db, "Správce systému (výchozí účet)"));
    // A name that matches no account gives no right.
    EXPECT_FALSE(users::may_delete_patients(db, "nikdo"));
}

}  // namespace
}  // namespace talvoran::test
