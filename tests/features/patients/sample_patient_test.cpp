/*
 * Checks the made-up patient, first as a list built in memory and then as a row written to a
 * database. The in-memory tests look at the order of the JSON keys and at values that must agree
 * with one another, such as the birth number and the birth date. The seeding tests use a bare
 * pacienti table of their own and show that a row is added only if TALVORAN_SEED_DEMO is set to 1
 * and the table is empty.
 */
#include "features/patients/sample_patient.h"

#include "core/birth_number.h"
#include "core/dates.h"
#include "records/writer.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

TEST(SamplePatient, IsOneFictitiousWomanWithEveryFieldOfTheListRow) {
    // The keys come in the row's own order.
    const std::string text = to_json(patients::build_sample_patient());
    const json list = json::parse(text);
    ASSERT_EQ(list.size(), 1u);
    const json& row = list[0];

    std::size_t at = 0;
    for (const char* key : {"id",
                            "firstName",
                            "lastName",
                            "titleBefore",
                            "titleAfter",
                            "birthNumber",
                            "birthDate",
                            "sex",
                            "insuranceCode",
                            "street",
                            "city",
                            "zip",
                            "phone",
                            "email",
                            "allergies",
                            "bloodGroup",
                            "inWaitingRoom",
                            "lastVisit",
                            "workplaceId",
                            "activeCard",
                            "irregularCare",
                            "note",
                            "visitCount",
                            "procedureCount",
                            "zulpCount",
                            "prescriptionCount",
                            "vaccinationCount",
                            "sickLeaveCount",
                            "activeSickLeaveCount"}) {
        // Each search starts where the last key was found, so a key that stands earlier in the
        // text counts as missing. After one miss the position is npos and all later keys fail too;
        // the first failure is the one to read.
        at = text.find(fmt::format("\"{}\":", key), at);
        EXPECT_NE(at, std::string::npos) << key;
    }
    // As many as the keys above, so a field added to the row fails here until it is listed.
    EXPECT_EQ(row.size(), 29u);
    EXPECT_THAT(row, Has({{"id", 1},
                          {"titleBefore", ""},
                          {"titleAfter", ""},
                          {"sex", "Z"},
                          {"insuranceCode", "111"},
                          {"bloodGroup", "A+"},
                          {"inWaitingRoom", true},
                          {"workplaceId", 2},
                          {"activeCard", true},
                          {"irregularCare", false},
                          {"note", ""},
                          {"visitCount", 12},
                          {"procedureCount", 24},
                          {"zulpCount", 4},
                          {"prescriptionCount", 8},
                          {"vaccinationCount", 2},
                          {"sickLeaveCount", 3},
                          {"activeSickLeaveCount", 1}}));

    // The birth number tells the birth date and a woman's sex, as a real one would.
    const std::string birth_number = row["birthNumber"];
    // Formatting must change nothing, so the number is already in its written form: ten digits and
    // a slash, 11 characters.
    EXPECT_EQ(format_birth_number(birth_number), birth_number);
    EXPECT_EQ(birth_number.size(), 11u);
    // In Czech birth numbers a woman's month is raised by 50, so January is written 51. The date
    // and the sex both come out of the digits.
    const auto facts = parse_birth_number(birth_number);
    ASSERT_TRUE(facts.birth_date);
    EXPECT_EQ(facts.birth_date->czech(), row["birthDate"]);
    // The list row writes the sex as a plain Z, while the parsed birth number answers with a
    // háček; the two texts are not equal.
    EXPECT_EQ(facts.sex, "Ž");

    const auto last_visit = Date::parse_czech(row["lastVisit"].get<std::string>());
    ASSERT_TRUE(last_visit);
    // Strictly before today, so a last visit dated today would fail.
    EXPECT_LT(*last_visit, local_today());
    // Five characters leave no room for the space often written in a Czech postcode.
    EXPECT_EQ(row["zip"].get<std::string>().size(), 5u);
    EXPECT_EQ(row["phone"].get<std::string>().size(), 9u);
}

TEST(SamplePatient, EachCallBuildsAFreshList) {
    auto first = patients::build_sample_patient();
    // Changes and then empties the first list. If the calls shared one list, the second would come
    // back changed or without its row.
    first[0].note = "změněno";
    first.clear();
    const auto second = patients::build_sample_patient();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].note, "");

    // The store used without a database starts with the one sample row.
    patients::PatientsWithoutDatabase memory;
    EXPECT_EQ(memory.rows.get().size(), 1u);
}

class SamplePatientSeeding : public testing::Test {
protected:
    SamplePatientSeeding() {
        // Every column but the id may be NULL, so a test can add a patient with a surname alone. A
        // column that the seeding newly writes has to be added here as well.
        db.execute(
            "CREATE TABLE pacienti (id BIGINT AUTO_INCREMENT PRIMARY KEY, jmeno VARCHAR(100), prijmeni VARCHAR(100), "
            "rodne_cislo VARCHAR(20), pojistovna_kod VARCHAR(3), telefon VARCHAR(50), email VARCHAR(100), "
            "alergie TEXT, posledni_navsteva DATE, pracoviste_id BIGINT)");
    }

    Sandbox sandbox;
    // The order of these members matters: the database is created through server, and db connects
    // to it by name. The sandbox, declared first, is destroyed last.
    DatabaseServer& server = DatabaseServer::shared();
    const std::string database = server.create_empty_database();
    const Db db = server.connect(database);
};

TEST_F(SamplePatientSeeding, FillsAnEmptyRegisterOnlyWhenAsked) {
    patients::seed_sample_patient(db);
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM pacienti"), 0);

    sandbox.set_variable("TALVORAN_SEED_DEMO", "1");
    // Called twice: the second call finds the row of the first and must add no other.
    patients::seed_sample_patient(db);
    patients::seed_sample_patient(db);
    const auto sample = patients::build_sample_patient()[0];
    // CONCAT_WS leaves out NULL values, so a column that was not filled shortens the text and
    // fails the comparison. The stored workplace is 1, although the in-memory row has 2, which is
    // why it is written out here and not taken from the sample.
    EXPECT_EQ(db.one<std::string>("SELECT CONCAT_WS('|', jmeno, prijmeni, rodne_cislo, pojistovna_kod, telefon, "
                                  "email, alergie, DATE_FORMAT(posledni_navsteva, '%d.%m.%Y'), pracoviste_id) "
                                  "FROM pacienti"),
              fmt::format("{}|{}|{}|111|{}|{}|{}|{}|1", sample.first_name, sample.last_name, sample.birth_number,
                          sample.phone, sample.email, sample.allergies, sample.last_visit));
}

TEST_F(SamplePatientSeeding, LeavesAPracticeWithPatientsAlone) {
    // A single patient with nothing but a surname is enough to keep the sample out.
    db.execute("INSERT INTO pacienti (prijmeni) VALUES ('Novák')");
    sandbox.set_variable("TALVORAN_SEED_DEMO", "1");
    patients::seed_sample_patient(db);
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM pacienti"), 1);
}

}  // namespace
}  // namespace talvoran::test
