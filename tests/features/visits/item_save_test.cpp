/*
 * Checks how procedures and material items are saved, from filling in prices and dates to refusing
 * what may not be billed. The fixture stores a patient with one visit dated 2024-03-05, and its
 * helpers send a save for that patient. Later tests pass the row as it was read along with the
 * changed row, so that the command can compare both with what is stored now. Those tests must take
 * their reads before the competing change, because the stale copy is what they are about.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class ItemSaveTest : public CommandTest {
protected:
    json save_zulp(json input) {
        // The helpers that expect success set the patient unconditionally, while the one for
        // errors keeps an id the test passed.
        input["patientId"] = patient;
        return call("save_patient_zulp", {{"input", input}});
    }
    std::string zulp_error(json input) {
        if (!input.contains("patientId")) input["patientId"] = patient;
        return error_of("save_patient_zulp", {{"input", input}});
    }
    json save_procedure(json input) {
        input["patientId"] = patient;
        return call("save_patient_procedure", {{"input", input}});
    }

    const std::int64_t patient = add_patient();
    const std::int64_t visit = db.insert("navstevy", {{"pacient_id", patient}, {"datum", "2024-03-05"}});
};

TEST_F(ItemSaveTest, PricesAMaterialItemFromItsGroupsCodebookAndTakesTheVisitsDate) {
    // The visit is moved to workplace 2, so the typed workplace 5 and the typed date of 2020 can
    // be seen losing to the visit's own values.
    db.execute("INSERT INTO pracoviste (id, icz, icp, odbornost_kod, nazev) VALUES (2, '1', '2', '002', 'Druhé')");
    db.execute("UPDATE navstevy SET pracoviste_id = 2 WHERE id = ?", visit);
    db.execute("INSERT INTO cis_vzp_pzt (kod, nazev, max_uhrada_vzp) VALUES ('0012345', 'Obvaz', 18.90)");
    // The group " 3 PZT" is reduced to 3, which selects the codebook priced above, and "1,5" is
    // read as 1.5. The price is then 18.90 × 1.5 = 28.35.
    const json reply = save_zulp({{"visitId", visit},
                                  {"date", "1.1.2020"},
                                  {"workplaceId", 5},
                                  {"groupCode", " 3 PZT"},
                                  {"code", " 0012345 "},
                                  {"quantity", "1,5"},
                                  {"diagnosis", "J06.9 – Akutní infekce"},
                                  {"insuranceCode", " 20512 "}});
    // The reply shows the date day first, while the table below holds it year first. A state that
    // is NULL in the table comes back as empty text.
    EXPECT_THAT(reply, Has({{"visitId", visit},
                            {"date", "05.03.2024"},
                            {"groupCode", "3"},
                            {"code", "0012345"},
                            {"name", "Obvaz"},
                            {"quantity", "1.5"},
                            {"priceKc", "28.35"},
                            {"diagnosis", "J06.9"},
                            {"billingStatus", ""},
                            {"batchYear", ""}}));
    // The insurer code " 20512 " ends up as 2051, trimmed and cut to four characters.
    EXPECT_THAT(rows(fmt::format("SELECT datum, pracoviste_id, pojistovna_kod, cena_uhrada, stav_vyuctovani "
                                 "FROM ambulantni_zulp_zum WHERE id = {}",
                                 reply["id"].get<std::int64_t>())),
                ElementsAre("2024-03-05|2|2051|28.35|NULL"));
    // The text after the dash goes into the codebook as the name of a code it did not have, here
    // without being put into capitals.
    EXPECT_THAT(rows("SELECT kod, nazev FROM cis_mkn10 WHERE kod = 'J06.9'"), ElementsAre("J06.9|Akutní infekce"));

    // Without a visit the reply gives 0 as its id, an unreadable quantity counts as 1, and the
    // typed price is written with two decimals. The code is in no codebook, so the name stays
    // empty.
    const json typed = save_zulp({{"groupCode", "P"}, {"code", "X1"}, {"priceKc", "45"}, {"quantity", "abc"}});
    EXPECT_THAT(typed,
                Has({{"visitId", 0}, {"groupCode", "P"}, {"name", ""}, {"quantity", "1"}, {"priceKc", "45.00"}}));
}

TEST_F(ItemSaveTest, AChangeKeepsACorrectionMarkAndTheBatchLinkOnlyOfABilledItem) {
    // Three starting points: a row marked "O", and two billed rows in batches 7 and 8. Only the
    // last is saved with its billed state sent again.
    const auto released = db.insert("ambulantni_zulp_zum",
                                    {{"pacient_id", patient}, {"kod_polozky", "0000502"}, {"stav_vyuctovani", "O"}});
    const auto billed =
        db.insert("ambulantni_zulp_zum",
                  {{"pacient_id", patient}, {"kod_polozky", "0000502"}, {"stav_vyuctovani", "U"}, {"davka_cislo", 7}});
    const auto billed_again =
        db.insert("ambulantni_zulp_zum",
                  {{"pacient_id", patient}, {"kod_polozky", "0000502"}, {"stav_vyuctovani", "U"}, {"davka_cislo", 8}});

    save_zulp({{"id", released}, {"code", "0000502"}, {"priceKc", "1"}});
    save_zulp({{"id", billed}, {"code", "0000502"}, {"priceKc", "1"}});
    EXPECT_EQ(
        save_zulp(
            {{"id", billed_again}, {"code", "0000502"}, {"priceKc", "1"}, {"billingStatus", "U"}})["billingStatus"],
        "U");
    // The mark "O" survives although the input did not send it. The billed row saved without a
    // state loses both its state and batch 7, and the one saved with "U" keeps batch 8.
    EXPECT_THAT(rows("SELECT COALESCE(stav_vyuctovani, 'NULL'), COALESCE(davka_cislo, 'NULL') FROM ambulantni_zulp_zum "
                     "ORDER BY id"),
                ElementsAre("O|NULL", "NULL|NULL", "U|8"));
}

TEST_F(ItemSaveTest, RefusesMaterialUnderIrregularCareAndAnotherPatientsRows) {
    const auto other = add_patient("Svobodová", "805511/1234");
    const auto foreign_visit = db.insert("navstevy", {{"pacient_id", other}, {"datum", "2024-01-01"}});
    const auto foreign_item = db.insert("ambulantni_zulp_zum", {{"pacient_id", other}, {"kod_polozky", "0000502"}});
    // Taken after the foreign rows are in place, so any later difference must come from one of the
    // refused saves.
    const auto before = checksums();

    EXPECT_EQ(zulp_error({{"code", " "}}), "Kód položky ZULP / PZT je povinný.");
    EXPECT_EQ(zulp_error({{"id", foreign_item}, {"code", "0000502"}, {"priceKc", "1"}}),
              "Chyba při úpravě položky ZULP/PZT: položka " + std::string(another_patients_row));
    // Both the visit and the item itself are checked for their owner: a new item may not be hung
    // on another patient's visit.
    EXPECT_EQ(zulp_error({{"visitId", foreign_visit}, {"code", "0000502"}}),
              "Chyba při ukládání položky ZULP/PZT: Návštěva " + std::to_string(foreign_visit) + " " +
                  std::string(another_patients_row));
    EXPECT_EQ(
        error_of("save_patient_procedure", {{"input", {{"patientId", patient}, {"id", 999999}, {"code", "09543"}}}}),
        deleted_elsewhere);
    // Keeping `upraveno` as it was, so that the row's checksum does not depend on the clock.
    db.execute("UPDATE pacienti SET nepravidelna_pece = 1, upraveno = upraveno WHERE id = ?", patient);
    // The code is blank as well, yet the message is about irregular care, so that test comes
    // before the one for a missing code.
    EXPECT_EQ(zulp_error({{"code", ""}}),
              "U pacienta se zatrženou volbou „Nepravidelná péče“ nelze vykazovat ZULP / PZT "
              "(v dávce 05 se vykazují pouze výkony).");
    // The flag is set back because the checksums compared next cover this row too.
    db.execute("UPDATE pacienti SET nepravidelna_pece = 0, upraveno = upraveno WHERE id = ?", patient);
    EXPECT_EQ(checksums(), before);
}

TEST_F(ItemSaveTest, AFailedReadFailsTheSaveInsteadOfGuessing) {
    // Without its table the irregular-care test cannot be made, so nothing may be billed.
    db.execute("ALTER TABLE pacienti RENAME COLUMN nepravidelna_pece TO nepravidelna_pece_old");
    // A mismatch here does not end the test, so the column still gets its name back on the next
    // line.
    EXPECT_THAT(zulp_error({{"code", "0000502"}}), StartsWith("Chyba při ukládání položky ZULP/PZT: "));
    db.execute("ALTER TABLE pacienti RENAME COLUMN nepravidelna_pece_old TO nepravidelna_pece");
    EXPECT_EQ(count("ambulantni_zulp_zum"), 0);
}

TEST_F(ItemSaveTest, SavesAProcedureAndAnswersItAsTheCardReadsIt) {
    // The visit's main diagnosis is the same as the one sent below, which is why the reply leaves
    // the procedure's diagnosis empty.
    db.execute("UPDATE navstevy SET hlavni_diagnoza = 'I10' WHERE id = ?", visit);
    db.execute("INSERT INTO cis_vykony (kod, nazev, body) VALUES ('09543', 'Kontrola', 150)");
    // The code is cut to its first five digits, 09543, and a count of 0 is raised to 1.
    const json reply = save_procedure(
        {{"visitId", visit}, {"code", "0954399"}, {"count", 0}, {"diagnosis", "i10"}, {"billingStatus", "U"}});
    // Name and points come from the codebook, the date from the visit. Specialty and insurer are
    // filled in although the input has neither.
    EXPECT_THAT(reply, Has({{"visitId", visit},
                            {"date", "05.03.2024"},
                            {"code", "09543"},
                            {"name", "Kontrola"},
                            {"points", 150},
                            {"count", 1},
                            {"priceKc", ""},
                            {"diagnosis", ""},
                            {"specialty", "001"},
                            {"insuranceCode", "111"},
                            {"billingStatus", "U"}}));
    const json changed = save_procedure({{"id", reply["id"]}, {"code", "09511"}, {"count", 12}, {"priceKc", "120,5"}});
    // The count of 12 is lowered to 9. What the change leaves out is not kept: the visit link is
    // gone and the billing state is cleared. A code missing from the codebook gets a name made
    // from the code.
    EXPECT_THAT(changed, Has({{"id", reply["id"]},
                              {"visitId", 0},
                              {"count", 9},
                              {"priceKc", "120.50"},
                              {"billingStatus", ""},
                              {"name", "Výkon 09511"}}));
    EXPECT_EQ(error_of("save_patient_procedure", {{"input", {{"patientId", patient}, {"code", " "}}}}),
              "Zadejte 5místný kód výkonu.");
}

TEST_F(ItemSaveTest, AFieldOfAnItemChangedElsewhereSinceTheCardWasReadIsRefusedAndOtherFieldsMerge) {
    const auto other = another_workstation();
    // The other station stores `there` first, then this one tries `here` over its older read. Both
    // commands go through the same steps, each with a field and message of its own.
    const struct {
        std::string command;
        std::string list;
        json stored;
        std::string field;
        json there;
        json here;
        std::string refusal;
    } cases[] = {
        {"save_patient_procedure",
         "procedures",
         {{"code", "09543"}, {"date", "2024-04-02"}},
         "count",
         2,
         3,
         "Pole „Počet“ mezitím změnila jiná stanice: nyní obsahuje „2“."},
        {"save_patient_zulp",
         "zulpItems",
         {{"code", "0000502"}, {"date", "2024-04-02"}, {"priceKc", "5"}},
         "quantity",
         "2",
         "2.5",
         "Pole „Množství“ mezitím změnila jiná stanice: nyní obsahuje „2“."},
    };
    for (const auto& [command, list, stored, field, there, here, refusal] : cases) {
        json new_item = stored;
        new_item["patientId"] = patient;
        const std::int64_t id = call(command, {{"input", new_item}})["id"];
        const auto read_from = [&](Workstation& station) {
            // The card is kept in a variable because the loop walks through a part of it. Looping
            // over the call's result directly could leave the loop reading a destroyed object.
            const json card = station.call("get_patient_clinical_card", {{"patientId", patient}});
            for (json row : card[list])
                if (row["id"] == id) {
                    // A card row becomes an input by gaining the patient id. The visit is set to
                    // null, as these items were saved without one.
                    row["patientId"] = patient;
                    row["visitId"] = nullptr;
                    return row;
                }
            // Throwing stops the test at once, where an empty row would go on as if it were a new
            // item.
            throw std::runtime_error("no item");
        };
        // This read comes before the other station's save, so it still holds the old value of the
        // field.
        const json seen_here = read_from(workstation);
        json changed_there = read_from(*other);
        changed_there[field] = there;
        // If this save did not go through there would be nothing to conflict with, so the test
        // stops here instead of giving misleading results later.
        ASSERT_TRUE(other->run(command, {{"input", changed_there}, {"read", read_from(*other)}}).ok);
        const auto before = checksums();

        // The tooth would not conflict by itself, but a refusal covers the whole save, so the
        // checksums must show that it was not stored either.
        json mine = seen_here;
        mine[field] = here;
        mine["tooth"] = "6";
        EXPECT_THAT(error_of(command, {{"input", mine}, {"read", seen_here}}), StartsWith(refusal));
        EXPECT_EQ(checksums(), before) << command;

        // The tooth alone, over the item as stored now, as the page sends it.
        json tooth = read_from(workstation);
        tooth["tooth"] = "6";
        // The field now differs from the older read but equals what is stored, so it does not
        // count as a conflict. Only the tooth is written.
        EXPECT_THAT(call(command, {{"input", tooth}, {"read", seen_here}}), Has({{field, there}, {"tooth", "6"}}));
    }
}

// The care form sends what it read and reads nothing before its save: what another station or a batch stored
// meanwhile stays wherever the person left it as read, and a billing state changed since is refused, never undone.
TEST_F(ItemSaveTest, AnItemSavedFromAStaleReadKeepsWhatWasStoredMeanwhileAndNeverUndoesItsBilling) {
    // Gives a card row in the form the save commands accept, so that one copy can be edited and
    // the untouched one sent as the read.
    const auto read_of = [&](std::string_view list, std::int64_t id) {
        const json card = call("get_patient_clinical_card", {{"patientId", patient}});
        json row = with_id(card[std::string(list)], id);
        row["patientId"] = patient;
        row["visitId"] = nullptr;
        return row;
    };
    const std::int64_t material = call("save_patient_zulp", {{"input",
                                                              {{"patientId", patient},
                                                               {"code", "0000502"},
                                                               {"date", "2024-04-02"},
                                                               {"priceKc", "5"},
                                                               {"quantity", "1"}}}})["id"];
    const json material_read = read_of("zulpItems", material);
    // Written straight to the table, behind the form's back. The form's copy still says price 5
    // and knows nothing of the tooth.
    db.execute("UPDATE ambulantni_zulp_zum SET cena_uhrada = 7.5, zub = '3' WHERE id = ?", material);
    json diagnosis = material_read;
    diagnosis["diagnosis"] = "J06";
    call("save_patient_zulp", {{"input", diagnosis}, {"read", material_read}});
    // The input carried the old price of 5, but since that equals the read it counts as untouched,
    // and 7.50 and tooth 3 stay. Only the diagnosis is taken from the input.
    EXPECT_EQ(
        rows(fmt::format("SELECT cena_uhrada, zub, diagnoza_mkn10 FROM ambulantni_zulp_zum WHERE id = {}", material)),
        std::vector<std::string>{"7.50|3|J06"});
    // The price changed at both: refused, naming what it holds now.
    json priced = material_read;
    priced["priceKc"] = "9";
    // Three prices meet here: 5 was read, 9 was typed and 7.5 is stored. The message gives the
    // stored one with a decimal comma.
    EXPECT_THAT(error_of("save_patient_zulp", {{"input", priced}, {"read", material_read}}),
                StartsWith("Pole „Cena (Kč)“ mezitím změnila jiná stanice: nyní obsahuje „7,5“."));

    const std::int64_t procedure =
        call("save_patient_procedure",
             {{"input", {{"patientId", patient}, {"code", "09543"}, {"date", "2024-04-02"}}}})["id"];
    const json procedure_read = read_of("procedures", procedure);
    // A batch bills the procedure while the form is open.
    db.execute("UPDATE ambulantni_vykony SET stav_vyuctovani = 'U', davka_rok = 2024, davka_cislo = 5 WHERE id = ?",
               procedure);
    // Only the tooth is changed, and the billing state is sent as read, that is, not billed. Other
    // fields merge in this situation; the billing state is refused even when left untouched.
    json tooth = procedure_read;
    tooth["tooth"] = "11";
    const auto before = checksums();
    EXPECT_THAT(error_of("save_patient_procedure", {{"input", tooth}, {"read", procedure_read}}),
                StartsWith("Pole „Stav vyúčtování“ mezitím změnila jiná stanice: nyní obsahuje „vyúčtováno“."));
    EXPECT_EQ(checksums(), before);
    // Asked again and agreed, the same change goes of the billed state: the item stays in its batch.
    tooth["billingStatus"] = "U";
    // The state has to be raised in the read as well as in the input. With the old read the
    // command would again see a state changed elsewhere.
    json billed_read = procedure_read;
    billed_read["billingStatus"] = "U";
    call("save_patient_procedure", {{"input", tooth}, {"read", billed_read}});
    EXPECT_EQ(
        rows(fmt::format("SELECT stav_vyuctovani, davka_cislo, zub FROM ambulantni_vykony WHERE id = {}", procedure)),
        std::vector<std::string>{"U|5|11"});
    // Freed by the batch's deletion meanwhile: a change of the billed state read is refused, not billed again.
    db.execute("UPDATE ambulantni_vykony SET stav_vyuctovani = NULL, davka_rok = NULL, davka_cislo = NULL WHERE id = ?",
               procedure);
    tooth["tooth"] = "12";
    // Input and read agree on "U" while the row now holds nothing. Merging would leave the person
    // believing that the item is billed, so the save is refused.
    EXPECT_THAT(error_of("save_patient_procedure", {{"input", tooth}, {"read", billed_read}}),
                StartsWith("Pole „Stav vyúčtování“ mezitím změnila jiná stanice: je nyní prázdné."));
    // Tooth 11 from the previous save is still there, so the refused 12 was not written.
    EXPECT_EQ(
        rows(fmt::format("SELECT COALESCE(stav_vyuctovani, ''), zub FROM ambulantni_vykony WHERE id = {}", procedure)),
        std::vector<std::string>{"|11"});
}

TEST_F(ItemSaveTest, DecodesItsRecordsByKeyAndByPosition) {
    // The code is the seventh element and everything after it is left to defaults. No group is
    // given, and the reply puts the item into group 1.
    const json reply = call("save_patient_zulp", {{"input", {nullptr, patient, nullptr, nullptr, "", "", "0000502"}}});
    EXPECT_THAT(reply, Has({{"groupCode", "1"}, {"code", "0000502"}, {"visitId", 0}}));
    // The 5 fills the optional first place, so the missing patient id at index 1 is what gets
    // reported.
    EXPECT_EQ(error_of("save_patient_zulp", {{"input", {5}}}),
              "invalid args `input` for command `save_patient_zulp`: "
              "invalid length 1, expected struct SavePatientZulpInput with 14 elements");
    // Quantities travel as text, so a plain number is refused. Patient 7 need not exist, because
    // decoding fails before any lookup.
    EXPECT_EQ(error_of("save_patient_zulp", {{"input", {{"patientId", 7}, {"quantity", 2}}}}),
              "invalid args `input` for command `save_patient_zulp`: invalid type: integer `2`, expected a string");
    // Keys are case-sensitive. The misspelt one is not reported itself; the error names the
    // required field that it fails to fill.
    EXPECT_EQ(error_of("save_patient_procedure", {{"input", {{"PatientId", 7}}}}),
              "invalid args `input` for command `save_patient_procedure`: missing field `patientId`");
}

}  // namespace
}  // namespace talvoran::test
