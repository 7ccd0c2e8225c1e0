/*
 * Runs the day-care price commands through a test workstation and compares both their JSON answers
 * and the rows left in `jednodenni_pece`. One helper wraps an input for saving, the other flattens
 * a listing into strings so that a whole table fits one matcher. Saving is followed from untidy
 * input through change by id to deletion, each step using the id from the step before. The last
 * two tests cover a price that changed since it was read and a price text that can't be read.
 */
#include <gmock/gmock.h>

#include "core/failure.h"
#include "features/catalogues/day_care.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class DayCareTest : public CommandTest {
protected:
    json save(const json& input) { return call("save_day_care_procedure", {{"input", input}}); }
    // Takes the workstation as an argument so that a test can list from a second one. An empty
    // note leaves a trailing blank, as in "111 00959 6J6 2000.00 ".
    static std::vector<std::string> listed(Workstation& computer) {
        std::vector<std::string> prices;
        for (const json& row : computer.call("get_day_care_procedures")) {
            prices.push_back(row["insuranceCode"].get<std::string>() + " " + row["procedureCode"].get<std::string>() +
                             " " + row["specialtyCode"].get<std::string>() + " " + row["priceKc"].get<std::string>() +
                             " " + row["note"].get<std::string>());
        }
        return prices;
    }
};

TEST_F(DayCareTest, ListsTheSamplePricesOfAnEmptyTable) {
    // Counted before the DELETE, so that the empty listing below means the sample prices were not
    // put back, rather than never there.
    EXPECT_EQ(listed(workstation).size(), 3u);
    db.execute("DELETE FROM jednodenni_pece");
    // Gives a name to 06318 only. The listing must still return 00959, with an empty procedure
    // name, instead of dropping the row.
    db.execute("INSERT INTO cis_vykony (kod, nazev) VALUES ('06318', 'Výkon jednodenní péče')");
    // Seeded once per connected database: this one already was, the next connection is not.
    EXPECT_THAT(listed(workstation), IsEmpty());
    const auto computer = another_workstation();
    EXPECT_THAT(listed(*computer),
                ElementsAre("111 00959 6J6 2000.00 ", "111 06318 6Z6 150.00 ", "201 06318 6J6 284.00 "));
    const json listed_rows = computer->call("get_day_care_procedures");
    EXPECT_THAT(listed_rows[1], Has({{"insuranceName", "VZP ČR"}, {"procedureName", "Výkon jednodenní péče"}}));
    EXPECT_EQ(listed_rows[0]["procedureName"], "");
}

