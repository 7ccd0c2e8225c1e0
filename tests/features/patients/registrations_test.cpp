/*
 * Checks how a patient's registration is saved and deleted: what becomes of the typed fields, how
 * the dates in pacienti follow from the rows of registrace_kapitace, and which requests are
 * refused. The save helper sends a complete input with the given changes laid over it; the tests
 * of refusals name the command themselves to read its error. Where nothing may be written,
 * checksums taken beforehand are compared with those afterwards.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class RegistrationsTest : public CommandTest {
protected:
    // The defaults hold no id, so a call without one adds a registration and a call with one
    // changes it. Fields left out go back to these defaults, not to what is stored: changing only
    // dpob also sets the date to 1.2.2020.
    json save(const json& changes) {
        json input = {{"patientId", patient},
                      {"workplaceId", 1},
                      {"registrationDate", "1.2.2020"},
                      {"terminationDate", ""},
                      {"dpob", ""},
                      {"drok", ""},
                      {"dcid", ""}};
        input.update(changes);
        return call("save_patient_registration", {{"input", input}});
    }
    // Gives one text for each row, with the columns parted by a bar and NULL spelled out, as in
    // 2020-03-01|NULL.
    std::vector<std::string> patient_dates(std::int64_t id) const {
        return rows(fmt::format("SELECT datum_registrace, datum_ukonceni_registrace FROM pacienti WHERE id = {}", id));
    }

    const std::int64_t patient = add_patient();
};

TEST_F(RegistrationsTest, StoresAndAnswersTheRegistration) {
    // Each value needs some tidying: workplace 0 becomes 1, a date that cannot be read becomes
    // empty, dpob is trimmed and cut to four characters, and drok loses its plus sign. The dcid is
    // beyond 32 bits and must come back whole.
    const json saved = save({{"workplaceId", 0},
                             {"registrationDate", " 1.2.2024 "},
                             {"terminationDate", "x"},
                             {"dpob", "  abcdef "},
                             {"drok", " +2024 "},
                             {"dcid", "9000000000"}});
    EXPECT_THAT(saved, Has({{"patientId", patient},
                            {"workplaceId", 1},
                            {"registrationDate", "01.02.2024"},
                            {"terminationDate", ""},
                            {"dpob", "abcd"},
                            {"drok", "2024"},
                            {"dcid", "9000000000"}}));
    // The seven fields above and the id.
    EXPECT_EQ(saved.size(), 8u);

    struct Case {
        std::string dpob, drok, dcid;
        std::string stored;
    };
    // The cut to four characters leaves "abc " from "abc def", and the space at its end goes too.
    // For drok, zero, text with a letter and anything above 2147483647 are stored as NULL; the
    // limit itself is kept. For dcid, zero, a negative number and one too long for 64 bits are
    // stored as NULL.
    for (const auto& [dpob, drok, dcid, stored] : std::initializer_list<Case>{
             {"abc def", "0", "-5", "abc|NULL|NULL"},
             {"  ", "20x4", "0", "NULL|NULL|NULL"},
             {"", "2147483648", "99999999999999999999", "NULL|NULL|NULL"},
             {"ab", "2147483647", "1", "ab|2147483647|1"},
         }) {
        save({{"id", saved["id"]}, {"dpob", dpob}, {"drok", drok}, {"dcid", dcid}});
        EXPECT_THAT(rows("SELECT dpob, drok, dcid FROM registrace_kapitace"), ElementsAre(stored)) << dpob;
    }
    // The four cases carried the id, so they rewrote the one row.
    EXPECT_EQ(count("registrace_kapitace"), 1);
    // An unchanged save is still a save.
    EXPECT_EQ(save({{"id", saved["id"]}, {"dpob", "ab"}, {"drok", "2147483647"}, {"dcid", "1"}})["dpob"], "ab");
}

TEST_F(RegistrationsTest, ThePatientsDatesFollowTheEarliestRegistration) {
    const json later = save({{"registrationDate", "2020-03-01"}});
    EXPECT_THAT(patient_dates(patient), ElementsAre("2020-03-01|NULL"));
    // The patient takes both dates from this row, the end included, although the later
    // registration is still open.
    const json earlier = save({{"registrationDate", "1.1.2010"}, {"terminationDate", "31.12.2015"}});
    // A registration without a date must not count as the earliest. MariaDB sorts NULL first in
    // ascending order, so a plain sort by date would pick it.
    save({{"registrationDate", ""}});
    EXPECT_THAT(patient_dates(patient), ElementsAre("2010-01-01|2015-12-31"));

    EXPECT_EQ(call("delete_patient_registration", {{"registrationId", earlier["id"]}, {"patientId", patient}}),
              nullptr);
    EXPECT_THAT(patient_dates(patient), ElementsAre("2020-03-01|NULL"));
    // Removes the undated row, so that the next deletion takes the last registration and both of
    // the patient's dates become NULL.
    db.execute("DELETE FROM registrace_kapitace WHERE datum_registrace IS NULL");
    call("delete_patient_registration", {{"registrationId", later["id"]}, {"patientId", patient}});
    EXPECT_THAT(patient_dates(patient), ElementsAre("NULL|NULL"));
}

TEST_F(RegistrationsTest, NeverTouchesAnotherPatientsRegistration) {
    const std::int64_t other = add_patient("Svoboda", "800101/0003");
    const json theirs = save({{"patientId", other}, {"registrationDate", "2019-01-01"}});
    const auto before = checksums();
    const std::string not_found =
        "Chyba při načtení uložené registrace: záznam už v databázi není (mezitím jej mohl smazat jiný uživatel)";
    // Given by position: the id, the patient, the workplace, the two dates and the three remaining
    // fields. The id is svoboda's registration but the patient is another, and this must not move
    // it over.
    EXPECT_EQ(
        error_of("save_patient_registration", {{"input", {theirs["id"], patient, 1, "2000-01-01", "", "", "", ""}}}),
        "Chyba při aktualizaci registrace pacienta: registrace patří jinému pacientovi, proto se nic neuložilo");
    // An id that no registration has is refused; it is not taken for a new one.
    EXPECT_EQ(error_of("save_patient_registration", {{"input", {999, patient, 1, "2000-01-01", "", "", "", ""}}}),
              deleted_elsewhere);
    EXPECT_EQ(error_of("delete_patient_registration", {{"registrationId", theirs["id"]}, {"patientId", patient}}),
              "Chyba při mazání registrace pacienta: registrace patří jinému pacientovi, proto se nic nesmazalo");
    EXPECT_EQ(checksums(), before);
}

TEST_F(RegistrationsTest, AFieldChangedElsewhereSinceItWasReadIsRefused) {
    const json read = save(json::object());
    // Stands for another workstation's change after the answer above was read.
    db.execute("UPDATE registrace_kapitace SET datum_ukonceni_registrace = '2026-06-30'");
    json input = read;
    input["terminationDate"] = "31.12.2026";
    // The stored end differs from the one read and from the one sent, so saving would overwrite a
    // value the person never saw. The message gives the stored date in Czech form.
    EXPECT_THAT(error_of("save_patient_registration", {{"input", input}, {"read", read}}),
                StartsWith("Pole „Ukončení registrace“ mezitím změnila jiná stanice: nyní obsahuje „30.06.2026“."));
    EXPECT_THAT(rows("SELECT datum_ukonceni_registrace FROM registrace_kapitace"), ElementsAre("2026-06-30"));
}

TEST_F(RegistrationsTest, AFailedStepLeavesNothingBehind) {
    // With this as the only registration, each of the three attempts below would change the
    // patient's dates: to 2010 by a new or an altered registration, to NULL by the deletion.
    const json first = save({{"registrationDate", "2020-03-01"}});
    const auto before = checksums();
    // The dates of the patient cannot follow: then the registration is not saved either.
    fail_on("UPDATE ON pacienti");
    EXPECT_THAT(error_of("save_patient_registration", {{"input", {nullptr, patient, 1, "2010-01-01", "", "", "", ""}}}),
                testing::AllOf(StartsWith("Chyba při vkládání registrace pacienta: "), EndsWith("forced failure")));
    EXPECT_THAT(
        error_of("save_patient_registration", {{"input", {first["id"], patient, 1, "2010-01-01", "", "", "", ""}}}),
        StartsWith("Chyba při aktualizaci registrace pacienta: "));
    EXPECT_THAT(error_of("delete_patient_registration", {{"registrationId", first["id"]}, {"patientId", patient}}),
                StartsWith("Chyba při mazání registrace pacienta: "));
    EXPECT_EQ(checksums(), before);
    // Lifted so that the errors below come from the requests themselves.
    stop_failing();

    EXPECT_EQ(error_of("save_patient_registration", {{"input", {nullptr, 999, 1, "", "", "", "", ""}}}),
              patient_deleted_elsewhere);
    EXPECT_THAT(error_of("save_patient_registration", {{"input", {nullptr, patient, 1, "", "", ""}}}),
                EndsWith("invalid length 6, expected struct SavePatientRegistrationInput with 8 elements"));
    // A new workstation that has connected to no database.
    EXPECT_EQ(Workstation().error_of("delete_patient_registration", {{"registrationId", 1}, {"patientId", 1}}),
              "MariaDB databáze není připojena.");
}

}  // namespace
}  // namespace talvoran::test
