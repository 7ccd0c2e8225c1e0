/*
 * Drives the save and delete commands for prescriptions, and the loader behind them, against a
 * real database. Tests send JSON through a workstation, then compare the reply, the refusal text
 * or the stored rows; where nothing may be written, checksums taken before and after must match.
 * Saves that also carry the state read earlier are merged three ways: what was read, what is
 * stored now and what is sent. A second workstation or a direct SQL update plays the other user,
 * and it must act between the read and the save for a conflict to arise.
 */
#include <functional>
#include <thread>

#include "core/dates.h"
#include "features/prescriptions/prescription_loader.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

// Gives the tests one patient and one valid item, with shortcuts that send input for that patient.
// Rows needed in a state that no save is meant to produce are inserted directly.
class PrescriptionSaveTest : public CommandTest {
protected:
    // Takes the input by value, since the patient is filled in when the caller left it out; the
    // caller's object stays as it was.
    json save(json input) {
        if (!input.contains("patientId")) input["patientId"] = patient;
        return call("save_patient_prescription", {{"input", input}});
    }
    // The counterpart for saves expected to fail: it returns the error text instead of the reply.
    std::string save_error(json input) {
        if (!input.contains("patientId")) input["patientId"] = patient;
        return error_of("save_patient_prescription", {{"input", input}});
    }
    // Each row comes back as one string with its columns joined by a bar, for example
    // "1|0000001|Z|1.000", in order of id, so the order of insertion shows.
    std::vector<std::string> item_rows(std::int64_t prescription_id) const {
        return rows(
            fmt::format("SELECT skupina, kod_sukl, nazev, mnozstvi FROM recept_polozky WHERE recept_id = {} "
                        "ORDER BY id",
                        prescription_id));
    }
    // Bypasses the save command and its checks. Columns not named here take the defaults of the
    // table, which is why such an item later reads as group 1 with the quantity 1.000.
    std::int64_t add_prescription(std::int64_t patient_id, const std::vector<std::string>& item_names) const {
        const auto id = db.insert("recepty", {{"pacient_id", patient_id}, {"datum_vystaveni", "2024-01-10"}});
        for (const auto& name : item_names) {
            db.insert("recept_polozky",
                      {{"recept_id", id}, {"pacient_id", patient_id}, {"kod_sukl", "0000001"}, {"nazev", name}});
        }
        return id;
    }
    // Ordered by id, so index 0 is the first name given to add_prescription.
    std::vector<std::int64_t> item_ids(std::int64_t prescription_id) const {
        return db.all<std::int64_t>("SELECT CAST(id AS SIGNED) FROM recept_polozky WHERE recept_id = ? ORDER BY id",
                                    prescription_id);
    }

    // The insurer matters: a save that sends no insurance code takes 211 from this patient.
    const std::int64_t patient = add_patient("Novák", "780121/1234", {{"pojistovna_kod", "211"}});
    const json paralen = {{"codeSukl", "0012345"}, {"name", "Paralen"}};
};

TEST_F(PrescriptionSaveTest, StoresANewPrescriptionAsTheTablesAndTheAgencyExpectIt) {
    // Nearly each value here needs cleaning. Blank texts fall back to defaults, the date and time
    // are padded, and workplace 0 is stored as 1. " 2x" gives group 2; the quantity "0" is raised
    // to 0.001, while the unreadable "abc" becomes 1.000. "12,5 Kč" is read as 12.50, the
    // 13-character code is cut to ten and also serves as the missing name, and the third line,
    // with neither code nor name, is dropped.
    const json reply = save(
        {{"docType", "  "},
         {"issueDate", "5.3.2024"},
         {"issueTime", "8:5"},
         {"repeats", 2},
         {"validityDays", " "},
         {"workplaceId", 0},
         {"noteRcp", "  "},
         {"epoukaz", {{"stavPoukazu", "X"}}},
         {"items",
          {{{"groupCode", " 2x"}, {"name", " Mast "}, {"codeSukl", ""}, {"quantity", "0"}, {"diagnosis", " j06.9 "}},
           {{"codeSukl", " 0123456789ABC "}, {"quantity", "abc"}, {"priceUnit", "12,5 Kč"}},
           {{"codeSukl", " "}, {"name", " "}}}}});

    EXPECT_THAT(reply, Has({{"docType", "Recept"},
                            {"issueDate", "05.03.2024"},
                            {"issueTime", "08:05"},
                            {"repeats", 2},
                            {"validityDays", "14"},
                            {"insuranceCode", "211"},
                            {"statusSukl", "NEODESLANO"},
                            {"epoukaz", nullptr},
                            {"items",
                             {{{"groupCode", "2"},
                               {"codeSukl", "IPLP"},
                               {"name", "Mast"},
                               {"quantity", "0.001"},
                               {"reimbursementMode", "Základní"},
                               {"diagnosis", "J06.9"}},
                              {{"groupCode", "1"},
                               {"codeSukl", "0123456789"},
                               {"name", "0123456789"},
                               {"quantity", "1.000"},
                               {"priceUnit", "12.50"}}}}}));
    // The reply formats dates for display, so the row itself is read to see the ISO date, the time
    // with seconds and NULL for the blank note. The voucher data sent with an ordinary
    // prescription is stored as NULL too.
    const auto id = reply["id"].get<std::int64_t>();
    EXPECT_THAT(rows(fmt::format("SELECT pracoviste_id, datum_vystaveni, cas_vystaveni, poznamka_rcp, epoukaz_json, "
                                 "id_sukl, stav_sukl FROM recepty WHERE id = {}",
                                 id)),
                ElementsAre("1|2024-03-05|08:05:00|NULL|NULL|NULL|NEODESLANO"));
    EXPECT_EQ(count(fmt::format("recept_polozky WHERE recept_id = {} AND pacient_id = {}", id, patient)), 2);
    // The diagnosis was sent as " j06.9 "; it enters the workplace's list trimmed and in capitals.
    EXPECT_EQ(count("pracoviste_diagnozy WHERE kod_dg = 'J06.9'"), 1);

    // Without a date the save uses today, and an insurer that was sent wins over the patient's.
    // Repeats outside the accepted range become 0 instead of being refused: 3 and -4 both give 0,
    // while 2 was kept above.
    const json today = save({{"items", {paralen}}, {"insuranceCode", " 111 "}, {"blueStripe", "ano"}, {"repeats", 3}});
    EXPECT_EQ(today["issueDate"], local_today().czech());
    EXPECT_EQ(today["insuranceCode"], "111");
    EXPECT_EQ(today["repeats"], 0);
    EXPECT_EQ(save({{"items", {paralen}}, {"repeats", -4}})["repeats"], 0);
}

