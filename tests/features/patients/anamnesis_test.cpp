/*
 * Checks how a patient's history texts, the waiting mark and the short list note are saved, first
 * at one station and then at two working from older reads. Texts are stored as typed, but the list
 * note is trimmed and a blank one becomes NULL. A save that also sends `read` writes just the
 * fields that differ from it, and is refused when another station has changed one of those to
 * something else. A patient deleted meanwhile makes a save fail even if there is nothing to write.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

// Builds complete arguments with all nine fields; the tests take the "input" part alone when they
// need a record to send as `read`. The blanks around "osobní" are there to show that the texts are
// not trimmed.
json anamnesis(std::int64_t patient_id) {
    return {{"input",
             {{"patientId", patient_id},
              {"allergies", ""},
              {"oaOsobni", " osobní "},
              {"raRodinna", "rodinná"},
              {"faFarmakologicka", "léky"},
              {"saSocialni", "sociální"},
              {"epikriza", "epikríza"},
              {"poznamky", "poznámky"},
              {"inWaitingRoom", true}}}};
}

using AnamnesisTest = CommandTest;

// The same record is saved twice because an update that alters no value may be counted as touching
// no row, and that must not be taken for a missing patient.
TEST_F(AnamnesisTest, StoresTheTextsAsTyped) {
    const std::int64_t patient = add_patient();
    EXPECT_EQ(call("update_patient_anamnesis", anamnesis(patient)), nullptr);
    EXPECT_THAT(rows("SELECT alergie, oa_ambulantni, ra_ambulantni, fa_ambulantni, sa_ambulantni, "
                     "epikriza_ambulantni, poznamky, v_cekarne FROM pacienti"),
                ElementsAre("| osobní |rodinná|léky|sociální|epikríza|poznámky|1"));
    // An empty allergy text is not "none known".
    EXPECT_THAT(call("get_patients")[0], Has({{"allergies", ""}, {"inWaitingRoom", true}}));
    // Saving the same again is no failure.
    EXPECT_EQ(call("update_patient_anamnesis", anamnesis(patient)), nullptr);
}

TEST_F(AnamnesisTest, AMissingPatientFailsAndChangesNothing) {
    // An existing patient gives the checksums something to protect: a save that hit the wrong row
    // would show.
    add_patient();
    const auto before = checksums();
    EXPECT_EQ(error_of("update_patient_anamnesis", anamnesis(999)),
              "Záznam mezitím smazala jiná stanice; nic se neuložilo.");
    EXPECT_EQ(error_of("update_patient_list_note", {{"patientId", 999}, {"note", "x"}}),
              "Záznam mezitím smazala jiná stanice; nic se neuložilo.");
    EXPECT_EQ(checksums(), before);
}

TEST_F(AnamnesisTest, RefusesWhatIsNotTheRecord) {
    // The patient's number does not matter here, since the arguments are refused for their shape.
    json wrong = anamnesis(1);
    // The mark has to be a real boolean; 1 is not converted.
    wrong["input"]["inWaitingRoom"] = 1;
    EXPECT_EQ(error_of("update_patient_anamnesis", wrong),
              "invalid args `input` for command `update_patient_anamnesis`: invalid type: integer `1`, expected a "
              "boolean");
    // An array is taken as the fields in their order, so the complaint is about eight values
    // instead of nine and not about the array itself.
    EXPECT_EQ(error_of("update_patient_anamnesis", {{"input", {1, "", "", "", "", "", "", ""}}}),
              "invalid args `input` for command `update_patient_anamnesis`: invalid length 8, expected struct "
              "UpdatePatientAnamnesisInput with 9 elements");
    // A freshly made workstation has no database connection. The arguments are valid, so the call
    // gets as far as that check.
    EXPECT_EQ(Workstation().error_of("update_patient_anamnesis", anamnesis(1)), "MariaDB databáze není připojena.");
}

TEST_F(AnamnesisTest, TheListNoteIsTrimmedAndABlankOneRemoved) {
    const std::int64_t patient = add_patient();
    call("update_patient_list_note", {{"patientId", patient}, {"note", "  volat po 14h "}});
    EXPECT_THAT(rows("SELECT poznamka_seznam FROM pacienti"), ElementsAre("volat po 14h"));
    // Saving the stored note again must pass. The blank note that follows is then what clears it,
    // and the NULL is read back as an empty string.
    call("update_patient_list_note", {{"patientId", patient}, {"note", "volat po 14h"}});
    call("update_patient_list_note", {{"patientId", patient}, {"note", "   "}});
    EXPECT_THAT(rows("SELECT poznamka_seznam FROM pacienti"), ElementsAre("NULL"));
    EXPECT_EQ(call("get_patients")[0]["note"], "");
    // Leaving the note out is an error, unlike sending a blank one, so a forgotten argument cannot
    // erase it.
    EXPECT_THAT(error_of("update_patient_list_note", {{"patientId", patient}}),
                StartsWith("invalid args `note` for command `update_patient_list_note`"));
}

// Covers two ways of sending the waiting mark: from the card, which holds the current texts, and
// from the patient list, which holds none. Later steps rely on the values stored by earlier ones.
TEST_F(AnamnesisTest, AFieldOrNoteChangedElsewhereSinceItWasReadIsRefusedAndTheWaitingMarkStillMerges) {
    const std::int64_t patient = add_patient();
    call("update_patient_anamnesis", anamnesis(patient));
    call("update_patient_list_note", {{"patientId", patient}, {"note", "volat po 14h"}});
    const auto other = another_workstation();
    // As the card sends it: the texts as the card holds them, beside the mark that it showed.
    const auto read_anamnesis = [&](Workstation& station) {
        const json card = station.call("get_patient_clinical_card", {{"patientId", patient}})["anamnesis"];
        // The sample record supplies the keys, and the loop replaces each value except the
        // patient's id with what the card holds. The mark has another key there, vCekarne.
        json read = anamnesis(patient)["input"];
        for (auto& [key, value] : read.items())
            if (key != "patientId") value = card[key == "inWaitingRoom" ? "vCekarne" : key];
        return read;
    };
    // Lays the changes over what was read and sends both, so a field not named in `changes` goes
    // out equal to its `read` value.
    const auto save_over = [&](Workstation& station, const json& read, const json& changes) {
        json input = read;
        input.update(changes);
        return station.run("update_patient_anamnesis", {{"input", input}, {"read", read}});
    };
    // Read before the other station saves, which makes it out of date for the conflict below.
    const json seen_here = read_anamnesis(workstation);
    ASSERT_TRUE(save_over(*other, read_anamnesis(*other), {{"allergies", "PNC, latex"}}).ok);
    EXPECT_THAT(save_over(workstation, seen_here, {{"allergies", "PNC, ibuprofen"}}).text,
                StartsWith("Pole „Alergie“ mezitím změnila jiná stanice: nyní obsahuje „PNC, latex“."));
    // A fresh read is taken, so the allergies match the stored text and the mark is the only
    // difference.
    EXPECT_TRUE(save_over(workstation, read_anamnesis(workstation), {{"inWaitingRoom", false}}).ok);
    EXPECT_THAT(rows("SELECT CONCAT(alergie, '|', v_cekarne) FROM pacienti"), ElementsAre("PNC, latex|0"));
    // As the patient list sends the mark: it holds none of the texts, which go the same as read and stay as stored.
    json listed = anamnesis(patient)["input"];
    // Empties the texts alone; the patient's id and the mark are not strings and stay.
    for (auto& [key, value] : listed.items())
        if (value.is_string()) value = "";
    // Matches the stored 0 left by the save above, so turning the mark on is a plain change and no
    // conflict.
    listed["inWaitingRoom"] = false;
    EXPECT_TRUE(save_over(*other, listed, {{"inWaitingRoom", true}}).ok);
    // The empty texts were equal in the input and in `read`, so they count as untouched and do not
    // wipe the stored ones.
    EXPECT_THAT(rows("SELECT CONCAT(alergie, '|', oa_ambulantni, '|', poznamky, '|', v_cekarne) FROM pacienti"),
                ElementsAre("PNC, latex| osobní |poznámky|1"));

    const auto note = [&](Workstation& station, const char* typed, const char* read) {
        return station.run("update_patient_list_note", {{"patientId", patient}, {"note", typed}, {"read", read}});
    };
    ASSERT_TRUE(note(*other, "volat dopoledne", "volat po 14h").ok);
    // The blanks around the read note are not what causes the refusal, as notes are compared
    // trimmed. The stored note has become "volat dopoledne", which is neither the text read nor
    // the one typed.
    EXPECT_THAT(note(workstation, "přijde v pondělí", " volat po 14h ").text,
                StartsWith("Pole „Poznámka“ mezitím změnila jiná stanice: nyní obsahuje „volat dopoledne“."));
    EXPECT_THAT(rows("SELECT poznamka_seznam FROM pacienti"), ElementsAre("volat dopoledne"));
    // The same note written elsewhere is no conflict, and a note read as stored now goes in.
    EXPECT_TRUE(note(workstation, "volat dopoledne ", "volat po 14h").ok);
    EXPECT_TRUE(note(workstation, "", "volat dopoledne").ok);
    EXPECT_THAT(rows("SELECT poznamka_seznam FROM pacienti"), ElementsAre("NULL"));
}

// Here the second station changes nothing that the first one touched, so every save passes and
// must leave the newer values alone instead of writing back its old ones.
TEST_F(AnamnesisTest, ASaveFromAStaleReadKeepsWhatAnotherStationChangedInAFieldItLeftAlone) {
    const std::int64_t patient = add_patient();
    call("update_patient_anamnesis", anamnesis(patient));
    call("update_patient_list_note", {{"patientId", patient}, {"note", "volat po 14h"}});
    // Equal to what was just stored, so it can stand for the read of both stations.
    const json read = anamnesis(patient)["input"];
    const auto other = another_workstation();
    json allergies = read;
    allergies["allergies"] = "PNC";
    // The other station changes the allergies and the note; from here on `read` is out of date in
    // both.
    ASSERT_TRUE(other->run("update_patient_anamnesis", {{"input", allergies}, {"read", read}}).ok);
    ASSERT_TRUE(other
                    ->run("update_patient_list_note",
                          {{"patientId", patient}, {"note", "volat dopoledne"}, {"read", "volat po 14h"}})
                    .ok);

    // This station read before them: it changes another field, saves the note as it read it, and the texts unchanged.
    json waiting = read;
    waiting["inWaitingRoom"] = false;
    EXPECT_TRUE(workstation.run("update_patient_anamnesis", {{"input", waiting}, {"read", read}}).ok);
    // `read` still has the mark as true while 0 is stored by now. Input and `read` agree, so the
    // mark is not set back to 1.
    EXPECT_TRUE(workstation.run("update_patient_anamnesis", {{"input", read}, {"read", read}}).ok);
    // The typed and the read note differ in outer blanks alone. After trimming they are equal, so
    // the save leaves "volat dopoledne" in place.
    EXPECT_TRUE(workstation
                    .run("update_patient_list_note",
                         {{"patientId", patient}, {"note", " volat po 14h"}, {"read", "volat po 14h "}})
                    .ok);
    EXPECT_THAT(rows("SELECT CONCAT(alergie, '|', oa_ambulantni, '|', v_cekarne, '|', poznamka_seznam) FROM pacienti"),
                ElementsAre("PNC| osobní |0|volat dopoledne"));

    // Nothing to write over a patient deleted meanwhile is still no save.
    db.execute("DELETE FROM pacienti WHERE id = ?", patient);
    const auto before = checksums();
    // Input and `read` are the same, so no field needs writing. The patient's existence must be
    // checked all the same, or the user would be told that a save succeeded for a record that is
    // gone.
    EXPECT_THAT(workstation.run("update_patient_anamnesis", {{"input", read}, {"read", read}}).text,
                HasSubstr("Záznam mezitím smazala jiná stanice; nic se neuložilo."));
    EXPECT_THAT(
        workstation.run("update_patient_list_note", {{"patientId", patient}, {"note", "x"}, {"read", "x"}}).text,
        HasSubstr("Záznam mezitím smazala jiná stanice; nic se neuložilo."));
    EXPECT_EQ(checksums(), before);
}

}  // namespace
}  // namespace talvoran::test
