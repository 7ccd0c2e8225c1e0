/*
 * Checks two aids for writing prescriptions: the Magistraliter templates, which are saved, listed
 * and deleted, and the list of the lines prescribed most often, counted from recept_polozky. A
 * template with an id of zero or below is added, and one with a positive id changes that row.
 * Saving answers null, so the tests learn ids from the list. The template tests go on from
 * ordinary use to changes made elsewhere, input of the wrong shape and failing statements.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class MagistraliterTemplateTest : public CommandTest {
protected:
    // The spaces around the formula, the dosage and the reimbursement are deliberate, so that each
    // save also tries the trimming. The quantity is text, as a person would type it.
    json template_of(std::int64_t id, const std::string& name, const std::string& quantity) const {
        return {{"id", id},
                {"name", name},
                {"formula", " Rp. "},
                {"dosageDs", " 2x denně "},
                {"quantity", quantity},
                {"reimbursementType", " Základní "},
                {"notes", ""}};
    }
};

TEST_F(MagistraliterTemplateTest, KeepsTemplatesTrimmedWithTheirQuantityAsTyped) {
    // A decimal comma is accepted: 2,5 is listed as 2.50.
    EXPECT_EQ(call("save_magistraliter_template", {{"item", template_of(0, " Mast ", "2,5")}}), nullptr);
    // The id of -1 adds a template, and a second Mast is allowed, so names need not be unique. A
    // quantity that is not a number becomes 1.00.
    call("save_magistraliter_template", {{"item", template_of(-1, "Mast", "abc")}});
    // A name of spaces is stored empty and not refused. The space before the 2 is enough for the
    // quantity to be listed as 1.00.
    call("save_magistraliter_template", {{"item", template_of(0, "   ", " 2")}});
    // The same item by position, seven values in the order of template_of; the empty quantity also
    // becomes 1.00.
    call("save_magistraliter_template", {{"item", json::array({0, "Zásyp", "Rp.", "", "", "", "pozn."})}});
    // Written past the command with NULLs, for which the list must still give a quantity of 1.00
    // and the basic reimbursement.
    db.execute(
        "INSERT INTO magistraliter_sablony (nazev, rozpis, mnozstvi, typ_uhrady) VALUES ('Zzz', '', NULL, NULL)");

    const json listed = call("get_magistraliter_templates");
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_THAT(listed, Has({{{"name", ""}, {"quantity", "1.00"}},
                             {{"name", "Mast"},
                              {"formula", "Rp."},
                              {"dosageDs", "2x denně"},
                              {"quantity", "2.50"},
                              {"reimbursementType", "Základní"}},
                             {{"name", "Mast"}, {"quantity", "1.00"}},
                             {{"name", "Zásyp"}, {"notes", "pozn."}, {"quantity", "1.00"}},
                             {{"name", "Zzz"}, {"quantity", "1.00"}, {"reimbursementType", "Základní"}}}));
    // The list goes by name, and of two equal names the older comes first. The lines below rely on
    // this to take the template saved first.
    EXPECT_LT(listed[1]["id"], listed[2]["id"]);

    const auto id = listed[1]["id"].get<std::int64_t>();
    // An exponent is read as a number too: 1e1 is stored as 10.00.
    call("save_magistraliter_template", {{"item", template_of(id, "Mast nová", "1e1")}});
    // A positive id without a row is refused and not added, which the count of 5 below confirms.
    EXPECT_EQ(error_of("save_magistraliter_template", {{"item", template_of(9999, "Nikdo", "1")}}),
              "Záznam mezitím smazala jiná stanice; nic se neuložilo.");
    EXPECT_THAT(rows(fmt::format("SELECT nazev, mnozstvi FROM magistraliter_sablony WHERE id = {}", id)),
                ElementsAre("Mast nová|10.00"));
    EXPECT_EQ(count("magistraliter_sablony"), 5);

    EXPECT_EQ(call("delete_magistraliter_template", {{"id", id}}), nullptr);
    // Deleting the same template twice is an error, so the second person learns that it was
    // already gone.
    EXPECT_EQ(error_of("delete_magistraliter_template", {{"id", id}}),
              "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.");
    EXPECT_EQ(count("magistraliter_sablony"), 4);
}

TEST_F(MagistraliterTemplateTest, AFieldChangedElsewhereSinceTheListWasReadIsRefusedAndOtherFieldsPass) {
    call("save_magistraliter_template", {{"item", template_of(0, "Mast", "1")}});
    const json read = call("get_magistraliter_templates").at(0);
    const auto other = another_workstation();
    // Both stations send the same read, the template as it stood before either change, and lay
    // their own changes over it. The result of run holds ok and text, so one helper serves the
    // saves that pass and those that are refused.
    const auto save = [&](Workstation& station, const json& changes) {
        json item = read;
        item.update(changes);
        return station.run("save_magistraliter_template", {{"item", item}, {"read", read}});
    };
    ASSERT_TRUE(save(*other, {{"dosageDs", "3x denně"}, {"quantity", "2,5"}}).ok);
    const auto before = checksums();
    EXPECT_THAT(save(workstation, {{"dosageDs", "1x denně"}}).text,
                StartsWith("Pole „Dávkování (D.S.)“ mezitím změnila jiná stanice: nyní obsahuje „3x denně“."));
    // The message writes the quantity with a decimal comma, although it is stored as 2.50.
    EXPECT_THAT(save(workstation, {{"quantity", "3"}}).text,
                StartsWith("Pole „Množství“ mezitím změnila jiná stanice: nyní obsahuje „2,5“."));
    EXPECT_EQ(checksums(), before);
    // The page sends the other's values of the fields that the person left alone.
    EXPECT_TRUE(save(workstation, {{"dosageDs", "3x denně"}, {"quantity", "2.50"}, {"notes", "Na noc"}}).ok);
    // Dosage and quantity differ from what was read but equal what is stored, so they are no
    // conflict; of the three fields only the notes change.
    EXPECT_THAT(rows("SELECT CONCAT(davkovani_ds, '|', mnozstvi, '|', poznamky) FROM magistraliter_sablony"),
                ElementsAre("3x denně|2.50|Na noc"));
}

TEST_F(MagistraliterTemplateTest, RefusesATemplateOfTheWrongShape) {
    json without_notes = template_of(0, "Mast", "1");
    without_notes.erase("notes");
    json null_name = template_of(0, "Mast", "1");
    null_name["name"] = nullptr;
    json extra = template_of(0, "Mast", "1");
    // A field the template does not know is ignored, and the save further down succeeds with it.
    extra["createdAt"] = 5;
    const std::string prefix = "invalid args `item` for command `save_magistraliter_template`: ";

    EXPECT_EQ(error_of("save_magistraliter_template", {{"item", without_notes}}), prefix + "missing field `notes`");
    EXPECT_THAT(error_of("save_magistraliter_template", {{"item", null_name}}), StartsWith(prefix + "invalid type"));
    EXPECT_THAT(error_of("save_magistraliter_template", {{"item", "Mast"}}), HasSubstr("struct MagistraliterTemplate"));
    EXPECT_THAT(error_of("save_magistraliter_template", {{"item", json::array({0, "a", "b"})}}),
                HasSubstr("invalid length 3, expected struct MagistraliterTemplate with 7 elements"));
    // None of the four refused items was stored.
    EXPECT_EQ(count("magistraliter_sablony"), 0);
    call("save_magistraliter_template", {{"item", extra}});
    EXPECT_EQ(count("magistraliter_sablony"), 1);

    fail_on("INSERT ON magistraliter_sablony");
    EXPECT_THAT(error_of("save_magistraliter_template", {{"item", extra}}),
                testing::AllOf(StartsWith("Chyba při vytváření Magistraliter šablony: "), EndsWith("forced failure")));
    fail_on("UPDATE ON magistraliter_sablony");
    // The template saved above is the first row of the table, so its id is 1. The change must
    // reach an existing row for the forced failure to be what is reported.
    extra["id"] = 1;
    EXPECT_THAT(error_of("save_magistraliter_template", {{"item", extra}}),
                testing::AllOf(StartsWith("Chyba při ukládání Magistraliter šablony: "), EndsWith("forced failure")));
}

class FrequentPrescriptionsTest : public CommandTest {
protected:
    // The rows are added one by one, so their ids rise in the order of the calls and the last call
    // holds the latest details. The pairs in other come on top of the four columns set here.
    void add_items(const std::string& code, const std::string& name, int count, const Assignments& other = {}) {
        for (int i = 0; i < count; ++i) {
            Assignments values{
                {"recept_id", prescription}, {"pacient_id", patient}, {"kod_sukl", code}, {"nazev", name}};
            values.insert(values.end(), other.begin(), other.end());
            db.insert("recept_polozky", values);
        }
    }

    const std::int64_t patient = add_patient();
    // Declared after patient, whose id it needs. All lines go to this one prescription, so
    // useCount counts lines and not prescriptions.
    const std::int64_t prescription = db.insert("recepty", {{"pacient_id", patient}});
};

TEST_F(FrequentPrescriptionsTest, OffersTheMostFrequentLinesWithTheirLatestDetails) {
    add_items("0012345", "Paralen", 2, {{"davkovani_ds", "1-0-1"}});
    // Makes 3 uses of Paralen with the two above. Its dosage and diagnosis are the ones offered,
    // as this line is the latest.
    add_items("0012345", "Paralen", 1, {{"davkovani_ds", "0-0-1"}, {"diagnoza_mkn10", "J06"}});
    // Also 3 uses, and listed before Paralen although it is added later and has the higher code.
    add_items("0099999", "Ibalgin", 3, {{"skupina", "1"}});
    add_items("0000000", "", 1);
    // Neither these five lines nor the next five, which hold only spaces, have a code or a name.
    // With 5 uses they would head the list if they were not left out.
    add_items("", "", 5);
    add_items(" ", " ", 5);
    db.execute("UPDATE recept_polozky SET uhrada_jednotka = NULL, zpusob_uhrady = NULL");

    const json lines = call("get_clinic_frequent_prescriptions");
    EXPECT_THAT(
        lines,
        Has({{{"name", "Ibalgin"}, {"useCount", 3}, {"groupCode", "1"}, {"priceUnit", "0"}, {"reimbursementMode", "I"}},
             {{"name", "Paralen"}, {"useCount", 3}, {"dosageDs", "0-0-1"}, {"diagnosis", "J06"}, {"quantity", "1.000"}},
             {{"codeSukl", "0000000"}, {"useCount", 1}}}));
    EXPECT_EQ(lines.size(), 3u);
}

TEST_F(FrequentPrescriptionsTest, KeepsTheLimitWithinItsBounds) {
    // More different codes than the highest limit of 600, so the result is cut by the limit and
    // not by a lack of lines. The number is padded to seven digits, 5 giving 0000005.
    for (int i = 0; i < 610; ++i) add_items(fmt::format("{:07}", i), "Lék", 1);
    // Without a value the limit is 300. Anything below 20 is raised to 20 and anything above 600
    // lowered to 600, while 450 passes as it is.
    const std::vector<std::pair<json, std::size_t>> cases = {{nullptr, 300}, {5, 20},     {0, 20},
                                                             {-3, 20},       {1000, 600}, {450, 450}};
    for (const auto& [limit, expected] : cases) {
        EXPECT_EQ(call("get_clinic_frequent_prescriptions", {{"limit", limit}}).size(), expected) << limit;
    }
    EXPECT_EQ(call("get_clinic_frequent_prescriptions").size(), 300u);
    // A fraction or a number sent as text is refused; it is neither rounded nor converted.
    for (const json& limit : {json(2.5), json("50")}) {
        EXPECT_THAT(error_of("get_clinic_frequent_prescriptions", {{"limit", limit}}),
                    StartsWith("invalid args `limit` for command `get_clinic_frequent_prescriptions`: "));
    }
}

}  // namespace
}  // namespace talvoran::test
