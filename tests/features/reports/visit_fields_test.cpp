/*
 * Checks the visit list of get_registry_visit_fields_report: its order, the patient data joined to
 * a visit, and the filters by date and by text. Visits are inserted with known ids, and most
 * checks compare the ids of the returned rows, so that selection and order are tested together.
 * The answer also echoes the filters as the command understood them, which shows how input was
 * cleaned.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class VisitFieldsTest : public CommandTest {
protected:
    json report(const json& arguments = json::object()) { return call("get_registry_visit_fields_report", arguments); }
    // An empty optional is stored as NULL, which gives visits without a patient or without a day.
    std::int64_t visit(std::optional<std::int64_t> patient, std::optional<std::string> day, const std::string& first,
                       const std::string& second) const {
        return db.insert("navstevy", {{"pacient_id", patient}, {"datum", day}, {"pole_1", first}, {"pole_2", second}});
    }
    static std::vector<std::int64_t> ids_of(const json& answer) {
        std::vector<std::int64_t> ids;
        for (const json& row : answer["rows"]) ids.push_back(row["visitId"]);
        return ids;
    }
};

TEST_F(VisitFieldsTest, ListsVisitsInDateOrderWithTheirPatients) {
    const auto patient = add_patient("Dvořák", "780121/1234");
    db.execute("UPDATE pacienti SET jmeno = '' WHERE id = ?", patient);
    const auto late = visit(patient, "2024-03-05", " KÓD 1 ", " J06.9 ");
    const auto early = visit(patient, "2024-03-01", "", "");
    const auto same_day = visit(std::nullopt, "2024-03-05", "x", "");
    const auto undated = visit(patient, std::nullopt, "", "");

    const json all = report();
    // The undated visit comes first, as MariaDB sorts NULL lowest. Late was inserted before early,
    // so the order follows the day; the two visits of 5 March keep their order of insertion.
    EXPECT_THAT(ids_of(all), ElementsAre(undated, early, late, same_day));
    // The first name was blanked above, so the patient name must be the surname alone, with no
    // stray space.
    EXPECT_THAT(all["rows"][2], Has({{"patientId", patient},
                                     {"dateIso", "2024-03-05"},
                                     {"dateCz", "5.3.2024"},
                                     {"patientName", "Dvořák"},
                                     {"birthNumber", "780121/1234"},
                                     {"pole1", "KÓD 1"},
                                     {"pole2", "J06.9"}}));
    EXPECT_THAT(all["rows"][3], Has({{"patientId", 0}, {"patientName", ""}, {"birthNumber", ""}}));
    EXPECT_THAT(all, Has({{"dateFrom", ""}, {"dateTo", ""}, {"codeFilter", ""}, {"diagnosisFilter", ""}}));

    // An unreadable day is not refused here: it counts as no limit and is echoed as empty. The
    // undated visit drops out as soon as one limit is set.
    const json period = report({{"dateFrom", "5.3.2024"}, {"dateTo", "nesmysl"}});
    EXPECT_THAT(ids_of(period), ElementsAre(late, same_day));
    EXPECT_THAT(period, Has({{"dateFrom", "2024-03-05"}, {"dateTo", ""}}));
    EXPECT_THAT(ids_of(report({{"dateTo", "2024-03-01"}})), ElementsAre(early));
}

TEST_F(VisitFieldsTest, FiltersFieldsByContainedTextInAnyCase) {
    const auto patient = add_patient();
    const auto kod = visit(patient, "2024-03-01", "abc KÓD def", "Dg J06.9");
    const auto wildcard = visit(patient, "2024-03-02", "a_c", "50% sleva");
    visit(patient, "2024-03-03", "jiný", "I10");

    const json by_code = report({{"codeFilter", "  kód "}});
    EXPECT_THAT(ids_of(by_code), ElementsAre(kod));
    EXPECT_EQ(by_code["codeFilter"], "kód");
    // The underscore works as the LIKE wildcard for one character, so A_C finds both "abc" and
    // "a_c".
    EXPECT_THAT(ids_of(report({{"codeFilter", "A_C"}})), ElementsAre(kod, wildcard));
    EXPECT_THAT(ids_of(report({{"diagnosisFilter", "j06"}, {"codeFilter", nullptr}})), ElementsAre(kod));
    // For the same reason "%" matches the three visits, not only the one with "50%".
    EXPECT_THAT(ids_of(report({{"diagnosisFilter", "%"}})), ElementsAre(kod, wildcard, testing::_));
    // A filter of blanks is trimmed to nothing and then does not filter, just like a null one.
    EXPECT_EQ(report({{"diagnosisFilter", "   "}})["rows"].size(), 3u);
    EXPECT_THAT(error_of("get_registry_visit_fields_report", {{"codeFilter", 5}}), HasSubstr("codeFilter"));
}

TEST_F(VisitFieldsTest, ReportsAFailedStatementAndAMissingDatabase) {
    db.execute("ALTER TABLE navstevy DROP COLUMN pole_2");
    EXPECT_THAT(error_of("get_registry_visit_fields_report"),
                StartsWith("Chyba při načítání sestavy Seznam pacientů: "));
    workstation.disconnect();
    // Being offline is an error for this report, whereas the period statistics answer with zeros.
    EXPECT_EQ(error_of("get_registry_visit_fields_report"), "MariaDB není připojena.");
}

}  // namespace
}  // namespace talvoran::test