TEST_F(PrescriptionSaveTest, RefusesWhatTheAgencyWouldRefuseAndWritesNothing) {
    const json item = paralen;
    const json items2 = {item, item};
    // Builds a voucher with one line. The default line carries the code 0082747, which brings in
    // the rule about wound data; cases about other rules pass their own line.
    const auto voucher = [&](json epoukaz, json first = {{"codeSukl", "0082747"}, {"quantity", "2"}}) {
        return json{{"docType", "Poukaz-B"}, {"items", {first}}, {"epoukaz", epoukaz}};
    };
    // Complete except for the wound's depth, so a refusal can be put down to that one field. The
    // approval state is in lower case on purpose, as its comparison must ignore case.
    const json filled_wound = {{"stavSchvalovani", "ke_schvaleni"},
                               {"zduvodneni", "x"},
                               {"ranaLokalizace", "a"},
                               {"ranaPopis", "b"},
                               {"ranaDelka", "1"},
                               {"ranaSirka", "2"}};
    // The refusal is the beginning of the expected error, not its whole text.
    struct Case {
        json input;
        std::string refusal;
    };
    // Two lines pass on a standard prescription but not with a blue stripe, for cannabis or on a
    // voucher, whatever the case or outer spaces of the type. The paired organ "O" demands a
    // quantity of exactly 2, so 1, 3, 2.5 and an empty one fail. With 0082747 the wound data is
    // asked for; with another code, the specification. A blocked voucher needs the patient's
    // consent first, then an 11-digit code: "123 456 789 0" has ten digits once its spaces are
    // gone.
    const std::vector<Case> cases = {
        {{{"items", {{{"codeSukl", " "}, {"name", ""}}}}}, "Recept musí obsahovat alespoň 1"},
        {{{"items", {item, item, item}}}, "Na jeden standardní recept lze předepsat maximálně 2"},
        {{{"items", items2}, {"blueStripe", 1}}, "Na recept s modrým pruhem"},
        {{{"items", items2}, {"docType", "Léčebné KONOPÍ"}}, "Na recept s modrým pruhem"},
        {{{"items", items2}, {"docType", "konopí"}}, "Na recept s modrým pruhem"},
        {{{"items", items2}, {"docType", " poukaz-o"}}, "Na recept s modrým pruhem"},
        {voucher({{"parovyOrgan", "o"}}, {{"name", "Ortéza"}, {"quantity", "1"}}), "Při volbě párového orgánu 'O'"},
        {voucher({{"parovyOrgan", "O"}}, {{"name", "Ortéza"}, {"quantity", "3"}}), "Při volbě párového orgánu 'O'"},
        {voucher({{"parovyOrgan", "O"}}, {{"name", "Ortéza"}, {"quantity", "2.5"}}), "Při volbě párového orgánu 'O'"},
        {voucher({{"parovyOrgan", "O"}}, {{"name", "Ortéza"}, {"quantity", ""}}), "Při volbě párového orgánu 'O'"},
        {voucher({{"stavSchvalovani", "ke_schvaleni"}}),
         "U poukazu odesílaného ke schválení reviznímu lékaři ZP "
         "(KE_SCHVALENI) je povinné vyplnit 'Zdůvodnění"},
        {voucher(filled_wound), "Při žádosti o signální kód vlhkého hojení ran (0082747)"},
        {voucher({{"stavSchvalovani", "KE_SCHVALENI"}, {"zduvodneni", "x"}}, item),
         "U poukazu odesílaného ke schválení reviznímu lékaři ZP (KE_SCHVALENI) je povinné vyplnit 'Specifikaci"},
        {voucher({{"blokovatProVydejnu", true}, {"vydejnaKodBlokace", "12345678901"}}),
         "Při blokaci ePoukazu pro "
         "smluvní výdejnu (poskytnutí"},
        {voucher({{"blokovatProVydejnu", true},
                  {"souhlasPacientaUrcenaVydejna", "ano"},
                  {"vydejnaKodBlokace", "123 456 789 0"}}),
         "Při blokaci ePoukazu pro smluvní výdejnu je nutné zadat 11místný"},
        // The send reads the composition, so the save refuses what it could not read.
        {{{"items", {{{"groupCode", "2"}, {"name", "Mast"}, {"iplpJson", "Acidum salicylicum 1,0"}}}}},
         "Nelze uložit složení IPLP položky Mast: složení není zapsáno jako seznam složek (JSON), ale jako jiný text."},
        {{{"items", {paralen, {{"name", "Mast"}, {"iplpJson", R"([{"name": "Vaselinum", "quantity": 50}])"}}}}},
         "Nelze uložit složení IPLP položky Mast: složka 1: údaj „množství“ musí být text."},
    };
    // One comparison after the loop is enough: a write by any of the refused saves would still
    // show in the checksums.
    const auto before = checksums();
    for (const auto& [input, refusal] : cases) EXPECT_THAT(save_error(input), StartsWith(refusal)) << input;
    EXPECT_EQ(checksums(), before);

    // The nearest accepted inputs, run after the comparison because they do write. They show that
    // the limits are not too tight: two lines, and "2,0" with a decimal comma counting as 2.
    EXPECT_NO_THROW(save({{"items", items2}}));
    EXPECT_NO_THROW(save(voucher({{"parovyOrgan", "o"}}, {{"name", "Ortéza"}, {"quantity", "2,0"}})));
    json wound = filled_wound;
    // Filling in the depth is the one change to the wound data that was refused above. The spaces
    // around the code must not hide it from the rule.
    wound["ranaHloubka"] = "0,5";
    EXPECT_NO_THROW(save(voucher(wound, {{"codeSukl", " 0082747 "}})));
}

