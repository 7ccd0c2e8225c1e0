/*
 * Registers patients through the create_patient command and compares the reply with the columns
 * stored in pacienti. The arguments start from one valid record, and each case changes only the
 * fields it is about. The tests cover cleaning and filling in of values, refusals of duplicates
 * and unreadable input, a forced insert failure, and two workstations racing for one birth number.
 * The last test runs on a workstation without a database.
 */
#include <thread>

#include "features/patients/new_patient.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

// The padding in the values makes trimming visible in the reply. The record has no birthDate, sex
// or insurerType, so the command must fill these in unless a case adds them. update() overwrites
// whole fields, also with null or an empty string, but cannot remove one; a test for a missing
// field has to erase it afterwards.
json new_patient(const json& changes = json::object()) {
    json input = {{"firstName", " Jana "},    {"lastName", " Dvořáková "}, {"birthNumber", "8556121234"},
                  {"insuranceCode", " 211 "}, {"phone", " 777 123 456 "},  {"email", " jana@example.com "},
                  {"allergies", " pyl "}};
    input.update(changes);
    return {{"input", input}};
}

using NewPatientTest = CommandTest;

TEST_F(NewPatientTest, StoresTheCleanedPatientAndAnswersItsListRow) {
    // In 8556121234, 85 is the year, 56 is month 6 plus the 50 added for women, and 12 is the day.
    // That gives 12.06.1985 and Ž, and the number is stored with a slash after its sixth digit.
    const json row = call("create_patient", new_patient());
    const std::string today = local_today().iso();
    EXPECT_THAT(row, Has({{"firstName", "Jana"},
                          {"lastName", "Dvořáková"},
                          {"birthNumber", "855612/1234"},
                          {"birthDate", "12.06.1985"},
                          {"sex", "Ž"},
                          {"insuranceCode", "211"},
                          {"phone", "777 123 456"},
                          {"email", "jana@example.com"},
                          {"allergies", "pyl"},
                          {"lastVisit", today},
                          {"workplaceId", 1},
                          {"activeCard", true},
                          {"visitCount", 0}}));
    // Has lets fields that it does not name pass, so the size is what catches a field added to the
    // row or dropped from it.
    EXPECT_EQ(row.size(), 29u);
    // The table keeps the birth date as 1985-06-12 although the reply writes it day first. The
    // input names neither an insurance kind nor a notification, yet 1 and SMS are stored.
    EXPECT_THAT(rows(fmt::format("SELECT jmeno, prijmeni, rodne_cislo, datum_narozeni, pohlavi, pojistovna_kod, "
                                 "typ_pojisteni, telefon, email, notifikace_erecept, alergie, posledni_navsteva, "
                                 "pracoviste_id FROM pacienti WHERE id = {}",
                                 row["id"].get<std::int64_t>())),
                ElementsAre(fmt::format("Jana|Dvořáková|855612/1234|1985-06-12|Ž|211|1|777 123 456|"
                                        "jana@example.com|SMS|pyl|{}|1",
                                        today)));
    // The row is the one that the list shows, but for the last visit, which the list writes day first.
    json listed = call("get_patients").at(0);
    listed.erase("lastVisit");
    EXPECT_THAT(row, Has(listed));
}

TEST_F(NewPatientTest, TakesWhatIsNotTypedFromTheBirthNumber) {
    struct Case {
        json changes;
        std::string birth_date;
        std::string stored_date;
        // A typed sex wins over the birth number: "muž" gives M although the number is a woman's.
        // An unknown "x" is kept as typed, and a blank falls back to the number.
        std::string sex;
        std::string kind;
        // SMS when a phone is left after trimming, else EMAIL when there is an address, else NULL.
        // A phone of one space counts as none.
        std::string notification;
    };
    // A typed date is used when it can be read, in either notation; "nevím" or null falls back to
    // the birth number. 8599991234 has month 99 and day 99, so it gives no date, but 99 is above
    // 50 and still reads as a woman.
    for (const auto& [changes, birth_date, stored_date, sex, kind, notification] : std::initializer_list<Case>{
             {{{"birthDate", "1.2.1990"}, {"sex", "m"}}, "01.02.1990", "1990-02-01", "M", "1", "SMS"},
             {{{"birthDate", "1990-02-01"}, {"sex", " žena "}}, "01.02.1990", "1990-02-01", "Ž", "1", "SMS"},
             {{{"birthDate", "nevím"}, {"sex", "F"}, {"phone", ""}}, "12.06.1985", "1985-06-12", "Ž", "1", "EMAIL"},
             {{{"birthDate", nullptr}, {"sex", "muž"}, {"phone", " "}, {"email", ""}},
              "12.06.1985",
              "1985-06-12",
              "M",
              "1",
              "NULL"},
             {{{"sex", "x"}, {"insurerType", "Samoplátce"}}, "12.06.1985", "1985-06-12", "x", "9", "SMS"},
             {{{"sex", "  "}, {"insurerType", "EHIC"}}, "12.06.1985", "1985-06-12", "Ž", "4", "SMS"},
             // A number without a valid date still tells the sex.
             {{{"birthNumber", "8599991234"}}, "", "NULL", "Ž", "1", "SMS"},
             {{{"birthNumber", ""}, {"sex", nullptr}}, "", "NULL", "NULL", "1", "SMS"},
         }) {
        // Without this the second case would be refused as a duplicate, since the cases share a
        // birth number. It also lets the SELECT below do without a WHERE.
        db.execute("DELETE FROM pacienti");
        const json row = call("create_patient", new_patient(changes));
        EXPECT_EQ(row["birthDate"], birth_date) << changes;
        // "NULL" is how rows() prints a missing column; the reply has an empty string there.
        EXPECT_EQ(row["sex"], sex == "NULL" ? "" : sex) << changes;
        EXPECT_EQ(rows("SELECT datum_narozeni, pohlavi, typ_pojisteni, notifikace_erecept FROM pacienti"),
                  std::vector<std::string>{fmt::format("{}|{}|{}|{}", stored_date, sex, kind, notification)})
            << changes;
    }
}