TEST_F(DayCareTest, SavesByIdOrByInsurerAndCode) {
    // The input has no id, so insurer and procedure code decide which row is written. Each value
    // also needs tidying: the text after "06318" is dropped, "6j6" is raised to capitals, "1
    // 500,5" becomes 1500.50 and the note of 300 letters is cut to 255.
    const json saved = save({{"insuranceCode", " 111 "},
                             {"procedureCode", " 06318 balíček"},
                             {"specialtyCode", "6j6"},
                             {"priceKc", " 1 500,5 "},
                             {"note", std::string(300, 'n')}});
    EXPECT_THAT(saved, Has({{"insuranceCode", "111"},
                            {"procedureCode", "06318"},
                            {"specialtyCode", "6J6"},
                            {"priceKc", "1500.50"},
                            {"note", std::string(255, 'n')}}));
    EXPECT_EQ(count("jednodenni_pece WHERE pojistovna_kod = '111' AND kod_vykonu = '06318'"), 1);
    EXPECT_EQ(saved["id"], db.one<std::int64_t>("SELECT CAST(id AS SIGNED) FROM jednodenni_pece "
                                                "WHERE pojistovna_kod = '111' AND kod_vykonu = '06318'"));

    // A brace list that isn't made of name and value pairs becomes a JSON array, read by position:
    // id, insurer, procedure code, specialty, price. The note left out at the end clears the
    // stored one. The code is cut to 10 characters, the specialty to 3, and -10 becomes 0.00.
    const json changed = save({saved["id"], "205", "123456789012", "abcd", "-10"});
    EXPECT_THAT(changed, Has({{"id", saved["id"]},
                              {"insuranceCode", "205"},
                              {"procedureCode", "1234567890"},
                              {"specialtyCode", "ABC"},
                              {"priceKc", "0.00"},
                              {"note", ""}}));
    EXPECT_EQ(save({nullptr, "207", "1", " ", ""})["specialtyCode"], "");

    // An id without a row is an error; the values are not inserted as a new row.
    EXPECT_EQ(error_of("save_day_care_procedure", {{"input", {999999, "111", "1", "", "1"}}}),
              "Záznam mezitím smazala jiná stanice; nic se neuložilo.");
    // The pair 201 06318 is among the sample prices of the first test. Only the fixed start of the
    // message is compared, not the reason after it.
    EXPECT_THAT(error_of("save_day_care_procedure", {{"input", {saved["id"], "201", "06318", "", "1"}}}),
                StartsWith("Chyba při úpravě položky Jednodenní péče: "));
    EXPECT_EQ(error_of("save_day_care_procedure",
                       {{"input", {{"insuranceCode", " "}, {"procedureCode", "1"}, {"priceKc", "1"}}}}),
              "Kód zdravotní pojišťovny i kód výkonu musí být vyplněny.");
    // The price has to arrive as text: the number 150 is refused while the arguments are read,
    // before price parsing.
    EXPECT_THAT(error_of("save_day_care_procedure",
                         {{"input", {{"insuranceCode", "111"}, {"procedureCode", "1"}, {"priceKc", 150}}}}),
                StartsWith("invalid args `input` for command `save_day_care_procedure`: invalid type"));

    EXPECT_EQ(call("delete_day_care_procedure", {{"id", saved["id"]}}), nullptr);
    EXPECT_EQ(error_of("delete_day_care_procedure", {{"id", saved["id"]}}),
              "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.");
    EXPECT_EQ(count("jednodenni_pece WHERE id = " + saved["id"].dump()), 0);
}

TEST_F(DayCareTest, APriceChangedElsewhereSinceItWasReadIsRefused) {
    json read = save({{"insuranceCode", "111"}, {"procedureCode", "06318"}, {"priceKc", "1200"}});
    // The answer carries both names beside the stored fields. They are removed before `input` is
    // copied, so neither object sends them.
    read.erase("insuranceName");
    read.erase("procedureName");
    // Plays the other workstation: the row now holds 1350 while `read` still says 1200. That
    // difference is what refuses the new price of 1250.
    db.execute("UPDATE jednodenni_pece SET cena_kc = 1350");
    json input = read;
    input["priceKc"] = "1250";
    EXPECT_THAT(error_of("save_day_care_procedure", {{"input", input}, {"read", read}}),
                StartsWith("Pole „Cena (Kč)“ mezitím změnila jiná stanice: nyní obsahuje „1350“."));
    EXPECT_EQ(db.one<std::string>("SELECT CAST(cena_kc AS CHAR) FROM jednodenni_pece"), "1350.00");
}

TEST_F(DayCareTest, RefusesAPriceThatDoesNotRead) {
    // Returns the failure message, or "(read)" when the text was accepted, so an unexpected
    // success shows up as a plain mismatch.
    const auto refusal = [](std::string_view text) {
        return failure_of([&] { catalogues::parse_day_care_price(text); }).value_or("(read)");
    };
    EXPECT_EQ(catalogues::parse_day_care_price("150,5"), 150.5);
    EXPECT_EQ(catalogues::parse_day_care_price(" 1 500,50 "), 1500.5);
    EXPECT_EQ(catalogues::parse_day_care_price(""), 0);
    EXPECT_EQ(catalogues::parse_day_care_price("-10"), 0);
    EXPECT_EQ(refusal(" abc "), "Neplatná cena 'abc'.");
    EXPECT_EQ(refusal("1,5,0"), "Neplatná cena '1,5,0'.");
    // "nan" needs its own case because common number parsers accept the word as a floating-point
    // value.
    EXPECT_EQ(refusal("nan"), "Neplatná cena 'nan'.");

    const auto before = checksums();
    EXPECT_EQ(error_of("save_day_care_procedure", {{"input", {nullptr, "111", "06318", "", "150 Kč"}}}),
              "Neplatná cena '150 Kč'.");
    EXPECT_EQ(checksums(), before);
}

}  // namespace
}  // namespace talvoran::test