TEST_F(PrescriptionSaveTest, StoresTheVoucherDataOfVouchersOnly) {
    // Neither state nor code is sent. The voucher gets its two default states, and a line with
    // just a name gets group 3 and a code of seven zeros.
    const json plain = save({{"docType", "Poukaz-B"}, {"items", {{{"name", "Ortéza"}}}}});
    EXPECT_THAT(plain, Has({{"epoukaz", {{"stavPoukazu", "PREDEPSANY"}, {"stavSchvalovani", "NEVYZADUJE_SCHVALENI"}}},
                            {"items", {{{"groupCode", "3"}, {"codeSukl", "0000000"}}}}}));

    // A state that was sent is kept instead of the default. The blocking code has 11 digits among
    // spaces and is stored without them.
    const json blocked = save({{"docType", "poukaz-o"},
                               {"items", {{{"name", "Brýle"}}}},
                               {"epoukaz",
                                {{"stavPoukazu", "CEKA_NA_PODKLADY"},
                                 {"blokovatProVydejnu", "ANO"},
                                 {"souhlasPacientaUrcenaVydejna", true},
                                 {"vydejnaKodBlokace", "123 4567 8901"},
                                 {"optikaTypPomucky", "BRYLE"}}}});
    EXPECT_THAT(blocked,
                Has({{"epoukaz", {{"stavPoukazu", "CEKA_NA_PODKLADY"}, {"vydejnaKodBlokace", "12345678901"}}}}));
    // Looks at the stored text, where "ANO" has become a JSON true and the unset distance is still
    // written as an empty field.
    EXPECT_THAT(rows(fmt::format("SELECT epoukaz_json FROM recepty WHERE id = {}", blocked["id"].get<std::int64_t>())),
                ElementsAre(HasSubstr(R"("optikaTypPomucky":"BRYLE","optikaVzdalenost":"","blokovatProVydejnu":true,)"
                                      R"("vydejnaKodBlokace":"12345678901")")));

    // On an ordinary prescription the same kind of data is dropped without an error, both in the
    // reply and in the row.
    const json recept = save({{"items", {paralen}}, {"epoukaz", {{"stavPoukazu", "PREDEPSANY"}}}});
    EXPECT_EQ(recept["epoukaz"], nullptr);
    EXPECT_THAT(rows(fmt::format("SELECT epoukaz_json FROM recepty WHERE id = {}", recept["id"].get<std::int64_t>())),
                ElementsAre("NULL"));
}

TEST_F(PrescriptionSaveTest, WritesTheContactDataThatWasSentBackToThePatient) {
    // Starts from known contact data, so that a field left alone can be told from one that was
    // written.
    db.execute("UPDATE pacienti SET telefon = '603', email = 'a@b.cz', notifikace_erecept = 'POSTA' WHERE id = ?",
               patient);
    const auto contact = [&] {
        return rows(fmt::format("SELECT telefon, email, notifikace_erecept FROM pacienti WHERE id = {}", patient));
    };
    // Keys that are absent from the input leave the stored values alone.
    save({{"items", {paralen}}});
    EXPECT_THAT(contact(), ElementsAre("603|a@b.cz|POSTA"));

    // Several spellings and digits map to the two stored words after trimming and ignoring case. A
    // choice that is not recognised, here "dopis", clears the column to NULL instead of keeping
    // the former value.
    const std::vector<std::pair<std::string, std::string>> choices = {
        {" e-mail ", "EMAIL"}, {"2", "EMAIL"}, {"Mail", "EMAIL"}, {"sms", "SMS"}, {"1", "SMS"}, {"dopis", "NULL"}};
    for (const auto& [choice, stored] : choices) {
        save({{"items", {paralen}}, {"ereceptNotification", choice}});
        EXPECT_THAT(contact(), ElementsAre("603|a@b.cz|" + stored)) << choice;
    }
    // The loop ended with NULL, so the choice is set again; the next save omits it and must leave
    // SMS in place.
    save({{"items", {paralen}}, {"ereceptNotification", "SMS"}});
    // An empty text is not the same as a missing key: it clears the phone to NULL. The email is
    // trimmed.
    save({{"items", {paralen}}, {"patientPhone", ""}, {"patientEmail", " c@d.cz "}});
    EXPECT_THAT(contact(), ElementsAre("NULL|c@d.cz|SMS"));
}

TEST_F(PrescriptionSaveTest, AnEditReconcilesTheLinesWithTheStoredOnes) {
    // Of the lines A and B, the edit sends back just A's id, so B has to be deleted. The second
    // line sent carries the id of a line on another prescription.
    const auto id = add_prescription(patient, {"A", "B"});
    const auto stored = item_ids(id);
    const auto other = add_prescription(patient, {"Z"});
    const auto foreign = item_ids(other).front();

    const json reply = save({{"id", id},
                             {"items",
                              {{{"id", stored[0]}, {"codeSukl", "0000001"}, {"name", "A2"}},
                               {{"id", foreign}, {"codeSukl", "0000003"}, {"name", "C"}}}}});
    EXPECT_THAT(reply, Has({{"id", id}, {"items", {{{"id", stored[0]}, {"name", "A2"}}, {{"name", "C"}}}}}));
    // An id that is not a line of this prescription is not followed: the line is inserted under an
    // id of its own.
    EXPECT_NE(reply["items"][1]["id"], foreign);
    EXPECT_THAT(item_rows(id), ElementsAre("1|0000001|A2|1.000", "1|0000003|C|1.000"));
    // The line whose id was borrowed keeps its name and its place on its own prescription.
    EXPECT_THAT(item_rows(other), ElementsAre("1|0000001|Z|1.000"));
}

