/*
 * Pins three rules that read free text: which role names count as administrator, when a rights
 * text allows deleting a patient, and which card type a stored specialty maps to. The cases are
 * tables, and a failing one prints its input.
 */
#include "features/users/rights.h"

#include <gmock/gmock.h>

namespace talvoran::users {
namespace {

TEST(Rights, AdministratorRolesAreFourWordsWhateverTheirCaseAndBlanks) {
    // Case folding covers accented letters, as "SPRÁVCE" shows, and outer blanks are dropped.
    for (const char* role : {"admin", " Správce ", "SPRÁVCE", "ADMIN", "spravce", "administrátor"})
        EXPECT_TRUE(is_admin_role(role)) << role;
    for (const char* role : {"Lékař", "Správce systému (výchozí účet)", "", "administrator", "Sestra"})
        EXPECT_FALSE(is_admin_role(role)) << role;
}

TEST(Rights, OnlyTheDeletionRightAtWriteLevelGrantsDeletingAPatient) {
    struct Case {
        const char* role;
        const char* prava;
        bool granted;
    };
    // A right listed without a level counts as granted, R or 0 does not, and a right missing from
    // a non-blank text is refused. An administrator role wins even over an explicit 0.
    for (const auto& [role, prava, granted] : std::initializer_list<Case>{
             {"Sestra", "-- Pacienti:W\n-- Smazat pacienta z amb.:0\n", false},
             {"Sestra", "-- Pacienti:W\r\n-- Smazat pacienta z amb.:R", false},
             {"Sestra", "-- Pacienti:R\r\n-- Smazat pacienta z amb.:W\r\n", true},
             {"Sestra", "ambulance_smazat:W", true},
             {"Sestra", "-- Smazat pacienta z amb.", true},
             {"Sestra", "-- Pacienti:W", false},
             {"Sestra", " \n", true},  // an empty rights text grants everything
             {"", "", true},
             {" správce ", "-- Smazat pacienta z amb.:0", true},
         }) {
        EXPECT_EQ(may_delete_patient(role, prava), granted) << role << " / " << prava;
    }
    EXPECT_FALSE(has_access_right(" \n"));
}

TEST(Rights, CardTypesAreReadFromTheBeginningOfAFreeText) {
    struct Case {
        const char* stored;
        const char* card_type;
    };
    // Empty text and a specialty with no match, such as "Chirurgie", both end as "Ortoped".
    for (const auto& [stored, card_type] : std::initializer_list<Case>{
             {"", "Ortoped"},
             {"   PRAKTICKÝ lékař", "Praktik"},
             {"Oční ambulance", "Oční"},
             {"INTERNA", "Internista"},
             {"domaci pece", "Domácí péče"},
             {"Stomatologie", "Stomatolog"},
             {"Gynekologie", "Gynekolog"},
             {"psychiatrie", "Psychiatr"},
             {"Diabetologie", "Diabetolog"},
             {"Chirurgie", "Ortoped"},
         }) {
        EXPECT_EQ(normalize_card_type(stored), card_type) << stored;
    }
}

}  // namespace
}  // namespace talvoran::users
