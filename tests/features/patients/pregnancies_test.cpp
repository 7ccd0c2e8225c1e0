/*
 * Saves and deletes a patient's pregnancies through their two commands and checks the effect on
 * the visits linked to them. A save without an id adds a pregnancy and one with an id changes it;
 * a readable start date also sets the week on its visits. Deleting removes the visits but keeps
 * the care recorded at them. Refused or failed calls are followed by a look at the stored data, to
 * show that nothing changed.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class PregnanciesTest : public CommandTest {
protected:
    json save(json input) {
        // save({}) arrives as null, on which value() below would throw.
        if (input.is_null()) input = json::object();
        // A patientId given by the test stands, which lets a test save for another patient;
        // otherwise it is the fixture's.
        input["patientId"] = input.value("patientId", patient);
        return call("save_patient_gravidita", {{"input", input}});
    }
    // The week starts as "stará", so a visit that the command left alone can be told from one that
    // it set.
    std::int64_t visit(const char* date, const char* kind, std::int64_t pregnancy) const {
        return db.insert("navstevy", {{"pacient_id", patient},
                                      {"datum", date},
                                      {"typ_navstevy", kind},
                                      {"seznam_gravidit_id", pregnancy},
                                      {"tyden", "stará"}});
    }

    // Added while the fixture is being constructed, so CommandTest must have `db` ready by the end
    // of its own constructor; SetUp would be too late.
    const std::int64_t patient = add_patient("Nováková", "855612/1234");
};

TEST_F(PregnanciesTest, ConvertsWhatIsTypedAndAnswersTheStoredRow) {
    // 1.2.2024 is read as 1 February and the ISO form loses its time, but 1/2/2024 is not accepted
    // and comes back empty. Measures take a decimal comma or a trailing unit and are answered with
    // two decimals, so "38,5" becomes 38.50.
    const json saved = save({{"zahajeni", "1.2.2024"},
                             {"ukonceni", "2024-02-01T00:00"},
                             {"ko", "1/2/2024"},
                             {"htk", "38,5"},
                             {"hb", "abc"},
                             {"vyska", " 165 cm "},
                             {"maxGravi", "3"},
                             {"kolpo", "   "},
                             {"popis", " první "}});
    EXPECT_THAT(saved, Has({{"patientId", patient},
                            {"poradi", 1},
                            {"zahajeni", "01.02.2024"},
                            {"ukonceni", "01.02.2024"},
                            {"ko", ""},
                            {"htk", "38.50"},
                            {"hb", ""},
                            {"vyska", "165.00"},
                            {"maxGravi", "3"},
                            {"kolpo", ""},
                            {"popis", "první"},
                            {"preneseno", ""}}));
    EXPECT_EQ(saved.size(), 25u);
    // Blank text and an unreadable number are both stored as NULL, though the reply shows empty
    // strings.
    EXPECT_THAT(rows("SELECT kolpo, hb FROM seznam_gravidit"), ElementsAre("NULL|NULL"));
    for (const char* invalid : {"0", "-2", "x", ""}) {
        // Only a whole number above zero is kept. The order number is sent along because a change
        // without one would move the pregnancy to a new number.
        EXPECT_EQ(save({{"id", saved["id"]}, {"poradi", 1}, {"maxGravi", invalid}})["maxGravi"], "") << invalid;
    }
    // The array form needs only the id and the patient.
    EXPECT_EQ(call("save_patient_gravidita", {{"input", {nullptr, patient}}})["poradi"], 2);
    EXPECT_THAT(error_of("save_patient_gravidita", {{"input", {nullptr}}}),
                EndsWith("invalid length 1, expected struct SavePatientGraviditaInput with 24 elements"));
}

TEST_F(PregnanciesTest, NumbersAfterThePatientsOthersAndKeepsCarriedOverValues) {
    db.insert("seznam_gravidit", {{"pacient_id", patient}, {"poradi", 1}});
    const std::int64_t third = db.insert(
        "seznam_gravidit", {{"pacient_id", patient}, {"poradi", 3}, {"legacy_id", "G7"}, {"preneseno", "z karty"}});
    // The new number is the highest plus one: after 1 and 3 comes 4. The gap at 2 is not filled,
    // and counting the rows would give 3, which is taken.
    EXPECT_EQ(save({})["poradi"], 4);
    // The input says nothing of `preneseno` or `legacy_id`, so a change must leave both as they
    // were.
    EXPECT_EQ(save({{"id", third}, {"poradi", 3}, {"popis", "změna"}})["preneseno"], "z karty");
    EXPECT_THAT(rows(fmt::format("SELECT legacy_id, poradi FROM seznam_gravidit WHERE id = {}", third)),
                ElementsAre("G7|3"));
    // A change without an order number is numbered anew.
    EXPECT_EQ(save({{"id", third}})["poradi"], 5);
}

TEST_F(PregnanciesTest, SetsTheWeekOfThePregnancysVisitsFromItsStart) {
    const json pregnancy = save({});
    const std::int64_t id = pregnancy["id"];
    // From 1 January to 28 March 2024 is 87 days, which is 12 weeks and 3 days, hence "12 + 3"
    // below.
    const std::int64_t week_12 = visit("2024-03-28", "G", id);
    const std::int64_t first_day = visit("2024-01-01", "G", id);
    // A day before the start would give a negative week, so this visit keeps its old text.
    const std::int64_t before_start = visit("2023-12-31", "G", id);
    // Same day as the first visit but of kind A; only visits of kind G get a week.
    const std::int64_t out_patient = visit("2024-03-28", "A", id);
    const auto weeks = [&] {
        // Ordering by id returns the weeks in the order in which the visits were added above.
        return rows(fmt::format("SELECT tyden FROM navstevy WHERE id IN ({}, {}, {}, {}) ORDER BY id", week_12,
                                first_day, before_start, out_patient));
    };
    // The save succeeds, but a start that cannot be read sets no weeks.
    save({{"id", id}, {"zahajeni", "1/1/2024"}});
    EXPECT_THAT(weeks(), ElementsAre("stará", "stará", "stará", "stará"));
    save({{"id", id}, {"zahajeni", "2024-01-01"}});
    EXPECT_THAT(weeks(), ElementsAre("12 + 3", "0 + 0", "stará", "stará"));
}

TEST_F(PregnanciesTest, NeverTouchesAnotherPatientsPregnancy) {
    const std::int64_t other = add_patient("Svobodová", "865612/1234");
    const json theirs = save({{"patientId", other}, {"zahajeni", "2024-01-01"}, {"popis", "její"}});
    // Written directly because visit() uses the fixture's patient.
    db.execute(
        "INSERT INTO navstevy (pacient_id, datum, typ_navstevy, seznam_gravidit_id, tyden) "
        "VALUES (?, '2024-03-28', 'G', ?, 'její')",
        other, theirs["id"].get<std::int64_t>());
    const auto before = checksums();
    const std::string not_found =
        "Chyba při načtení uložené gravidity: záznam už v databázi není (mezitím jej mohl smazat jiný uživatel)";
    // The id is the other patient's and the start date is new, so a save that went by the id alone
    // would change both her pregnancy and the week of her visit.
    EXPECT_EQ(error_of("save_patient_gravidita",
                       {{"input", {{"id", theirs["id"]}, {"patientId", patient}, {"zahajeni", "2023-06-01"}}}}),
              "Chyba při úpravě záznamu gravidity: gravidita patří jinému pacientovi, proto se nic neuložilo");
    // An id that no longer exists gets a message of its own, distinct from that for another
    // patient's pregnancy.
    EXPECT_EQ(error_of("save_patient_gravidita", {{"input", {{"id", 999}, {"patientId", patient}}}}),
              deleted_elsewhere);
    EXPECT_EQ(error_of("delete_patient_gravidita", {{"graviditaId", theirs["id"]}, {"patientId", patient}}),
              "Chyba při mazání záznamu gravidity: gravidita patří jinému pacientovi, proto se nic nesmazalo");
    EXPECT_EQ(checksums(), before);
    EXPECT_EQ(error_of("save_patient_gravidita", {{"input", {{"patientId", 999}}}}), patient_deleted_elsewhere);
}

TEST_F(PregnanciesTest, AFieldChangedElsewhereSinceItWasReadIsRefused) {
    const json read = save({{"zahajeni", "1.2.2026"}, {"popis", "Bez obtíží"}});
    // Stands in for another station saving between this one's reading and its own save.
    db.execute("UPDATE seznam_gravidit SET popis = 'Gestační diabetes'");
    json input = read;
    input["popis"] = "Kontrola za týden";
    // `read` carries the values as first shown. The stored text differs from it, so the save is
    // refused and the message quotes what is stored now.
    EXPECT_THAT(error_of("save_patient_gravidita", {{"input", input}, {"read", read}}),
                StartsWith("Pole „Popis“ mezitím změnila jiná stanice: nyní obsahuje „Gestační diabetes“."));
    EXPECT_THAT(rows("SELECT popis FROM seznam_gravidit"), ElementsAre("Gestační diabetes"));
}

TEST_F(PregnanciesTest, AFailedWeekUpdateSavesNothing) {
    const json pregnancy = save({});
    // Without a visit of kind G on or after the start there would be no week to update, and the
    // forced failure would not occur.
    visit("2024-03-28", "G", pregnancy["id"]);
    const auto before = checksums();
    fail_on("UPDATE ON navstevy");
    EXPECT_THAT(error_of("save_patient_gravidita",
                         {{"input", {{"id", pregnancy["id"]}, {"patientId", patient}, {"zahajeni", "2024-01-01"}}}}),
                testing::AllOf(StartsWith("Chyba při úpravě záznamu gravidity: "), EndsWith("forced failure")));
    // The new start date must be undone together with the weeks.
    EXPECT_EQ(checksums(), before);
}

TEST_F(PregnanciesTest, DeletingKeepsTheCareOfItsVisitsWithThePatient) {
    const json pregnancy = save({});
    const std::int64_t visit_id = visit("2024-03-28", "G", pregnancy["id"]);
    // Billed care, with a state and a batch number that must outlive the visit. Once the visit is
    // gone, pacient_id is its only link to the patient.
    const std::int64_t procedure = db.insert("ambulantni_vykony", {{"navsteva_id", visit_id},
                                                                   {"pacient_id", patient},
                                                                   {"kod_vykonu", "63053"},
                                                                   {"stav_vyuctovani", "U"},
                                                                   {"davka_cislo", 12}});
    const std::int64_t item =
        db.insert("ambulantni_zulp_zum", {{"navsteva_id", visit_id}, {"pacient_id", patient}, {"kod_polozky", "0001"}});

    // The failure comes at the pregnancy itself, so if the care was already detached from its
    // visit, that has to be rolled back; the next check finds the link still there.
    fail_on("DELETE ON seznam_gravidit");
    EXPECT_THAT(error_of("delete_patient_gravidita", {{"graviditaId", pregnancy["id"]}, {"patientId", patient}}),
                StartsWith("Chyba při mazání záznamu gravidity: "));
    EXPECT_THAT(rows(fmt::format("SELECT navsteva_id FROM ambulantni_vykony WHERE id = {}", procedure)),
                ElementsAre(std::to_string(visit_id)));
    stop_failing();

    EXPECT_EQ(call("delete_patient_gravidita", {{"graviditaId", pregnancy["id"]}, {"patientId", patient}}), nullptr);
    EXPECT_EQ(count("seznam_gravidit"), 0);
    EXPECT_EQ(count("navstevy"), 0);
    // Only the link to the visit is cleared; patient, billing state and batch stay.
    EXPECT_THAT(rows(fmt::format("SELECT navsteva_id, pacient_id, stav_vyuctovani, davka_cislo FROM ambulantni_vykony "
                                 "WHERE id = {}",
                                 procedure)),
                ElementsAre(fmt::format("NULL|{}|U|12", patient)));
    EXPECT_THAT(rows(fmt::format("SELECT navsteva_id FROM ambulantni_zulp_zum WHERE id = {}", item)),
                ElementsAre("NULL"));
}

}  // namespace
}  // namespace talvoran::test