TEST_F(PrescriptionSaveTest, RefusesToTouchAnotherPatientsPrescription) {
    // The saves below go out under the fixture's patient, while the prescription belongs to this
    // one.
    const auto stranger = add_patient("Svoboda", "800101/1111");
    const auto theirs = add_prescription(stranger, {"Z"});
    const auto their_item = item_ids(theirs).front();
    const auto before = checksums();

    // The phone is sent along so that the checksums also cover the patient's contact data: the
    // refusal must come before that write, or undo it.
    EXPECT_EQ(save_error({{"id", theirs},
                          {"patientPhone", "777"},
                          {"items", {{{"id", their_item}, {"codeSukl", "0000009"}, {"name", "Mine"}}}}}),
              fmt::format("Recept {}", another_patients_row));
    EXPECT_EQ(checksums(), before);

    // The deletion changes the tables, so a new set of checksums is needed for the second half. An
    // edit of a missing prescription is refused with its own message and is not turned into a new
    // one.
    db.execute("DELETE FROM recepty WHERE id = ?", theirs);
    const auto without = checksums();
    EXPECT_EQ(save_error({{"id", theirs}, {"patientPhone", "777"}, {"items", {paralen}}}),
              "Recept mezitím smazala jiná stanice; nic se neuložilo.");
    EXPECT_EQ(checksums(), without);
}

TEST_F(PrescriptionSaveTest, KeepsTheAgencyIdentifiersOfASentDocument) {
    // Identifiers given with a new prescription are trimmed and stored, but they do not make it a
    // sent one: the status stays NEODESLANO.
    const json first = save({{"items", {paralen}}, {"idSukl", " ABC123DEF456 "}, {"barcodeSukl", "BAR"}});
    const auto id = first["id"].get<std::int64_t>();
    EXPECT_THAT(first, Has({{"idSukl", "ABC123DEF456"}, {"barcodeSukl", "BAR"}, {"statusSukl", "NEODESLANO"}}));

    // As long as the document is unsent, an empty identifier clears the stored one.
    save({{"id", id}, {"items", {paralen}}, {"idSukl", ""}});
    EXPECT_THAT(rows(fmt::format("SELECT COALESCE(id_sukl, 'NULL') FROM recepty WHERE id = {}", id)),
                ElementsAre("NULL"));

    // Sets by hand the status and time of a sent document, and restores the identifier that the
    // save before has just cleared.
    db.execute(
        "UPDATE recepty SET id_sukl = 'ABC123DEF456', carovy_kod_sukl = 'BAR', stav_sukl = 'VYSTAVEN', "
        "sukl_odeslano_at = '2024-03-05 10:00:00' WHERE id = ?",
        id);
    // Now blank identifiers are ignored and the stored pair survives; without this, a form that
    // does not show them would wipe them on each edit.
    EXPECT_THAT(save({{"id", id}, {"items", {paralen}}, {"idSukl", " "}, {"barcodeSukl", ""}}),
                Has({{"idSukl", "ABC123DEF456"}, {"barcodeSukl", "BAR"}, {"suklSentAt", "05.03.2024 10:00"}}));
    // A new identifier that is not blank still replaces the old one, even on a sent document.
    EXPECT_THAT(save({{"id", id}, {"items", {paralen}}, {"idSukl", "NEW"}}), Has({{"idSukl", "NEW"}}));
}

TEST_F(PrescriptionSaveTest, TwoWorkstationsEditingOnePrescriptionLeaveOneOfTheirVersions) {
    const auto id = add_prescription(patient, {"A"});
    const auto other = another_workstation();
    // The lines are sent without ids, so each save replaces the stored pair with two new lines. If
    // two saves could interleave, a mix such as X1 with Y2, or four lines, might be left.
    const auto edit = [&](Workstation& workstation, const std::string& name) {
        for (int round = 0; round < 10; ++round) {
            workstation.call(
                "save_patient_prescription",
                {{"input",
                  {{"id", id},
                   {"patientId", patient},
                   {"items", {{{"name", name + "1"}}, {{"codeSukl", "0000002"}, {"name", name + "2"}}}}}}});
        }
    };
    // Each thread has a workstation to itself. The join must come before the rows are read, and
    // before the lambda and the ids that the thread refers to go out of scope.
    std::thread first([&] { edit(workstation, "X"); });
    edit(*other, "Y");
    first.join();

    const auto names = rows(fmt::format("SELECT nazev FROM recept_polozky WHERE recept_id = {} ORDER BY id", id));
    // Which station saves last is left to chance, so either pair is right as long as it is
    // complete.
    EXPECT_THAT(names, testing::AnyOf(ElementsAre("X1", "X2"), ElementsAre("Y1", "Y2")));
}

