/*
 * Checks how the next decision number is worked out, first as a plain function over a list of
 * stored numbers, then through the `generate_sick_leave_decision_number` command with a database.
 * A number is the doctor's ICPE, the day as yymmdd and a counter. The function sees only the
 * prefix, the type and the list, while the command also has to find the ICPE, the SSZ code and the
 * doctor's name in the user accounts, and fall back when an account lacks them.
 */
#include "db/parameters.h"
#include "features/sick_leave/decision_numbers.h"
#include "sick_leave_fixture.h"

namespace talvoran::test {
namespace {

using sick_leave::next_decision_number;

TEST(DecisionNumberSeries, CountsOnlyTheNumbersOfItsPrefix) {
    // Eight digits of ICPE followed by 250115, the 15th of January 2025.
    const std::string p = "12345678250115";
    struct Case {
        std::optional<char> type;
        std::vector<std::string> stored;
        std::string next;
    };
    // The result is the highest counter plus one, not the first gap. For type N, 0012 is read as
    // 001 and gives 002N. The letters share one counter, so 005D and 003N lead to 006M, yet 005D
    // is no four-digit number and leaves the standard series at 0001. In the last case spaces are
    // trimmed, "+042" reads as 42 and the foreign prefix with 0077 is passed over, hence 0043.
    for (const auto& [type, stored, next] : std::vector<Case>{
             {std::nullopt, {}, p + "0001"},
             {'N', {}, p + "001N"},
             {std::nullopt, {p + "0009", p + "0010"}, p + "0011"},
             // The typed series reads three digits, so standard numbers count with them.
             {'N', {p + "0012"}, p + "002N"},
             {std::nullopt, {p + "005D"}, p + "0001"},
             {'M', {p + "005D", p + "003N"}, p + "006M"},
             {std::nullopt,
              {" " + p + "0041 ", p + "+042", p + "12", "99999999250115" + std::string("0077")},
              p + "0043"},
         }) {
        EXPECT_EQ(next_decision_number(p, type, stored), next) << testing::PrintToString(stored);
    }
    // A short ICPE still counts its own series.
    EXPECT_EQ(next_decision_number("1234250115", std::nullopt, {"12342501150007"}), "12342501150008");
    // After 9999 or 999 the counter would need another digit, and the number would lose its fixed
    // length, so the function throws.
    EXPECT_THROW(next_decision_number(p, std::nullopt, {p + "9999"}), Failure);
    EXPECT_THROW(next_decision_number(p, 'D', {p + "999D"}), Failure);
}

TEST(DecisionNumberSeries, ReadsTheTypeLetterAloneInAnyCase) {
    EXPECT_EQ(sick_leave::decision_type_letter(" n "), 'N');
    EXPECT_EQ(sick_leave::decision_type_letter("D"), 'D');
    EXPECT_EQ(sick_leave::decision_type_letter("standard"), std::nullopt);
    EXPECT_EQ(sick_leave::decision_type_letter("NN"), std::nullopt);
}

using DecisionNumberTest = SickLeaveTest;

TEST_F(DecisionNumberTest, ProposesTheNextNumberOfTheDoctorsSeriesForTheDay) {
    add_certificate(patient, "123456782501150004");
    add_certificate(patient, "123456782501160009");
    // The whole reply is compared. The 0009 belongs to the 16th, so the 15th goes on from its own
    // 0004.
    EXPECT_EQ(call("generate_sick_leave_decision_number", {{"issueDate", "15.1.2025"}}),
              json({{"decisionNumber", "123456782501150005"},
                    {"icpe", "12345678"},
                    {"sszCode", "702"},
                    {"insuranceAdmin", "101"},
                    {"doctorName", "MUDr. Jana Malá"},
                    {"standInIcpe", false}}));
    // The stored 0004 counts here as 000, its first three digits, so the typed series starts at
    // 001N.
    EXPECT_THAT(call("generate_sick_leave_decision_number", {{"issueDate", "2025-01-15"}, {"pnType", "n"}}),
                Has({{"decisionNumber", "12345678250115001N"}, {"insuranceAdmin", ""}}));
    // An unreadable date means today; the pieces cut from yyyy-mm-dd form yymmdd.
    const std::string today = today_iso();
    EXPECT_THAT(
        call("generate_sick_leave_decision_number", {{"issueDate", "nevím"}}),
        Has({{"decisionNumber", "12345678" + today.substr(2, 2) + today.substr(5, 2) + today.substr(8, 2) + "0001"}}));
    EXPECT_EQ(error_of("generate_sick_leave_decision_number", {{"workplaceId", "1"}}),
              "invalid args `workplaceId` for command `generate_sick_leave_decision_number`: invalid type: string "
              "\"1\", expected i64");

    // Renaming the column makes the query for stored numbers fail, which must be reported and not
    // taken for an empty series.
    db.execute("ALTER TABLE neschopenky CHANGE cislo_pn cislo_pn_x VARCHAR(30) NULL");
    EXPECT_THAT(error_of("generate_sick_leave_decision_number", {{"issueDate", "15.1.2025"}}),
                StartsWith("Chyba při načtení čísel neschopenek: "));
}

TEST_F(DecisionNumberTest, SettingsFillTheActingUsersGapsFromTheBestEquippedAccount) {
    const std::string certificate(400, 'M');
    db.execute("UPDATE uzivatele SET epn_icpe = NULL, epn_kod_ssz = NULL WHERE id = 1");
    // She has no ICPE, and her `epn_rezim` is "Vypnuto". The mode reported further down, Provoz,
    // is her `erp_rezim`, trimmed and capitalised.
    db.insert("uzivatele", {{"username", "sestra"},
                            {"password_hash", ""},
                            {"cele_jmeno", "Eva Nová"},
                            {"epn_rezim", "Vypnuto"},
                            {"erp_rezim", " provoz "},
                            {"erp_cert_ssl_data", certificate},
                            {"pracoviste_id", 1}});
    // His ICPE is stored with spaces around it and must appear without them in the number.
    db.insert("uzivatele", {{"username", "lekar"},
                            {"password_hash", ""},
                            {"cele_jmeno", "MUDr. Petr Dlouhý"},
                            {"epn_icpe", " 87654321 "},
                            {"epn_rezim", "Test"},
                            {"erp_cert_ssl_data", std::string(399, 'M')}});
    set_parameter(db, "cssz_url_provoz", "https://b2b.example.test:8443", "text", "");

    // The nurse writes for the doctor: her mode and certificate stay, his ICPE fills the gap.
    EXPECT_THAT(
        call("generate_sick_leave_decision_number", {{"actorUsername", " eva nová "}, {"issueDate", "1.1.2025"}}),
        Has({{"decisionNumber", "876543212501010001"}, {"sszCode", "118"}, {"doctorName", "Eva Nová"}}));
    // The acting user may be named by login, as here, or by full name in any case and with stray
    // spaces, as above. The endpoint is the address kept for Provoz with the service path added.
    EXPECT_THAT(
        call("execute_cssz_epn_service",
             {{"input", {{"patientId", 0}, {"serviceAction", "VratIcpe"}, {"actorUsername", "sestra"}}}})["message"]
            .get<std::string>(),
        HasSubstr("• Režim komunikace: Provoz\n• Endpoint ČSSZ B2B: https://b2b.example.test:8443/B2B/\n"
                  "• IČPE ošetřujícího lékaře: 87654321"));
    // Without an acting user the account with an ICPE comes first.
    EXPECT_THAT(
        call("generate_sick_leave_decision_number", {{"issueDate", "1.1.2025"}}),
        Has({{"decisionNumber", "876543212501010001"}, {"doctorName", "MUDr. Petr Dlouhý"}, {"standInIcpe", false}}));
    // No ICPE anywhere: zeros, which the reply says are a stand-in; a practice-wide ICPE set by hand is taken as real.
    db.execute("UPDATE uzivatele SET epn_icpe = NULL");
    EXPECT_THAT(call("generate_sick_leave_decision_number", {{"issueDate", "1.1.2025"}}),
                Has({{"icpe", "00000000"}, {"standInIcpe", true}}));
    // Set only now, because it would have filled the gap in the step before.
    set_parameter(db, "epn_vychozi_icpe", " 11112222 ", "text", "");
    EXPECT_THAT(call("generate_sick_leave_decision_number", {{"issueDate", "1.1.2025"}}),
                Has({{"icpe", "11112222"}, {"standInIcpe", false}}));
}

}  // namespace
}  // namespace talvoran::test
