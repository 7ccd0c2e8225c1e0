/*
 * Sets single teeth in a patient's dental cross and checks the lines that the command answers and
 * the rows of zubni_kriz. One row holds one line of one cross, with a column for each tooth, so
 * the tests watch that a save touches its own column and leaves the rest of the row alone. Inputs
 * without a read part are written over whatever is stored; those with one are compared with the
 * stored mark first. A second workstation provides the changes from elsewhere, both in sequence
 * and racing on a thread.
 */
#include <thread>

#include "support/command_test.h"

namespace talvoran::test {
namespace {

class DentalCrossTest : public CommandTest {
protected:
    // Sends no read part, so the mark is written without comparison. The answer holds the stored
    // lines of the patient, not just the one that was set.
    json mark(std::int64_t kriz, std::int64_t line, const std::string& tooth, const std::string& text) {
        return call(
            "save_patient_dental_cross",
            {{"input",
              {{"patientId", patient}, {"kriz", kriz}, {"line", line}, {"toothColumn", tooth}, {"mark", text}}}});
    }

    // GoogleTest builds a new fixture for each test, so each one starts with its own patient.
    const std::int64_t patient = add_patient();
};

TEST_F(DentalCrossTest, SetsOneToothAndAnswersThePatientsLines) {
    json lines = mark(1, 2, "zb3", "K");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], Has({{"patientId", patient}, {"kriz", 1}, {"line", 2}, {"zb3", "K"}, {"za1", ""}}));
    // The key count catches a column that is added to or dropped from the reply.
    EXPECT_EQ(lines[0].size(), 20u);