TEST_F(PrescriptionSaveTest, AHeaderFieldChangedElsewhereSinceItWasReadIsRefusedAndOtherFieldsPass) {
    const auto id = add_prescription(patient, {"A"});
    // What the page had loaded. Passed beside the input, it lets the save tell a field changed
    // here from one changed elsewhere.
    const json read = {{"id", id}, {"patientId", patient}, {"noteRcp", ""}, {"validityDays", "14"}};
    // Starts from the same header values as the read and lays the changes over them, so a field
    // that is not named counts as untouched. It returns the whole reply, because some of these
    // saves are meant to be refused.
    const auto change = [&](const json& changes) {
        json input = {
            {"id", id}, {"patientId", patient}, {"noteRcp", ""}, {"validityDays", "14"}, {"items", {{{"name", "A"}}}}};
        input.update(changes);
        return workstation.run("save_patient_prescription", {{"input", input}, {"read", read}});
    };
    // Plays the other station. The table holds a single prescription here, so no condition is
    // needed.
    db.execute("UPDATE recepty SET poznamka_rcp = 'Užívat po jídle'");
    // Three different values meet: read as empty, stored as "Užívat po jídle", sent as "Nalačno".
    // Taking either side would lose a change, so the save is refused and quotes the stored text.
    const Reply refused = change({{"noteRcp", "Nalačno"}});
    EXPECT_THAT(refused.text,
                StartsWith("Pole „Poznámka k dokladu“ mezitím změnila jiná stanice: nyní obsahuje „Užívat po jídle“."));
    EXPECT_THAT(rows("SELECT poznamka_rcp FROM recepty"), ElementsAre("Užívat po jídle"));
    // The validity was left alone elsewhere: its change goes in, and the note that the page took from the stored
    // document stays.
    EXPECT_TRUE(change({{"validityDays", "30"}, {"noteRcp", "Užívat po jídle"}}).ok);
    // The validity was 14 both when read and in the row, so 30 is written. The note differs from
    // its read value but equals the stored one, which is no conflict.
    EXPECT_THAT(rows("SELECT CONCAT(platnost_dnu, '|', poznamka_rcp) FROM recepty"), ElementsAre("30|Užívat po jídle"));
}

// The contact data that the form sends beside the prescription: a phone sent as read keeps what another station
// stored meanwhile, one changed here is written.
TEST_F(PrescriptionSaveTest, TheContactDataSentAsReadKeepWhatAnotherStationStoredMeanwhile) {
    const auto id = add_prescription(patient, {"A"});
    db.execute("UPDATE pacienti SET telefon = '601111222', email = 'a@b.cz' WHERE id = ?", patient);
    // Matches the row as it stands at this moment; the update that follows makes this read out of
    // date.
    const json read = {{"id", id},
                       {"patientId", patient},
                       {"noteRcp", ""},
                       {"items", {{{"name", "A"}}}},
                       {"patientPhone", "601111222"},
                       {"patientEmail", "a@b.cz"}};
    db.execute("UPDATE pacienti SET telefon = '777999888', email = 'c@d.cz' WHERE id = ?", patient);

    json input = read;
    input["noteRcp"] = "Nalačno";
    input["patientEmail"] = "e@f.cz";
    ASSERT_TRUE(workstation.run("save_patient_prescription", {{"input", input}, {"read", read}}).ok);
    // The phone was sent as read, so the stored number stays. The email changed on both sides is
    // overwritten with the one sent here, where a header field in the same position is refused.
    EXPECT_THAT(rows("SELECT CONCAT(telefon, '|', email) FROM pacienti"), ElementsAre("777999888|e@f.cz"));
    EXPECT_THAT(rows("SELECT poznamka_rcp FROM recepty"), ElementsAre("Nalačno"));
}

// A voucher saved from what its screen read: what the status check wrote into its data meanwhile and the document's
// insurer stay beside this station's change; a value of the data changed at both is refused, nothing written.
TEST_F(PrescriptionSaveTest, AVoucherSavedFromItsReadKeepsWhatTheStatusCheckWroteMeanwhile) {
    const json stored =
        save({{"docType", "Poukaz-B"}, {"items", {{{"name", "Ortéza"}}}}, {"epoukaz", {{"zduvodneni", "Po úrazu"}}}});
    const std::int64_t id = stored["id"];
    // Built from the reply of the first save, so its voucher data is exactly what was stored
    // before the next change.
    json read = {{"id", id},
                 {"patientId", patient},
                 {"docType", "Poukaz-B"},
                 {"insuranceCode", stored["insuranceCode"]},
                 {"items", stored["items"]},
                 {"epoukaz", stored["epoukaz"]}};
    // Changes two values inside the JSON and the insurer beside it, directly in the row. Both
    // sides will thus have changed the same column, and the merge has to go by the fields within
    // it.
    json answered = stored["epoukaz"];
    answered["stavPoukazu"] = "SCHVALENY";
    answered["zadankaZp"] = "ZP-42";
    db.execute("UPDATE recepty SET epoukaz_json = ?, pojistovna_kod = '111' WHERE id = ?", answered.dump(), id);

    // Still holds the old state, the old insurer and an empty approval number. Since these equal
    // the read, they must not overwrite the newer values.
    json input = read;
    input["noteRcp"] = "Kontrola za měsíc";
    input["epoukaz"]["poznamkaProZp"] = "Pacient chodí o berlích";
    ASSERT_TRUE(workstation.run("save_patient_prescription", {{"input", input}, {"read", read}}).ok);
    // Fetched again through the clinical card, so the merged values are seen as a later reader
    // gets them.
    const json now = with_id(call("get_patient_clinical_card", {{"patientId", patient}})["prescriptions"], id);
    EXPECT_THAT(now, Has({{"insuranceCode", "111"},
                          {"noteRcp", "Kontrola za měsíc"},
                          {"epoukaz",
                           {{"stavPoukazu", "SCHVALENY"},
                            {"zadankaZp", "ZP-42"},
                            {"zduvodneni", "Po úrazu"},
                            {"poznamkaProZp", "Pacient chodí o berlích"}}}}));

    const auto before = checksums();
    // The approval number was empty when read, is ZP-42 in the row and is now sent as ZP-7. The
    // other changes in this input equal what is stored already, so this field alone causes the
    // refusal.
    input["epoukaz"]["zadankaZp"] = "ZP-7";
    const Reply refused = workstation.run("save_patient_prescription", {{"input", input}, {"read", read}});
    EXPECT_THAT(refused.text, StartsWith("Pole „Číslo schválení ZP“ mezitím změnila jiná stanice: nyní obsahuje "
                                         "„ZP-42“."));
    EXPECT_EQ(checksums(), before);
}

/// Two stations read one prescription with two items; the other saves its change, then this one saves its own from
/// the same read.
class ItemsOfOneReadTest : public PrescriptionSaveTest {
protected:
    using Edit = std::function<void(json&)>;

