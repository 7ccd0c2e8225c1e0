/*
 * Checks what happens when a clinical card is saved after another station has changed the same
 * patient. Each save sends two JSON objects, the card to store and the card as it was read, and
 * the command refuses when a field that it would change no longer holds what was read. The tests
 * therefore read first, change the row through a second workstation or plain SQL, and then save.
 * Several of them check the stored columns beside the Czech reply, because a refused save must
 * leave the row as it was.
 */
#include <future>

#include "db/named_lock.h"
#include "features/patients/patient_card_fields.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

/// Two stations with one patient's card open: what each read, and what each saves over it.
class CardConflicts : public CommandTest {
protected:
    json read_card(Workstation& station) const {
        return station.call("get_patient_clinical_card", {{"patientId", patient}})["anamnesis"];
    }
    // Takes the card by value, so the caller's copy stays as it was read and can go along as
    // `read` in the same save.
    static json edited(json card, const json& changes) {
        card.update(changes);
        return card;
    }
    static Reply save(Workstation& station, const json& card, const json& read) {
        return station.run("update_patient_card", {{"input", card}, {"read", read}});
    }
    // `column` is pasted into the statement as SQL, so an expression such as CONCAT works too. A
    // NULL comes back as the text NULL.
    std::string stored(std::string_view column) const {
        return rows(fmt::format("SELECT COALESCE({}, 'NULL') FROM pacienti WHERE id = {}", column, patient)).at(0);
    }

    const std::int64_t patient = add_patient("Dvořák", "", {{"alergie", "PNC"}});
    std::unique_ptr<Workstation> other = another_workstation();
};

TEST_F(CardConflicts, ASecondSaveOfTheSameFieldIsRefusedWithWhatItHoldsNow) {
    const json seen_here = read_card(workstation);
    const json seen_there = read_card(*other);
    ASSERT_TRUE(save(*other, edited(seen_there, {{"allergies", "PNC, latex"}}), seen_there).ok);

    const Reply refused = save(workstation, edited(seen_here, {{"allergies", "PNC, ibuprofen"}}), seen_here);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text,
              "Pole „Alergie“ mezitím změnila jiná stanice: nyní obsahuje „PNC, latex“. Nic nebylo uloženo a co "
              "jste zapsali, zůstalo ve formuláři: uložená hodnota je uvedena u pole; uložením znovu ji přepíšete.");
    EXPECT_EQ(stored("alergie"), "PNC, latex");

    // Saved again over what is stored now, the person's own value wins.
    const json seen_now = read_card(workstation);
    ASSERT_TRUE(save(workstation, edited(seen_now, {{"allergies", "PNC, ibuprofen"}}), seen_now).ok);
    EXPECT_EQ(stored("alergie"), "PNC, ibuprofen");
}

TEST_F(CardConflicts, ComparesOnlyTheFieldsThatTheSaveChanges) {
    const json seen_here = read_card(workstation);
    const json seen_there = read_card(*other);
    ASSERT_TRUE(save(*other, edited(seen_there, {{"phone", "603111222"}}), seen_there).ok);

    // The page sends the phone as stored now beside what it read of the field that it changed.
    const json now = read_card(workstation);
    // Only the allergies differ between the two objects. Their read value, PNC, is still the
    // stored one, and the phone is 603111222 in both, so the other station's phone is no conflict.
    const Reply saved = save(workstation, edited(now, {{"allergies", "PNC, ibuprofen"}}),
                             edited(now, {{"allergies", seen_here["allergies"]}}));
    EXPECT_TRUE(saved.ok) << saved.text;
    EXPECT_EQ(stored("CONCAT(telefon, '|', alergie)"), "603111222|PNC, ibuprofen");
}