    // The tooth name is trimmed and put in lower case, the mark only trimmed. K in zb3 must
    // survive, since just one column is written.
    lines = mark(1, 2, " ZA1 ", "  Ex  ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], Has({{"zb3", "K"}, {"za1", "Ex"}}));
    // A blank mark clears the tooth to NULL; the row itself stays.
    mark(1, 2, "zb3", "   ");
    EXPECT_THAT(rows("SELECT zb3, za1 FROM zubni_kriz"), ElementsAre("NULL|Ex"));

    EXPECT_EQ(mark(2, 1, "za8", "abcdefghijklmnopqrst")[1]["za8"], "abcdefghijklmnop");
    // Crosses beyond 1 to 4 and lines beyond 1 to 2 are brought in.
    mark(-3, 0, "za2", "a");
    mark(9, 7, "za2", "b");
    lines = mark(1, 1, "za3", "c");
    std::vector<std::string> places;
    for (const json& row : lines)
        places.push_back(fmt::format("{}/{}", row["kriz"].get<int>(), row["line"].get<int>()));
    EXPECT_THAT(places, ElementsAre("1/1", "1/2", "2/1", "4/2"));
    EXPECT_THAT(lines[0], Has({{"za2", "a"}, {"za3", "c"}}));
    EXPECT_EQ(lines[3]["za2"], "b");
}

TEST_F(DentalCrossTest, RefusesAnUnknownToothOrPatientBeforeAnyStatement) {
    const auto before = checksums();
    // The second value is the name as the refusal quotes it: trimmed and in lower case. A column
    // name cannot be a bound parameter, so just the known tooth names may reach the statement; the
    // last case would otherwise become a second assignment.
    for (const auto& [tooth, shown] : std::initializer_list<std::pair<std::string, std::string>>{
             {"za9", "za9"}, {"ZC1", "zc1"}, {" za10 ", "za10"}, {"", ""}, {"za1`=1,`za2", "za1`=1,`za2"}}) {
        EXPECT_EQ(
            error_of(
                "save_patient_dental_cross",
                {{"input", {{"patientId", patient}, {"kriz", 1}, {"line", 1}, {"toothColumn", tooth}, {"mark", "x"}}}}),
            "Neplatné označení zubu v zubním kříži: " + shown);
    }
    EXPECT_EQ(error_of("save_patient_dental_cross", {{"input", {0, 1, 1, "za1", "x"}}}), "Neplatné ID pacienta.");
    EXPECT_THAT(error_of("save_patient_dental_cross", {{"input", {patient, "1", 1, "za1", "x"}}}),
                EndsWith("invalid type: string \"1\", expected i64"));
    EXPECT_EQ(checksums(), before);
    // Stands after the checksum comparison because 999 is a well-formed id: only the database can
    // tell that no such patient exists.
    EXPECT_EQ(error_of("save_patient_dental_cross", {{"input", {999, 1, 1, "za1", "x"}}}), patient_deleted_elsewhere);
}

TEST_F(DentalCrossTest, KeepsCarriedOverValuesAndBothOfTwoFirstMarks) {
    // The row carries columns that the command does not set. Replacing the row instead of updating
    // one column would lose both of them.
    db.insert(
        "zubni_kriz",
        {{"pacient_id", patient}, {"kriz", 2}, {"line", 1}, {"legacy_id", "Z1"}, {"preneseno", "ze staré karty"}});
    mark(2, 1, "zb8", "P");
    EXPECT_THAT(rows("SELECT legacy_id, preneseno, zb8 FROM zubni_kriz"), ElementsAre("Z1|ze staré karty|P"));

    auto other = another_workstation();
    for (int line = 1; line <= 2; ++line) {
        // The tooth's name doubles as its mark, so a value that landed in the wrong column would
        // show.
        const auto input = [&](const char* tooth) { return json{{"input", {patient, 3, line, tooth, tooth}}}; };
        // Neither station finds a row for this line yet, so both may try to create it. The thread
        // is joined before the loop goes on, because it uses line by reference.
        std::thread racing([&] { other->call("save_patient_dental_cross", input("za5")); });
        call("save_patient_dental_cross", input("zb5"));
        racing.join();
    }
    EXPECT_THAT(rows("SELECT za5, zb5 FROM zubni_kriz WHERE kriz = 3 ORDER BY line"),
                ElementsAre("za5|zb5", "za5|zb5"));
}

TEST_F(DentalCrossTest, AToothChangedElsewhereSinceItWasReadIsRefusedAndOtherTeethMerge) {
    mark(1, 1, "za3", "K");
    const auto other = another_workstation();
    // Each station sends the tooth with the mark that its cross shows.
    const auto set = [&](Workstation& station, const char* tooth, const char* read, const char* typed) {
        // Gives back the Reply whether the save passed or was refused, so callers can check either
        // outcome.
        return station.run("save_patient_dental_cross",
                           {{"input", {patient, 1, 1, tooth, typed}}, {"read", {patient, 1, 1, tooth, read}}});
    };
    // From here on the K that the cases below claim to have read is out of date: the stored mark
    // is Ex.
    ASSERT_TRUE(set(*other, "za3", "K", "Ex").ok);

    struct Case {
        const char* tooth;
        const char* read;
        const char* typed;
        const char* refusal;
    };
    for (const auto& [tooth, read, typed, refusal] : std::initializer_list<Case>{
             {"za3", "K", "  Pl  ", "Pole „Zub horní vlevo 3“ mezitím změnila jiná stanice: nyní obsahuje „Ex“."},
             {"za3", "K", "", "Pole „Zub horní vlevo 3“ mezitím změnila jiná stanice: nyní obsahuje „Ex“."},
         }) {
        EXPECT_THAT(set(workstation, tooth, read, typed).text, StartsWith(refusal)) << typed;
        // CONCAT yields NULL as soon as one part is NULL, hence the COALESCE for the still empty
        // zb1.
        EXPECT_THAT(rows("SELECT CONCAT(za3, '|', COALESCE(zb1, '')) FROM zubni_kriz"), ElementsAre("Ex|")) << typed;
    }
    // The mark that this station read, set again, writes nothing over the other station's, and the cross shows that.
    const Reply again = set(workstation, "za3", "K", " K ");
    ASSERT_TRUE(again.ok) << again.text;
    EXPECT_THAT(again.text, HasSubstr("\"za3\":\"Ex\""));
    EXPECT_THAT(rows("SELECT CONCAT(za3, '|', COALESCE(zb1, '')) FROM zubni_kriz"), ElementsAre("Ex|"));
    // A mark that the other station set as this one sets it, and another tooth of the line, go in.
    EXPECT_TRUE(set(workstation, "za3", "K", " Ex ").ok);
    EXPECT_TRUE(set(workstation, "zb1", "", "C").ok);
    EXPECT_THAT(rows("SELECT CONCAT(za3, '|', zb1) FROM zubni_kriz"), ElementsAre("Ex|C"));
    // A first mark of a new line, set elsewhere while this station still showed the line empty.
    const auto first = [&](Workstation& station, const char* typed) {
        // The read mark is empty because the line had no row yet; a missing row has to compare
        // like an empty tooth.
        return station.run("save_patient_dental_cross",
                           {{"input", {patient, 2, 2, "za1", typed}}, {"read", {patient, 2, 2, "za1", ""}}});
    };
    EXPECT_TRUE(first(*other, "K").ok);
    EXPECT_THAT(first(workstation, "Ex").text,
                StartsWith("Pole „Zub dolní vlevo 1“ mezitím změnila jiná stanice: nyní obsahuje „K“."));
    EXPECT_THAT(rows("SELECT CONCAT(kriz, line, za1) FROM zubni_kriz WHERE kriz = 2"), ElementsAre("22K"));

    // Two first marks of other teeth of a new line, each compared with the empty tooth that its station read, both
    // land.
    const auto racing_input = [&](const char* tooth) {
        return json{{"input", {patient, 3, 1, tooth, "P"}}, {"read", {patient, 3, 1, tooth, ""}}};
    };
    std::thread racing([&] { other->call("save_patient_dental_cross", racing_input("za5")); });
    call("save_patient_dental_cross", racing_input("zb5"));
    racing.join();
    // Without COALESCE a missing mark would make the result NULL, so PP proves that both marks sit
    // in the same row.
    EXPECT_THAT(rows("SELECT CONCAT(za5, zb5) FROM zubni_kriz WHERE kriz = 3"), ElementsAre("PP"));
}

}  // namespace
}  // namespace talvoran::test