    // The edit works on a copy and the fixture's read is left unchanged, so successive saves from
    // either station are compared with the same starting point.
    Reply save_from_read(Workstation& station, const Edit& edit) const {
        json input = read;
        edit(input);
        return station.run("save_patient_prescription", {{"input", input}, {"read", read}});
    }
    // A dosage stored as NULL shows as an empty part between the bars, as in "Ibalgin||2.000";
    // without COALESCE the whole CONCAT would be NULL.
    std::vector<std::string> stored_items() const {
        return rows(
            fmt::format("SELECT CONCAT(nazev, '|', COALESCE(davkovani_ds, ''), '|', mnozstvi) FROM "
                        "recept_polozky WHERE recept_id = {} ORDER BY id",
                        read["id"].get<std::int64_t>()));
    }

    /// The document as the card gives it, in the form that its save takes.
    json read = [this] {
        // Saved when the fixture is set up. That works because the patient is a member of the base
        // class and so exists before this one.
        json row = save({{"items",
                          {{{"codeSukl", "0012345"}, {"name", "Paralen"}, {"dosageDs", "1-0-0"}},
                           {{"codeSukl", "0054321"}, {"name", "Ibalgin"}, {"quantity", "1"}}}}});
        json items = json::array();
        // Copied one by one, since the parent's id is part of the items in the reply but is left
        // out of those sent back.
        for (json item : row["items"]) {
            item.erase("receptId");
            items.push_back(item);
        }
        return json{{"id", row["id"]}, {"patientId", patient}, {"items", items}};
    }();
    const std::unique_ptr<Workstation> other = another_workstation();
};

TEST_F(ItemsOfOneReadTest, AnItemFieldChangedOnBothStationsIsRefusedNamingTheItemAndOtherChangesMerge) {
    // The other station goes first, which puts this station's read out of date for the first
    // item's dosage.
    ASSERT_TRUE(save_from_read(*other, [](json& input) { input["items"][0]["dosageDs"] = "1-0-1"; }).ok);
    const auto before = checksums();
    // The conflict is in the dosage alone, but the second item's quantity and the note must be
    // held back with it: a save is written whole or not at all.
    const Reply refused = save_from_read(workstation, [](json& input) {
        input["items"][0]["dosageDs"] = "0-0-1";
        input["items"][1]["quantity"] = "2";
        input["noteRcp"] = "Nalačno";
    });
    EXPECT_THAT(refused.text, StartsWith("U položky „Paralen“: pole „Dávkování (D.S.)“ mezitím změnila jiná stanice: "
                                         "nyní obsahuje „1-0-1“. Nic nebylo uloženo"));
    EXPECT_EQ(checksums(), before);

    // Other fields of the same read go in, the same item's quantity among them, and the other's dosage stays.
    EXPECT_TRUE(save_from_read(workstation, [](json& input) {
                    input["items"][0]["quantity"] = "3";
                    input["items"][1]["quantity"] = "2,0";
                }).ok);
    // The first item now combines both stations: the dosage 1-0-1 from the other and the quantity
    // 3 from this one.
    EXPECT_THAT(stored_items(), ElementsAre("Paralen|1-0-1|3.000", "Ibalgin||2.000"));
}

