/*
 * Runs the commands that save and delete a patient's contact persons and checks the reply, the
 * refusal text and the rows left in pacient_kontakty. The contact helper supplies a complete input
 * whose texts are blank or padded, and each test overrides only the fields it is about. A reply
 * can be fed back as later input: its id turns the next save into an update, and the whole reply
 * serves as the values that a station read. Refusals are paired with a look at the stored data, or
 * come from a workstation that has no database at all.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

// Overrides replace defaults key by key. Empty braces arrive here as a null json, which update
// would reject by throwing, so null leaves the defaults as they are. Patient 0 is only a default:
// a save that should succeed must name a real patient.
json contact(const json& changes) {
    json input = {{"patientId", 0},
                  {"lastName", " Nováková "},
                  {"firstName", " Eva "},
                  {"relationship", " "},
                  {"street", ""},
                  {"city", " Brno "},
                  {"zip", ""},
                  {"phone", " 603 111 222 "},
                  {"email", ""},
                  {"status", "  "}};
    if (!changes.is_null()) input.update(changes);
    return {{"input", input}};
}

using ContactsTest = CommandTest;

TEST_F(ContactsTest, StoresTheTrimmedContactAndAnswersWhatWasWritten) {
    const std::int64_t patient = add_patient();
    // An id of -1 names no existing contact, so the save inserts a row and answers with the
    // positive id that it got.
    const json saved = call("save_patient_contact", contact({{"patientId", patient}, {"id", -1}}));
    EXPECT_GT(saved["id"].get<std::int64_t>(), 0);
    // The whole object is compared, so a key added to or dropped from the reply fails here too.
    // The blank status comes back as "Aktivní".
    EXPECT_EQ(saved, (json{{"id", saved["id"]},
                           {"patientId", patient},
                           {"lastName", "Nováková"},
                           {"firstName", "Eva"},
                           {"relationship", ""},
                           {"street", ""},
                           {"city", "Brno"},
                           {"zip", ""},
                           {"phone", "603 111 222"},
                           {"email", ""},
                           {"status", "Aktivní"}}));
    // Blank texts are stored as NULL although the reply shows them as empty strings.
    EXPECT_THAT(rows("SELECT prijmeni, jmeno, vztah, ulice, obec, psc, telefon, email, status FROM pacient_kontakty"),
                ElementsAre("Nováková|Eva|NULL|NULL|Brno|NULL|603 111 222|NULL|Aktivní"));

    const json changed =
        call("save_patient_contact", contact({{"id", saved["id"]}, {"patientId", patient}, {"status", " Neaktivní "}}));
    EXPECT_EQ(changed["status"], "Neaktivní");
    // This repeats the stored values exactly. MariaDB by default counts only changed rows as
    // affected, so a save that changes nothing must not be mistaken for one whose row is gone.
    EXPECT_EQ(call("save_patient_contact",
                   contact({{"id", saved["id"]}, {"patientId", patient}, {"status", "Neaktivní"}}))["id"],
              saved["id"]);
    EXPECT_EQ(count("pacient_kontakty"), 1);

    EXPECT_EQ(call("delete_patient_contact", {{"contactId", saved["id"]}}), nullptr);
    EXPECT_EQ(error_of("delete_patient_contact", {{"contactId", saved["id"]}}),
              "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.");
    EXPECT_EQ(count("pacient_kontakty"), 0);
}

TEST_F(ContactsTest, NeverOverwritesAnotherPatientsContact) {
    const std::int64_t patient = add_patient();
    const std::int64_t other = add_patient("Svoboda", "800101/0003");
    const json theirs = call("save_patient_contact", contact({{"patientId", other}}));
    const auto before = checksums();
    const std::string not_found =
        "Chyba při aktualizaci kontaktní osoby: záznam už v databázi není (mezitím jej mohl smazat jiný uživatel)";
    EXPECT_EQ(error_of("save_patient_contact", contact({{"id", theirs["id"]}, {"patientId", patient}})),
              "Chyba při aktualizaci kontaktní osoby: kontaktní osoba patří jinému pacientovi, proto se nic "
              "neuložilo");
    EXPECT_EQ(error_of("save_patient_contact", contact({{"id", 999}, {"patientId", patient}})), deleted_elsewhere);
    // A patient deleted meanwhile is said as such, without the server's words.
    EXPECT_EQ(error_of("save_patient_contact", contact({{"patientId", 999}})), patient_deleted_elsewhere);
    EXPECT_EQ(checksums(), before);
}

TEST_F(ContactsTest, AFieldChangedElsewhereSinceItWasReadIsRefused) {
    const std::int64_t patient = add_patient();
    json read = call("save_patient_contact", contact({{"patientId", patient}}));
    // Written straight to the table, past the command, as a change from another station would
    // appear.
    db.execute("UPDATE pacient_kontakty SET telefon = '777000111'");
    json input = read;
    input["phone"] = "604222333";
    // Three values differ: "603 111 222" was read, "777000111" is stored and "604222333" is typed.
    EXPECT_THAT(error_of("save_patient_contact", {{"input", input}, {"read", read}}),
                StartsWith("Pole „Telefon“ mezitím změnila jiná stanice: nyní obsahuje „777000111“."));
    EXPECT_THAT(rows("SELECT telefon FROM pacient_kontakty"), ElementsAre("777000111"));
}

TEST_F(ContactsTest, RefusesAContactWithoutSurnameEvenWithoutDatabase) {
    Workstation offline;
    EXPECT_EQ(offline.error_of("save_patient_contact", contact({{"lastName", "  "}})),
              "Příjmení kontaktní / blízké osoby je povinný údaj.");
    // With a surname the same workstation gets as far as the missing connection, which shows that
    // the surname is checked first.
    EXPECT_EQ(offline.error_of("save_patient_contact", contact({})), "MariaDB databáze není připojena.");
    // A blank status gets a default, but an absent key fails while the input is parsed.
    json without_status = contact({});
    without_status["input"].erase("status");
    EXPECT_EQ(error_of("save_patient_contact", without_status),
              "invalid args `input` for command `save_patient_contact`: missing field `status`");
    // Input may also be an array taken by position; this one has ten of the eleven elements.
    EXPECT_THAT(error_of("save_patient_contact", {{"input", {nullptr, 1, "Nová", "", "", "", "", "", "", ""}}}),
                EndsWith("invalid length 10, expected struct SavePatientContactInput with 11 elements"));
}

}  // namespace
}  // namespace talvoran::test
