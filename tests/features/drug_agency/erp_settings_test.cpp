/*
 * Pins down whose agency settings are used and which service address goes with a mode. The account
 * tests fill an emptied uzivatele table, call load_erp_user_settings with an id, a name or
 * neither, and check which account comes back or which error. A named account keeps its own
 * settings unless it is off, an unknown name fails, and without a name the accounts are ranked.
 * The address test needs parameters only.
 */
#include "features/drug_agency/erp_settings.h"

#include "db/parameters.h"
#include "db/stored_secrets.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using namespace drug_agency;

class ErpSettingsTest : public CommandTest {
protected:
    ErpSettingsTest() {
        ensure_secret_key(db);
        // An account left in the table could win the ranking, and the cases that expect an empty
        // table would not hold.
        db.execute("DELETE FROM uzivatele");
    }

    // Without a full name, an account can be found by its username only.
    std::int64_t add_account(const std::string& username, const std::string& mode, const std::string& doctor_code,
                             const std::string& account_password, const std::string& full_name = "") const {
        return db.insert("uzivatele", {{"username", username},
                                       {"password_hash", "x"},
                                       {"cele_jmeno", full_name},
                                       {"erp_rezim", mode},
                                       {"erp_kod_lekare", doctor_code},
                                       {"erp_heslo_uctu", protect_secret(db, account_password, 255)},
                                       {"pracoviste_id", 1}});
    }
};

TEST_F(ErpSettingsTest, OnlyAnAccountThatIsOffBorrowsTheProductionDoctorsSettings) {
    const auto doctor = add_account("lekar", "Provoz", "D1", "tajne");
    add_account("sestra", "Vypnuto", "", "");
    add_account("testovaci", "Test", "T1", "");
    // This account is in production but has no password. Named directly, it is still returned as
    // it is and not replaced by the ready doctor.
    add_account("nepripraveny", "Provoz", "D2", "", "MUDr. Jan Dvořák");

    // The name is trimmed and compared without regard to case. The nurse's account is off, so the
    // id that comes back is the doctor's, and his password arrives in plain text.
    const auto nurse = load_erp_user_settings(db, std::nullopt, " SESTRA ");
    EXPECT_EQ(nurse.id, doctor);
    EXPECT_EQ(nurse.erp_account_pass, "tajne");

    EXPECT_EQ(load_erp_user_settings(db, std::nullopt, "testovaci").username, "testovaci");
    const auto by_full_name = load_erp_user_settings(db, std::nullopt, "mudr. jan dvořák");
    EXPECT_EQ(by_full_name.username, "nepripraveny");
    EXPECT_EQ(load_erp_user_settings(db, doctor, std::nullopt).erp_doctor_code, "D1");
}

TEST_F(ErpSettingsTest, NobodyNamedIsAnErrorRatherThanAColleague) {
    add_account("lekar", "Provoz", "D1", "tajne");
    // The two rounds are no id and an id that no account has. Neither saves an unknown name,
    // although a ready production doctor exists.
    for (const std::optional<std::int64_t> id : {std::optional<std::int64_t>(), std::optional<std::int64_t>(9999)}) {
        EXPECT_EQ(failure_of([&] { load_erp_user_settings(db, id, "nikdo"); }),
                  std::string("V tabulce uzivatele nebyl nalezen žádný účet lékaře: ") + std::string(row_not_found));
    }
}

TEST_F(ErpSettingsTest, AnIdThatNoAccountHasIsRankedAsNoIdIs) {
    // Added first, so that simply taking the first row would give the wrong account.
    add_account("vypnuty", "Vypnuto", "", "");
    const auto production = add_account("lekar", "Provoz", "D1", "tajne");
    EXPECT_EQ(load_erp_user_settings(db, 9999, std::nullopt).id, production);
    db.execute("DELETE FROM uzivatele");
    EXPECT_EQ(failure_of([&] { load_erp_user_settings(db, 9999, std::nullopt); }),
              std::string("V tabulce uzivatele nebyl nalezen žádný účet lékaře: ") + std::string(row_not_found));
}

TEST_F(ErpSettingsTest, WithoutANameTheRankingPicksAndAnEmptyTableFails) {
    // With the table empty even the ranking has no candidate, so id 0 with a blank name ends in
    // the error.
    EXPECT_EQ(failure_of([&] { load_erp_user_settings(db, 0, "  "); }),
              std::string("V tabulce uzivatele nebyl nalezen žádný účet lékaře: ") + std::string(row_not_found));
    add_account("vypnuty", "Vypnuto", "", "");
    // An empty mode ranks above an explicit "Vypnuto", yet the loaded settings show it as
    // "Vypnuto".
    const auto empty_mode = add_account("bez_rezimu", "", "", "");
    const auto settings = load_erp_user_settings(db, std::nullopt, std::nullopt);
    EXPECT_EQ(settings.id, empty_mode);
    EXPECT_EQ(settings.erp_mode, "Vypnuto");
    // The mode is ranked without regard to case: "provoz" counts as production.
    const auto production = add_account("lekar", "provoz", "D1", "tajne");
    EXPECT_EQ(load_erp_user_settings(db, std::nullopt, std::nullopt).id, production);
}

TEST_F(ErpSettingsTest, AddressesComeFromTheParametersAndProductionNeverFallsBackToTest) {
    set_parameter(db, "sukl_erecept_url_test", "https://127.0.0.1:8443", "TEXT", "");
    set_parameter(db, "sukl_lekar_url_provoz", "https://lekar.example:443", "TEXT", "");
    // The parameter has no final slash and the result has one. An empty mode, checked next, leads
    // to the test address as well.
    EXPECT_EQ(sukl_service_base_url(db, "Test", false), "https://127.0.0.1:8443/");
    EXPECT_EQ(sukl_service_base_url(db, "", false), "https://127.0.0.1:8443/");
    // No production address is set for this service, so the result is the marker for an unset
    // address even though a test address is at hand.
    EXPECT_EQ(sukl_service_base_url(db, " PROVOZ ", false), std::string(unset_service_address) + "/");
    // With true as the last argument the test address set above is not used: the two services have
    // separate parameters.
    EXPECT_EQ(sukl_service_base_url(db, "Test", true), std::string(unset_service_address) + "/");
    EXPECT_EQ(sukl_medication_record_url(db, " PROVOZ "), "https://lekar.example:443/cuer/Lekar2");
    EXPECT_EQ(erp_mode_of(" vYpNuTo "), ErpMode::off);
}

}  // namespace
}  // namespace talvoran::test
