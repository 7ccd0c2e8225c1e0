/*
 * Runs get_app_users_access against a database seeded through add_user and checks which rows an
 * actor gets, how stored values are shown and which text a failure carries. Where a state is
 * awkward to reach through commands, the tests bend the stored rows or the schema with SQL first
 * and then call the command. The administrator exists before a test adds anything, so it counts as
 * the first row of a full list.
 */
#include "support/command_test.h"
#include "users_fixture.h"

namespace talvoran::test {
namespace {

using AccountListTest = UsersTest;

TEST_F(AccountListTest, AnAdministratorSeesEveryAccountAndOthersOnlyTheirOwn) {
    const std::int64_t nurse = add_user("sestra", hash_user_password("h"), "Sestra", "Jana Malá", {3, 2});
    const std::int64_t doctor = add_user("lekar", hash_user_password("h"));
    // The padded upper-case name still finds the administrator, because blanks around it and its
    // case are ignored. The three rows are the administrator and the two accounts added above, in
    // the order of creation.
    const json all = call("get_app_users_access", {{"actorUsername", " TALVORAN "}});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]["id"], administrator_id());
    EXPECT_EQ(all[1]["id"], nurse);
    EXPECT_EQ(all[2]["id"], doctor);

    const json own = call("get_app_users_access", {{"actorUsername", "Sestra"}});
    ASSERT_EQ(own.size(), 1u);
    // The workplaces were given as 3, 2 and come back as 2, 3, so the order of the reply is its
    // own.
    EXPECT_THAT(own[0], Has({{"id", nurse}, {"fullName", "Jana Malá"}, {"allowedWorkplaceIds", {2, 3}}}));

    // An actor that is unknown, blank, null or left out gets an empty list, not an error.
    for (const json& actor : {json("nikdo"), json(""), json(nullptr)})
        EXPECT_EQ(call("get_app_users_access", {{"actorUsername", actor}}), json::array()) << actor;
    EXPECT_EQ(call("get_app_users_access"), json::array());
}

TEST_F(AccountListTest, ShowsDefaultsForWhatIsNotStoredAndNeverASecret) {
    // A password of one blank compares equal to the empty text, so it counts as not set.
    const std::int64_t id = add_user("prazdny", hash_user_password("h"), "");
    // The certificate lengths stand on both sides of a limit: 100 characters are reported as not
    // present, 101 as present.
    db.execute(
        "UPDATE uzivatele SET pracoviste_id = NULL, vychozi_typ_karty = 'Oční ambulance', erp_rezim = '', "
        "erp_heslo_uctu = ' ', erp_nazev_ca = 'podpis.pfx', erp_cert_ca_data = REPEAT('A', 100), "
        "erp_heslo_ca = '', erp_cert_ssl_data = REPEAT('B', 101), erp_heslo_ssl = 'tajne' WHERE id = ?",
        id);
    // The raw reply is searched, so a secret would be found under whatever key it appeared.
    const std::string text = workstation.run("get_app_users_access", {{"actorUsername", "talvoran"}}).text;
    EXPECT_THAT(text, Not(HasSubstr("AAAA")));
    EXPECT_THAT(text, Not(HasSubstr("tajne")));

    const json row = json::parse(text)[1];
    EXPECT_EQ(row, json::parse(fmt::format(
                       R"json({{"id":{},"username":"prazdny","fullName":"prazdny","role":"Lékař","phone":"","email":"",
                       "defaultWorkplaceId":1,"defaultCardType":"Oční","horniZalozka":"","dolniZalozka":"",
                       "rychlaSestava":"","prava":"","allowedWorkplaceIds":[1],"erpMode":"Vypnuto",
                       "erpWorkplaceCode":"","erpDoctorCode":"","suklRegionCode":"","erpAccountPasswordSet":false,
                       "erpCaCertName":"podpis.pfx","erpCaCertPresent":false,"erpCaPasswordSet":false,
                       "erpSslCertName":"","erpSslCertPresent":true,"erpSslPasswordSet":true,"epnMode":"Vypnuto",
                       "epnIcpe":"","epnSszCode":""}})json",
                       id)));
}

TEST_F(AccountListTest, AnAccountWithoutWorkplacesFallsBackToTheFirstOne) {
    const std::int64_t id = add_user("ztraceny", hash_user_password("h"));
    // With the key checks on, the account could not point at workplace 9, which does not exist.
    // The reply still shows 9 as the default, while the allowed list falls back to workplace 1.
    db.execute("SET FOREIGN_KEY_CHECKS = 0");
    db.execute("UPDATE uzivatele SET pracoviste_id = 9 WHERE id = ?", id);
    EXPECT_THAT(call("get_app_users_access", {{"actorUsername", "ztraceny"}}),
                Has({{{"defaultWorkplaceId", 9}, {"allowedWorkplaceIds", {1}}}}));
    db.execute("DELETE FROM pracoviste");
    EXPECT_THAT(call("get_app_users_access", {{"actorUsername", "ztraceny"}}),
                Has({{{"allowedWorkplaceIds", json::array()}}}));
}

TEST_F(AccountListTest, ReportsAFailedListWithItsOwnText) {
    add_user("sestra", hash_user_password("h"), "Sestra");
    // The actor's role is still read, since the two failures below carry different texts for the
    // whole list and for the own profile.
    db.execute("ALTER TABLE uzivatele RENAME COLUMN epn_icpe TO epn_icpe_stare");
    EXPECT_THAT(error_of("get_app_users_access", {{"actorUsername", "talvoran"}}),
                StartsWith("Chyba načtení uživatelů: "));
    EXPECT_THAT(error_of("get_app_users_access", {{"actorUsername", "sestra"}}),
                StartsWith("Chyba načtení profilu uživatele: "));
    Workstation offline;
    EXPECT_EQ(offline.error_of("get_app_users_access", {{"actorUsername", "talvoran"}}),
              "MariaDB databáze není připojena.");
}

}  // namespace
}  // namespace talvoran::test
