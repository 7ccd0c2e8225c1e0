/*
 * Covers the list of insurers: saving, listing and deleting through the commands, and the number
 * reader behind the form's text fields. Most checks save an item and read it back from the list,
 * because the list adds transport points and prices that may be derived from the codebook and not
 * stored. When the row as last read is sent along with the item, the save also detects fields
 * changed by another station in between.
 */
#include <gmock/gmock.h>

#include "features/invoices/insurers.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class InsurersTest : public CommandTest {
protected:
    // Builds a complete item, since a missing field is refused, and lays the given changes over
    // it. The padded name and the decimal comma make ordinary saves pass through trimming and
    // number reading as well.
    static json insurer(json changes = json::object()) {
        json item = {{"code", "333"},
                     {"name", " Testovací "},
                     {"contractIcz", "12345678"},
                     {"pointValue", "1,02"},
                     {"transportCode", "10"},
                     {"addressName", "Testovací pojišťovna"},
                     {"addressStreet", ""},
                     {"addressZip", ""},
                     {"addressCity", ""},
                     {"web", ""}};
        item.update(changes);
        return item;
    }
    // Gives JSON null when the code is not in the list, which the tests use as proof of a
    // deletion.
    json listed(std::string_view code) {
        for (const json& row : call("get_insurance_companies")) {
            if (row["code"] == code) return row;
        }
        return nullptr;
    }
    // Reads back code 333, so the changes must not replace the code. Repeated calls overwrite the
    // same row.
    json saved(const json& changes) {
        EXPECT_EQ(call("save_insurance_company", {{"item", insurer(changes)}}), nullptr);
        return listed("333");
    }
};

TEST_F(InsurersTest, DerivesTheTransportRateFromTheCodebook) {
    const struct {
        json changes;
        std::string points;
        std::string kc;
    } cases[] = {
        {json::object(), "16.49", "16.82"},
        {{{"pointValueNs", "1,12"}}, "16.49", "18.47"},
        {{{"pointValueNs", "1,12"}, {"transportPoints", "20"}}, "20.00", "22.40"},
        {{{"transportKc", "15"}}, "16.49", "15.00"},
        {{{"transportKc", "0"}}, "16.49", "16.82"},
        {{{"transportCode", " 10 "}}, "16.49", "16.82"},
        {{{"transportCode", "06"}}, "", ""},
        {{{"transportCode", "06"}, {"transportKc", " 3,5 "}}, "", "3.50"},
        {{{"transportCode", "77"}, {"transportPoints", "2e1"}}, "20.00", ""},
    };
    for (const auto& c : cases) {
        const json row = saved(c.changes);
        EXPECT_EQ(row["transportPoints"], c.points) << c.changes;
        EXPECT_EQ(row["transportKc"], c.kc) << c.changes;
    }
    EXPECT_THAT(rows("SELECT COALESCE(kod_dopravy, 'NULL') FROM pojistovny WHERE kod = '333'"), ElementsAre("77"));
}

TEST_F(InsurersTest, SavesInPlaceAndDeletes) {
    db.execute("INSERT INTO limity_pojistoven (icz, pojistovna_kod) VALUES ('12345678', '111')");
    // With the stored points at zero, the list takes 16.49 from the codebook for transport code
    // 10.
    db.execute("UPDATE pojistovny SET legacy_id = 'X1', body_od = 0, kod_dopravy = '10' WHERE kod = '111'");
    EXPECT_THAT(listed("111"), Has({{"name", "VZP ČR"}, {"pointValue", "1.1200"}, {"transportPoints", "16.49"}}));

    // Code 111 already exists, so this save rewrites its row. An unreadable fee and a blank header
    // are emptied instead of refused.
    EXPECT_EQ(call("save_insurance_company", {{"item", insurer({{"code", "111"},
                                                                {"pointValue", " 1.02 "},
                                                                {"capitationFee", "abc"},
                                                                {"invoiceHeader", "   "},
                                                                {"otherInsurersTrips", true}})}}),
              nullptr);
    EXPECT_THAT(listed("111"), Has({{"name", "Testovací"},
                                    {"pointValue", "1.0200"},
                                    {"capitationFee", ""},
                                    {"invoiceHeader", ""},
                                    {"otherInsurersTrips", true}}));
    EXPECT_THAT(rows("SELECT COALESCE(legacy_id, 'NULL'), COALESCE(zahlavi_fa, 'NULL') FROM pojistovny "
                     "WHERE kod = '111'"),
                ElementsAre("NULL|NULL"));
    // The row is updated in place. Removing and inserting it again would lose the limits that hang
    // on it, as the deletion further down shows.
    EXPECT_EQ(count("limity_pojistoven WHERE pojistovna_kod = '111'"), 1);
    // An unreadable point value falls back to 1, unlike the fee above, which is left empty.
    EXPECT_EQ(saved({{"pointValue", "jedna"}})["pointValue"], "1.0000");

    EXPECT_THAT(error_of("save_insurance_company", {{"item", insurer({{"code", "12345"}})}}),
                StartsWith("Chyba při ukládání pojišťovny: "));
    json incomplete = insurer();
    incomplete.erase("web");
    EXPECT_THAT(error_of("save_insurance_company", {{"item", incomplete}}), HasSubstr("missing field `web`"));
    EXPECT_THAT(error_of("save_insurance_company", {{"item", insurer({{"pointValue", 1.02}})}}),
                HasSubstr("invalid type"));
    EXPECT_THAT(error_of("save_insurance_company", {{"item", insurer({{"otherInsurersTrips", nullptr}})}}),
                HasSubstr("invalid type"));

    EXPECT_EQ(call("delete_insurance_company", {{"code", " 111 "}}), nullptr);
    EXPECT_EQ(error_of("delete_insurance_company", {{"code", "999"}}),
              "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.");
    EXPECT_EQ(listed("111"), nullptr);
    EXPECT_EQ(count("limity_pojistoven"), 0);
}