TEST_F(NewPatientTest, RefusesABirthNumberThatAnotherPatientHas) {
    // The stored number has spaces around its slash, so it matches only if both sides are compared
    // without spaces and slash. The message quotes the new number in its tidy form and the
    // holder's as it is stored.
    add_patient("Novák", "855612 / 1234");
    const std::string duplicate =
        "Pacient s rodným číslem 855612/1234 již v kartotéce existuje: Novák Jan (RČ 855612 / 1234). "
        "Nelze založit duplicitní kartu.";
    EXPECT_EQ(error_of("create_patient", new_patient()), duplicate);
    EXPECT_EQ(error_of("create_patient", new_patient({{"birthNumber", "855612/1234"}})), duplicate);

    // A foreign number is matched as typed, letters and all.
    call("create_patient", new_patient({{"birthNumber", "AB12345"}}));
    EXPECT_THAT(error_of("create_patient", new_patient({{"birthNumber", " AB12345 "}})),
                StartsWith("Pacient s rodným číslem AB12345 již v kartotéce existuje: Dvořáková Jana (RČ AB12345)"));

    // Placeholders are shared by many.
    for (const char* placeholder : {"855612/0000", "855612/0000", "855610000", "", ""}) {
        call("create_patient", new_patient({{"birthNumber", placeholder}}));
    }
    // Novák, the first AB12345 and the five placeholder patients make 7; the three refused calls
    // added nobody.
    EXPECT_EQ(count("pacienti"), 7);
}

TEST_F(NewPatientTest, RefusesANamelessPatientAndUnreadableInput) {
    const auto before = checksums();
    EXPECT_EQ(error_of("create_patient", new_patient({{"firstName", "   "}})),
              "Jméno a příjmení pacienta jsou povinné údaje.");
    EXPECT_EQ(error_of("create_patient", new_patient({{"lastName", ""}})),
              "Jméno a příjmení pacienta jsou povinné údaje.");
    EXPECT_EQ(error_of("create_patient", new_patient({{"phone", nullptr}})),
              "invalid args `input` for command `create_patient`: invalid type: null, expected a string");
    json missing = new_patient();
    missing["input"].erase("email");
    missing["input"].erase("firstName");
    // Two fields are missing and the error names firstName, which comes before email in the
    // record, though email was erased first.
    EXPECT_EQ(error_of("create_patient", missing),
              "invalid args `input` for command `create_patient`: missing field `firstName`");
    EXPECT_EQ(error_of("create_patient", {{"input", {"Jan", "Novák", "", nullptr, nullptr}}}),
              "invalid args `input` for command `create_patient`: invalid length 6, expected struct "
              "CreatePatientInput with 10 elements");
    // This must come before the array form below, which does store a patient.
    EXPECT_EQ(checksums(), before);

    fail_on("INSERT ON pacienti");
    EXPECT_THAT(error_of("create_patient", new_patient()),
                testing::AllOf(StartsWith("Nepodařilo se uložit pacienta do MariaDB: "), EndsWith("forced failure")));
    // The array form takes the same record.
    stop_failing();
    EXPECT_THAT(call("create_patient", {{"input", {"Petr", "Malý", "", nullptr, "M", nullptr, "111", "", "", ""}}}),
                Has({{"lastName", "Malý"}, {"sex", "M"}}));
}

TEST_F(NewPatientTest, TwoWorkstationsRegisteringOneBirthNumberAdmitOne) {
    auto other = another_workstation();
    for (int round = 0; round < 5; ++round) {
        // The rounds use 8556101234 to 8556141234, so no round meets a patient left by an earlier
        // one.
        const json input = new_patient({{"birthNumber", fmt::format("85561{}1234", round)}});
        Reply first, second;
        std::thread racing([&] { second = other->run("create_patient", input); });
        first = workstation.run("create_patient", input);
        // The other thread writes `second`, so it may be read only after the join.
        racing.join();
        // Exactly one of the two must succeed. If looking for a duplicate and inserting could
        // interleave between the stations, both would.
        EXPECT_NE(first.ok, second.ok) << first.text << " / " << second.text;
        // The loser must get the ordinary duplicate message, not a database error from the
        // collision.
        EXPECT_THAT(first.ok ? second.text : first.text, HasSubstr("Nelze založit duplicitní kartu."));
    }
    EXPECT_EQ(count("pacienti"), 5);
}

// Without a database a patient would live in this run's memory only and be lost with it: the save is refused as the
// card's are, and the list keeps its sample patient alone.
TEST(NewPatientWithoutDatabase, IsRefusedAndNothingJoinsTheList) {
    Workstation offline;
    const json sample = offline.call("get_patients");
    EXPECT_EQ(
        offline.error_of("create_patient",
                         new_patient({{"firstName", "Eva"}, {"lastName", "Ztracená"}, {"birthNumber", "9001011235"}})),
        "MariaDB databáze není připojena.");
    EXPECT_EQ(offline.call("get_patients"), sample);
    // The names are checked first, as with a database.
    EXPECT_EQ(offline.error_of("create_patient", new_patient({{"lastName", " "}})),
              "Jméno a příjmení pacienta jsou povinné údaje.");
}

}  // namespace
}  // namespace talvoran::test