TEST_F(ItemsOfOneReadTest, AnItemDeletedOrAddedElsewhereIsNeitherWrittenBackNorLost) {
    // For each case the change elsewhere is saved first and must succeed; the change here then
    // starts from the older read and must be refused. The stored lines expected afterwards are
    // those the other station left. A line name with braces is filled with Ibalgin's id, and an
    // empty one stands for the item added elsewhere.
    const struct {
        std::string what;
        Edit elsewhere;
        Edit here;
        std::string refusal;
        std::vector<std::string> stored;
        /// What the refusal names beside its sentence: its kind, the line by its list and id, and a field of it.
        RefusalKind kind;
        std::string line_named;
    } cases[] = {
        {"changed here, deleted elsewhere",
         [](json& input) { input["items"].erase(1); },
         [](json& input) { input["items"][1]["quantity"] = "4"; },
         "Položku „Ibalgin“, kterou jste upravili, mezitím jiná stanice z dokladu odebrala. Nic nebylo uloženo",
         {"Paralen|1-0-0|1.000"},
         RefusalKind::deleted_elsewhere,
         "items.{}"},
        {"deleted here, changed elsewhere",
         [](json& input) { input["items"][1]["dosageDs"] = "při bolesti"; },
         [](json& input) { input["items"].erase(1); },
         "Položku „Ibalgin“, kterou jste odebrali, mezitím změnila jiná stanice: pole „Dávkování (D.S.)“ nyní "
         "obsahuje „při bolesti“. Nic nebylo uloženo",
         {"Paralen|1-0-0|1.000", "Ibalgin|při bolesti|1.000"},
         RefusalKind::changed_elsewhere,
         "items.{}.dosageDs"},
        // The quantity as its field shows it, not as the row keeps it.
        {"deleted here, its quantity changed elsewhere",
         [](json& input) { input["items"][1]["quantity"] = "2,5"; },
         [](json& input) { input["items"].erase(1); },
         "Položku „Ibalgin“, kterou jste odebrali, mezitím změnila jiná stanice: pole „Množství“ nyní obsahuje „2,5“. "
         "Nic nebylo uloženo",
         {"Paralen|1-0-0|1.000", "Ibalgin||2.500"},
         RefusalKind::changed_elsewhere,
         "items.{}.quantity"},
        {"one added elsewhere, one added here: three on a prescription",
         [](json& input) {
             // Replacing the second item keeps the other station's document at two lines, so its
             // own save is allowed.
             input["items"].erase(1);
             input["items"].push_back({{"codeSukl", "0099999"}, {"name", "Nurofen"}});
         },
         [](json& input) {
             // Here, too, two lines are sent, but the merge would hold Paralen, Nurofen and
             // Aspirin: three, where two are the limit.
             input["items"].erase(1);
             input["items"].push_back({{"codeSukl", "0088888"}, {"name", "Aspirin"}});
         },
         "Jiná stanice mezitím na doklad přidala „Nurofen“; s položkami, které ukládáte, by jich doklad měl 3.",
         {"Paralen|1-0-0|1.000", "Nurofen||1.000"},
         RefusalKind::changed_elsewhere,
         ""},
    };
    for (const auto& one : cases) {
        // The case before has changed the lines, so they are put back under their original ids;
        // with new ids, the shared read would no longer match them. The quantity is left to the
        // table's default of 1.000, the value both items had when read.
        db.execute("DELETE FROM recept_polozky WHERE recept_id = ?", read["id"].get<std::int64_t>());
        for (const auto& item : read["items"]) {
            db.insert("recept_polozky", {{"id", item["id"].get<std::int64_t>()},
                                         {"recept_id", read["id"].get<std::int64_t>()},
                                         {"pacient_id", patient},
                                         {"kod_sukl", item["codeSukl"].get<std::string>()},
                                         {"nazev", item["name"].get<std::string>()},
                                         {"davkovani_ds", item["dosageDs"].get<std::string>()}});
        }
        ASSERT_TRUE(save_from_read(*other, one.elsewhere).ok) << one.what;
        const Reply refused = save_from_read(workstation, one.here);
        EXPECT_THAT(refused.text, StartsWith(one.refusal)) << one.what;
        EXPECT_THAT(stored_items(), testing::ElementsAreArray(one.stored)) << one.what;
        EXPECT_EQ(refused.refusal.kind, one.kind) << one.what;
        // Checked as a requirement, since the first field is looked up right below and an empty
        // list has none.
        ASSERT_EQ(refused.refusal.fields.size(), 1u) << one.what;
        // The item added elsewhere is named by its own new id.
        const std::string line_named =
            one.line_named.empty()
                ? fmt::format("items.{}", db.one<std::int64_t>("SELECT CAST(id AS SIGNED) FROM recept_polozky WHERE "
                                                               "nazev = 'Nurofen'"))
                : fmt::format(fmt::runtime(one.line_named), read["items"][1]["id"].get<std::int64_t>());
        // The key joins the list, the line's id and, where one field is to blame, its name. For a
        // deleted or an added item it ends at the id.
        EXPECT_EQ(refused.refusal.fields[0].key, line_named) << one.what;
    }

    // What neither changed follows the other: its deletion stands, and what it added stays beside what is added here.
    const Reply merged = save_from_read(workstation, [](json& input) { input["items"][0]["quantity"] = "2"; });
    // The loop left Paralen and Nurofen stored. This station still sends Ibalgin, but as it was
    // read, so the line is not created again.
    ASSERT_TRUE(merged.ok);
    EXPECT_THAT(stored_items(), ElementsAre("Paralen|1-0-0|2.000", "Nurofen||1.000"));
    // A save that changed no item sends them as stored now, the one added elsewhere among them.
    const json stored_now = json::parse(merged.text);
    // Reshapes the reply into the form that a save takes, as the fixture does for its read.
    json now = json::array();
    for (json item : stored_now["items"]) {
        item.erase("receptId");
        now.push_back(item);
    }
    // The read passed along is still the first one, without Nurofen and with Ibalgin. Nurofen in
    // the input must be recognised by its id as the stored line, not counted as another addition.
    const Reply unchanged = save_from_read(workstation, [&](json& input) {
        input["items"] = now;
        input["noteRcp"] = "Nalačno";
    });
    EXPECT_TRUE(unchanged.ok) << unchanged.text;
    EXPECT_THAT(stored_items(), ElementsAre("Paralen|1-0-0|2.000", "Nurofen||1.000"));
}

TEST_F(PrescriptionSaveTest, ASaveThatFailsPartWayLeavesNothingBehind) {
    const auto id = add_prescription(patient, {"A", "B"});
    const auto stored = item_ids(id);
    // One edit that makes all three kinds of line writes: A is updated, B is left out and so
    // deleted, and C is inserted.
    const json edit = {{"id", id},
                       {"patientPhone", "777"},
                       {"items", {{{"id", stored[0]}, {"name", "A2"}}, {{"codeSukl", "0000002"}, {"name", "C"}}}}};
    // The phone and the diagnosis cause writes outside the prescription's own tables, which a
    // failure must undo as well.
    const json fresh = {{"patientPhone", "777"}, {"items", {paralen, {{"name", "D"}, {"diagnosis", "K29"}}}}};
    // Each case names the write that is made to fail, an input that reaches it and the start of
    // the message. An insert and a delete of lines carry different texts, so the message tells
    // which step broke.
    const std::vector<std::tuple<std::string, json, std::string>> cases = {
        {"INSERT ON recept_polozky", fresh, "Chyba při ukládání položky receptu: "},
        {"INSERT ON recept_polozky", edit, "Chyba při ukládání položky receptu: "},
        {"UPDATE ON recept_polozky", edit, "Chyba při úpravě položky receptu: "},
        {"DELETE ON recept_polozky", edit, "Chyba při úpravě položky receptu: "},
        {"UPDATE ON recepty", edit, "Chyba při úpravě hlavičky receptu: "},
        {"INSERT ON recepty", fresh, "Chyba při ukládání hlavičky receptu: "},
    };
    const auto before = checksums();
    for (const auto& [write, input, error] : cases) {
        // Forces the one named write to fail; the writes made before it in the same save then have
        // to be rolled back.
        fail_on(write);
        const std::string text = save_error(input);
        EXPECT_THAT(text, StartsWith(error)) << write;
        // The cause from the database is kept at the end of the message, behind the sentence for
        // the user.
        EXPECT_THAT(text, EndsWith("forced failure")) << write;
        EXPECT_EQ(checksums(), before) << write;
        // Has to run before the next case, which may need the write blocked here to reach its own.
        stop_failing();
    }
}