TEST_F(InsurersTest, AFieldChangedElsewhereSinceTheListWasReadIsRefused) {
    db.execute("UPDATE pojistovny SET body_od = 0, kod_dopravy = '10' WHERE kod = '111'");
    // This is the row as a user's form would have loaded it; the saves below send it along as the
    // basis for comparison.
    const json read = listed("111");
    json first = read;
    first["name"] = "VZP A";
    EXPECT_EQ(call("save_insurance_company", {{"item", first}, {"read", read}}), nullptr);

    // The name now differs from `read` both in the item and in the database, with different
    // values, so the save is refused and names the stored one.
    json second = read;
    second["name"] = "VZP B";
    EXPECT_THAT(error_of("save_insurance_company", {{"item", second}, {"read", read}}),
                StartsWith("Pole „Název“ mezitím změnila jiná stanice: nyní obsahuje „VZP A“."));
    // Another field from the same read still goes in, over the row as stored now; the codebook's points that the
    // list showed are no change.
    json other = listed("111");
    other["web"] = "www.vzp.cz";
    // The item's name also differs from `read`, but it equals the stored VZP A and so is no
    // conflict.
    EXPECT_EQ(call("save_insurance_company", {{"item", other}, {"read", read}}), nullptr);
    EXPECT_THAT(listed("111"), Has({{"name", "VZP A"}, {"web", "www.vzp.cz"}}));
    // A decimal is named as its field shows it, not as the database spells it.
    json point = listed("111");
    point["pointValue"] = "1.15";
    EXPECT_EQ(call("save_insurance_company", {{"item", point}, {"read", listed("111")}}), nullptr);
    point["pointValue"] = "1,2";
    // `other` was read before 1.15 was stored, so its point value is outdated and the change to
    // 1,2 collides.
    EXPECT_THAT(error_of("save_insurance_company", {{"item", point}, {"read", other}}),
                StartsWith("Pole „Hodnota bodu (Kč)“ mezitím změnila jiná stanice: nyní obsahuje „1,15“."));
}

TEST(InsurerNumbers, ReadTheFormsNumbers) {
    // The whole text must be one number, with a comma or a point as the decimal sign. Spaces are
    // refused here although a save accepts ` 1.02 `, so trimming has to happen before this call.
    // `1,000.5` has two decimal signs and is no number, as there is no thousands separator.
    const std::pair<std::string, std::string> cases[] = {
        {"1,02", "1.0200"}, {"+5", "5.0000"}, {"-0.5", "-0.5000"}, {"1.5e2", "150.0000"},
        {".5", "0.5000"},   {"3.", "3.0000"}, {" 1", "none"},      {"1 ", "none"},
        {"", "none"},       {"abc", "none"},  {"inf", "none"},     {"1,000.5", "none"},
    };
    for (const auto& [text, read] : cases) {
        const auto number = invoices::parse_insurer_number(text);
        EXPECT_EQ(number ? number->to_string(4) : "none", read) << text;
    }
}

}  // namespace
}  // namespace talvoran::test
