/*
 * Checks the report that counts patients per workplace from the rows of ambulantni_vykony within a
 * period. Procedures are written straight into the table, then the report is asked for and its
 * rows are flattened to short strings for comparison. Both the insurer filter and the dates are
 * forgiving: blank or unreadable values widen the report instead of failing it. The last test
 * alters the table and then disconnects, so nothing that needs a working report may follow there.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class PatientCountsTest : public CommandTest {
protected:
    json counts(const json& insurer = nullptr, const std::string& from = "2024-03-01",
                const std::string& to = "2024-03-31") {
        return call("get_report_patient_counts", {{"dateFrom", from}, {"dateTo", to}, {"insuranceCode", insurer}});
    }
    // Going past the commands lets a test store a workplace with no record, such as 77, or an
    // insurer code with spaces.
    void procedure(std::int64_t patient, const std::string& day, std::int64_t workplace,
                   const std::string& insurer = "111") const {
        db.execute(
            "INSERT INTO ambulantni_vykony (pacient_id, datum, pracoviste_id, pojistovna_kod, kod_vykonu) "
            "VALUES (?, ?, ?, ?, '09513')",
            patient, day, workplace, insurer);
    }
    // Gives "id name count", so "77 Pracoviště 77 1" is workplace 77, named "Pracoviště 77", with
    // one patient.
    static std::vector<std::string> rows_of(const json& report) {
        std::vector<std::string> rows;
        for (const json& row : report["rows"]) {
            rows.push_back(std::to_string(row["workplaceId"].get<std::int64_t>()) + " " +
                           row["workplaceName"].get<std::string>() + " " +
                           std::to_string(row["patientCount"].get<std::int64_t>()));
        }
        return rows;
    }
};

TEST_F(PatientCountsTest, CountsEachPatientOnceAtTheLowestWorkplace) {
    // A blank name counts as missing: the report then builds one from the id, as it does for the
    // unknown workplace 77.
    db.execute("UPDATE pracoviste SET nazev = '  ' WHERE id = 1");
    db.execute("INSERT INTO pracoviste (id, icz, icp, odbornost_kod, nazev) VALUES (2, '1', '1', '001', ' Druhé ')");
    // Seen at workplaces 3 and 2, this patient counts only at 2, so no row for 3 appears and the
    // total is 3. The visit at 2 is on the last day, which shows that the end of the period is
    // included.
    const auto twice = add_patient("Dvakrát", "1");
    procedure(twice, "2024-03-01", 3);
    procedure(twice, "2024-03-31", 2);
    procedure(add_patient("Bez názvu", "2"), "2024-03-10", 1);
    procedure(add_patient("Neznámé", "3"), "2024-03-10", 77);
    procedure(add_patient("Po období", "4"), "2024-04-01", 1);

    const json report = counts();
    EXPECT_THAT(rows_of(report), ElementsAre("1 Pracoviště 1 1", "2 Druhé 1", "77 Pracoviště 77 1"));
    EXPECT_THAT(report, Has({{"dateFrom", "2024-03-01"},
                             {"dateTo", "2024-03-31"},
                             {"insuranceCode", ""},
                             {"insuranceName", ""},
                             {"totalPatients", 3}}));
}

TEST_F(PatientCountsTest, FiltersByTheTrimmedInsurerCode) {
    // The padded code in the table must match as well, so trimming applies to the stored value and
    // not just to the argument.
    procedure(add_patient("A", "1"), "2024-03-05", 1, " 111 ");
    procedure(add_patient("B", "2"), "2024-03-05", 1, "201");
    db.execute("UPDATE pojistovny SET nazev = ' Pojišťovna 111 ' WHERE kod = '111'");

    EXPECT_THAT(counts(" 111 "),
                Has({{"insuranceCode", "111"}, {"insuranceName", "Pojišťovna 111"}, {"totalPatients", 1}}));
    for (const json& all : {json(nullptr), json(""), json("   ")}) {
        EXPECT_THAT(counts(all), Has({{"insuranceCode", ""}, {"totalPatients", 2}})) << all;
    }
    // An insurer code that nobody has gives an empty report, not an error.
    EXPECT_THAT(counts("999"), Has({{"insuranceName", ""}, {"totalPatients", 0}, {"rows", json::array()}}));
    EXPECT_THAT(error_of("get_report_patient_counts",
                         {{"dateFrom", "2024-03-01"}, {"dateTo", "2024-03-31"}, {"insuranceCode", 111}}),
                HasSubstr("insuranceCode"));
}

TEST_F(PatientCountsTest, OpensThePeriodAtAnUnreadableDay) {
    // A day in 2001 lies outside March 2024 but inside the open period, so the total tells which
    // dates were really used.
    procedure(add_patient("Starý", "1"), "2001-05-05", 1);
    EXPECT_THAT(counts(nullptr, "1.3.2024", "31.3.2024"), Has({{"dateFrom", "2024-03-01"}, {"totalPatients", 0}}));
    EXPECT_THAT(counts(nullptr, "nikdy", "vůbec"),
                Has({{"dateFrom", "2000-01-01"}, {"dateTo", "2099-12-31"}, {"totalPatients", 1}}));
}

TEST_F(PatientCountsTest, ReportsAFailedStatementAndAMissingDatabase) {
    // The report reads this column, so its statement now fails. The empty dates are not the cause,
    // since they merely open the period.
    db.execute("ALTER TABLE ambulantni_vykony DROP COLUMN pojistovna_kod");
    EXPECT_THAT(error_of("get_report_patient_counts", {{"dateFrom", ""}, {"dateTo", ""}}),
                StartsWith("Chyba při výpočtu sestavy Kolik pacientů: "));
    workstation.disconnect();
    EXPECT_EQ(error_of("get_report_patient_counts", {{"dateFrom", ""}, {"dateTo", ""}}), "MariaDB není připojena.");
}

}  // namespace
}  // namespace talvoran::test