TEST_F(PrescriptionSaveTest, DeletesAPrescriptionWithItsLines) {
    const auto id = add_prescription(patient, {"A", "B"});
    // A second prescription of the same patient shows that the deletion goes by prescription and
    // not by patient.
    const auto kept = add_prescription(patient, {"C"});
    EXPECT_EQ(call("delete_patient_prescription", {{"prescriptionId", id}}), nullptr);
    EXPECT_EQ(count(fmt::format("recepty WHERE id = {}", id)), 0);
    EXPECT_EQ(count(fmt::format("recept_polozky WHERE recept_id = {}", id)), 0);
    EXPECT_EQ(count(fmt::format("recept_polozky WHERE recept_id = {}", kept)), 1);
    // A repeated deletion is reported, not passed over as a success. An id sent as text is refused
    // for its type in the check after this one.
    EXPECT_EQ(error_of("delete_patient_prescription", {{"prescriptionId", id}}),
              "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.");
    EXPECT_THAT(error_of("delete_patient_prescription", {{"prescriptionId", "1"}}),
                StartsWith("invalid args `prescriptionId` for command `delete_patient_prescription`: "));

    // With the header's deletion failing, the line must still be there, so the removal of the
    // lines and of the header stand or fall together.
    fail_on("DELETE ON recepty");
    EXPECT_THAT(error_of("delete_patient_prescription", {{"prescriptionId", kept}}),
                testing::AllOf(StartsWith("Chyba při mazání receptu: "), EndsWith("forced failure")));
    EXPECT_EQ(count(fmt::format("recept_polozky WHERE recept_id = {}", kept)), 1);
}

TEST_F(PrescriptionSaveTest, LoadsStoredRowsWithTheirDefaults) {
    // Stores an empty status beside an identifier, and voucher text with something after its
    // closing brace.
    const auto id = db.insert("recepty", {{"pacient_id", patient},
                                          {"stav_sukl", ""},
                                          {"id_sukl", "X1"},
                                          {"epoukaz_json", R"({"stavPoukazu":"A"} trailing)"}});
    // Set afterwards, so that the loader meets real NULLs and not the defaults of the columns.
    db.execute("UPDATE recepty SET platnost_dnu = NULL, pocet_opakovani = NULL WHERE id = ?", id);
    // The line with the higher id is inserted first, so the expected order A, B can come from the
    // ids but not from the order of insertion.
    db.insert("recept_polozky", {{"id", 100}, {"recept_id", id}, {"kod_sukl", "2"}, {"nazev", "B"}, {"skupina", "3"}});
    db.insert("recept_polozky", {{"id", 50}, {"recept_id", id}, {"kod_sukl", "1"}, {"nazev", "A"}});

    const auto row = prescriptions::load_prescription_with_items(db, id);
    // An empty status is derived from the identifier: with X1 present the document counts as
    // issued, and once the identifier is emptied below it counts as unsent.
    EXPECT_EQ(row.status_sukl, "VYSTAVEN");
    EXPECT_EQ(row.validity_days, "14");
    EXPECT_EQ(row.repeats, 0);
    EXPECT_EQ(row.doc_type, "Recept");
    // Voucher text that cannot be read gives a prescription without voucher data; the load itself
    // does not fail.
    EXPECT_FALSE(row.epoukaz);
    ASSERT_EQ(row.items.size(), 2u);
    EXPECT_EQ(row.items[0].name, "A");
    EXPECT_EQ(row.items[0].price_unit, "0.00");
    EXPECT_EQ(row.items[0].reimbursement_mode, "Základní");
    EXPECT_EQ(row.items[1].group_code, "3");

    db.execute("UPDATE recepty SET id_sukl = '', epoukaz_json = '[]' WHERE id = ?", id);
    const auto unsent = prescriptions::load_prescription_with_items(db, id);
    EXPECT_EQ(unsent.status_sukl, "NEODESLANO");
    // An empty array is readable, so there is a voucher here, with default fields.
    EXPECT_TRUE(unsent.epoukaz);

    EXPECT_EQ(failure_of([&] { prescriptions::load_prescription_with_items(db, -5); }),
              "Recept #-5 nebyl v databázi nalezen: záznam už v databázi není (mezitím jej mohl smazat jiný uživatel)");
    // Lines that cannot be read must not pass for a prescription without lines.
    db.execute("ALTER TABLE recept_polozky RENAME COLUMN iplp_json TO iplp_json_old");
    // Renaming a column makes the query for the lines fail while the header can still be read. The
    // loader has to report the error with the database's own text and not return an empty list.
    EXPECT_THAT(
        failure_of([&] { prescriptions::load_prescription_with_items(db, id); }),
        testing::Optional(StartsWith(fmt::format("Položky receptu #{} se nepodařilo přečíst, recept proto nelze "
                                                 "zobrazit ani odeslat. Podrobnosti: error returned from "
                                                 "database: 1054 (42S22): Unknown column",
                                                 id))));
    // Gives the column its name back, since the loader's query depends on it.
    db.execute("ALTER TABLE recept_polozky RENAME COLUMN iplp_json_old TO iplp_json");
}

TEST_F(PrescriptionSaveTest, RunsNoSchemaUpkeepOnALaterSave) {
    // Runs outside the counted block, so schema work done by a first save is not held against the
    // later one.
    const json first = save({{"items", {paralen}}});
    // The edit adds a compounded line and a diagnosis to reach more of the save's code. The check
    // for more than zero statements guards against a counter that recorded nothing, with which the
    // zero for DDL would prove nothing.
    const StatementCounts later = server.count_statements([&] {
        save({{"id", first["id"]}, {"items", {paralen, {{"name", "Mast"}, {"diagnosis", "L20"}}}}});
    });
    EXPECT_EQ(later.ddl, 0);
    EXPECT_GT(later.statements, 0);
}

}  // namespace
}  // namespace talvoran::test