TEST_F(CardConflicts, SeesEveryKindOfChangeElsewhere) {
    struct Case {
        const char* elsewhere;
        json change;
        const char* refusal;
    };
    // A change of case only, a field emptied elsewhere, two fields at once, and a field set elsewhere as here.
    const Case cases[] = {
        {"UPDATE pacienti SET alergie = 'pnc'",
         {{"allergies", "PNC, latex"}},
         "Pole „Alergie“ mezitím změnila "
         "jiná stanice: nyní obsahuje „pnc“."},
        {"UPDATE pacienti SET alergie = NULL",
         {{"allergies", "PNC, latex"}},
         "Pole „Alergie“ mezitím změnila jiná stanice: je nyní prázdné."},
        {"UPDATE pacienti SET alergie = 'Jód', telefon = '777'",
         {{"allergies", "PNC, latex"}, {"phone", "603"}},
         "Pole „Telefon“, „Alergie“ mezitím změnila jiná stanice: „Telefon“ nyní obsahuje „777“; „Alergie“ nyní "
         "obsahuje „Jód“."},
        {"UPDATE pacienti SET alergie = 'Jód', telefon = '603', v_cekarne = TRUE",
         {{"allergies", "PNC, latex"}, {"phone", "603"}, {"vCekarne", true}},
         "Pole „Alergie“ mezitím změnila jiná stanice: nyní obsahuje „Jód“."},
    };
    // In the last case the phone set elsewhere is 603, the very value sent here, so only the
    // allergies are refused. In the case with two fields the message names them in the card's
    // order, phone before allergies.
    for (const auto& [elsewhere, change, refusal] : cases) {
        // Undoes what the previous case wrote, so each case starts from PNC and no phone.
        db.execute("UPDATE pacienti SET alergie = 'PNC', telefon = NULL, v_cekarne = FALSE");
        const json seen = read_card(workstation);
        db.execute(elsewhere);
        const Reply refused = save(workstation, edited(seen, change), seen);
        EXPECT_FALSE(refused.ok) << elsewhere;
        EXPECT_THAT(refused.text, StartsWith(refusal)) << elsewhere;
    }
}

TEST_F(CardConflicts, AGonePatientIsSaidToBeGone) {
    const json seen = read_card(workstation);
    db.execute("DELETE FROM pacienti");
    const Reply refused = save(workstation, edited(seen, {{"allergies", "PNC, latex"}}), seen);
    EXPECT_EQ(refused.text, deleted_elsewhere);
}

TEST_F(CardConflicts, AWriteOfAnotherCommandBetweenTheMergeAndTheWriteIsNotPutBack) {
    db.execute("UPDATE pacienti SET telefon = '601111222' WHERE id = ?", patient);
    const json seen = read_card(workstation);
    // Declared before the lock, so that on leaving the block early the lock is released before the
    // future's destructor waits for the save.
    std::future<Reply> saved;
    {
        // The save has merged what is stored and waits for the birth number's lock before it writes.
        const NamedLock probing(db, std::string(patients::birth_number_lock));
        // launch::async starts a thread at once. A deferred call would not run until get(), and
        // the wait below would find nobody waiting for the lock.
        saved = std::async(std::launch::async, [&] {
            return save(workstation, edited(seen, {{"allergies", "PNC, latex"}}), seen);
        });
        // The phone has to change after the merge. Changed earlier, it would be merged as stored,
        // a field that this save does not touch, and nothing would be refused.
        wait_until("the save waits for the lock", [&] {
            return db.one<std::int64_t>(
                       "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                       "AND STATE = 'User lock'") > 0;
        });
        // A command that takes no lock of the card, as the list's note does.
        db.execute("UPDATE pacienti SET telefon = '777111222' WHERE id = ?", patient);
    }
    // The save changes only the allergies, but its merged card still carries the phone 601111222,
    // and writing that would undo the new number.
    const Reply refused = saved.get();
    EXPECT_FALSE(refused.ok);
    EXPECT_THAT(refused.text, StartsWith("Pole „Telefon“ mezitím změnila jiná stanice: nyní obsahuje „777111222“."));
    EXPECT_EQ(stored("CONCAT(telefon, '|', alergie)"), "777111222|PNC");

    const json now = read_card(workstation);
    ASSERT_TRUE(save(workstation, edited(now, {{"allergies", "PNC, latex"}}), now).ok);
    EXPECT_EQ(stored("CONCAT(telefon, '|', alergie)"), "777111222|PNC, latex");
}

}  // namespace
}  // namespace talvoran::test
