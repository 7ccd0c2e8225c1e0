/*
 * Tests procedure bundles, named sets of procedure (V) and ZULP (Z) items, through the commands
 * that list, save, delete and apply them. Listing fills an empty table with seven default bundles,
 * and later tests rely on their ids and contents. Saving tidies the input and, when given the
 * values the client last read, refuses a field that another station has changed since. Applying a
 * bundle copies its items into a patient's records, either completely or not at all.
 */
#include <thread>

#include "support/command_test.h"

namespace talvoran::test {
namespace {

class BundlesTest : public CommandTest {
protected:
    json bundle_named(const json& bundles, const std::string& name) {
        for (const auto& bundle : bundles) {
            if (bundle["name"] == name) return bundle;
        }
        return nullptr;
    }
    // Takes the input by value, so filling in a blank type or code leaves the caller's object
    // alone. The command rejects an input that lacks `code`, so the test of that rejection calls
    // the command directly.
    json save_item(json input) {
        for (const char* key : {"itemType", "code"}) {
            if (!input.contains(key)) input[key] = "";
        }
        return call("save_procedure_bundle_item", {{"input", input}});
    }
    /// The stored columns of the bundle's last item.
    std::string last_item_of(std::int64_t bundle_id) const {
        // The highest id marks the newest item. COALESCE turns a missing value into the text NULL,
        // so it can be told from an empty string in the joined row.
        return rows(fmt::format("SELECT typ, COALESCE(skupina, 'NULL'), kod, mnozstvi, COALESCE(cena_mj, 'NULL'), "
                                "COALESCE(diagnoza, 'NULL') FROM soubory_vykonu_polozky WHERE soubor_id = {} "
                                "ORDER BY id DESC LIMIT 1",
                                bundle_id))
            .at(0);
    }
};

TEST_F(BundlesTest, TheFirstListingSeedsTheDefaultBundlesNamedFromTheCodebooks) {
    db.execute(
        "INSERT INTO cis_vzp_leky (kod, nazev, doplnek, uhrada_1, max_cena_konecna) "
        "VALUES ('0000502', 'MESOCAIN', ' INJ 10X10ML ', 0, 31.5)");
    const json bundles = call("get_procedure_bundles");
    std::vector<std::string> names;
    for (const auto& bundle : bundles) names.push_back(bundle["name"]);
    EXPECT_THAT(names, ElementsAre("cílené vyšetření", "kontrola", "obstřik 3x", "obstřik bursa", "obstřik kloubu",
                                   "pokus", "skt"));
    // Without a codebook row an item is still listed, with an empty name and zero points. The
    // third item has sort order 24, so gaps in the order are kept.
    EXPECT_THAT(bundles[0]["items"],
                ElementsAre(Has({{"sortOrder", 1}, {"itemType", "V"}, {"name", ""}, {"points", 0}}),
                            Has({{"sortOrder", 2}}), Has({{"sortOrder", 24}, {"itemType", "Z"}, {"groupCode", "1"}})));
    // The name joins nazev with the trimmed doplnek. The bundle's own price, 45.32, is listed
    // beside the codebook's 31.50 and is not replaced by it.
    EXPECT_THAT(bundles[2]["items"][3], Has({{"code", "0000502"},
                                             {"name", "MESOCAIN INJ 10X10ML"},
                                             {"quantity", "0.3"},
                                             {"unitPriceKc", "45.32"},
                                             {"codebookUnitPriceKc", "31.50"}}));
    // An item stored without a price is listed with an empty string, not with zero.
    EXPECT_THAT(bundles[5]["items"][1], Has({{"quantity", "12"}, {"unitPriceKc", ""}}));
    EXPECT_EQ(bundles[6]["defaultDiagnosis"], "A014");
}

// Three stations list at the same moment, and each may find the table empty. Seven bundles and 20
// items prove that the defaults went in once and that no items of the deleted bundles were left
// over.
TEST_F(BundlesTest, DefaultsReturnOnceWhenEveryBundleIsGone) {
    call("get_procedure_bundles");
    db.execute("DELETE FROM soubory_vykonu");
    std::vector<std::unique_ptr<Workstation>> stations;
    for (int i = 0; i < 3; ++i) stations.push_back(another_workstation());
    std::vector<std::thread> threads;
    // The lambda captures a reference to an element of `stations`, so each thread uses its own
    // workstation. The vector is complete before the first thread starts and outlives the joins,
    // so no element moves or disappears meanwhile.
    for (auto& station : stations) threads.emplace_back([&] { station->call("get_procedure_bundles"); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(count("soubory_vykonu"), 7);
    EXPECT_EQ(count("soubory_vykonu_polozky"), 20);
}

TEST_F(BundlesTest, SavesABundleAndAnswersItWithItsItems) {
    call("get_procedure_bundles");
    const json added =
        call("save_procedure_bundle", {{"input", {{"name", " Alfa "}, {"defaultDiagnosis", " j06.9 "}}}});
    // The name is trimmed and the diagnosis trimmed and put in capitals. With no sort order given,
    // the new bundle follows the seven defaults as number 8.
    EXPECT_THAT(added,
                Has({{"name", "Alfa"}, {"defaultDiagnosis", "J06.9"}, {"sortOrder", 8}, {"items", json::array()}}));
    const json changed = call("save_procedure_bundle",
                              {{"input", {{"id", added["id"]}, {"name", "Alfa"}, {"defaultDiagnosis", "   "}}}});
    // A blank diagnosis clears the stored one, while the absent sort order leaves 8 in place.
    EXPECT_THAT(changed, Has({{"defaultDiagnosis", ""}, {"sortOrder", 8}}));
    // Zero is a sort order like any other and must not be taken for a missing value.
    EXPECT_EQ(call("save_procedure_bundle",
                   {{"input", {{"id", added["id"]}, {"name", "Alfa"}, {"sortOrder", 0}}}})["sortOrder"],
              0);
    // An unknown id is refused instead of being saved as a new bundle.
    EXPECT_EQ(error_of("save_procedure_bundle", {{"input", {{"id", 999}, {"name", "X"}}}}),
              "Záznam mezitím smazala jiná stanice; nic se neuložilo.");
    EXPECT_EQ(error_of("save_procedure_bundle", {{"input", {{"name", "  "}}}}), "Zadejte název souboru výkonů a ZULP.");
    // The diagnosis may be left out, but an explicit null is not accepted as a string.
    EXPECT_EQ(error_of("save_procedure_bundle", {{"input", {{"name", "A"}, {"defaultDiagnosis", nullptr}}}}),
              "invalid args `input` for command `save_procedure_bundle`: invalid type: null, expected a string");
    // Seven defaults and Alfa: the refused saves added nothing.
    EXPECT_EQ(count("soubory_vykonu"), 8);

    EXPECT_EQ(call("delete_procedure_bundle", {{"bundleId", added["id"]}}), nullptr);
    EXPECT_EQ(error_of("delete_procedure_bundle", {{"bundleId", 999}}),
              "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.");
    EXPECT_EQ(count("soubory_vykonu"), 7);
}

TEST_F(BundlesTest, AFieldChangedElsewhereSinceTheListWasReadIsRefused) {
    const json added = call("save_procedure_bundle", {{"input", {{"name", "Alfa"}, {"defaultDiagnosis", "J06.9"}}}});
    // `read` holds the values as the client saw them. The command compares them with the stored
    // ones to find out what changed in between.
    const json read = {
        {"id", added["id"]}, {"name", "Alfa"}, {"defaultDiagnosis", "J06.9"}, {"sortOrder", added["sortOrder"]}};
    json first = read;
    first["name"] = "Alfa A";
    call("save_procedure_bundle", {{"input", first}, {"read", read}});

    json second = read;
    second["name"] = "Alfa B";
    // This station read Alfa and wants Alfa B, but the stored name is already Alfa A, so saving
    // would silently overwrite the other station's change.
    EXPECT_THAT(error_of("save_procedure_bundle", {{"input", second}, {"read", read}}),
                StartsWith("Pole „Název souboru“ mezitím změnila jiná stanice: nyní obsahuje „Alfa A“."));
    // Another field from the same read still goes in, over the bundle as stored now.
    json other = first;
    // The copy of `first` carries the name Alfa A, which differs from the read value but equals
    // the stored one, so it is no conflict.
    other["defaultDiagnosis"] = "J20.9";
    EXPECT_THAT(call("save_procedure_bundle", {{"input", other}, {"read", read}}),
                Has({{"name", "Alfa A"}, {"defaultDiagnosis", "J20.9"}}));
}

TEST_F(BundlesTest, AnItemChangedElsewhereSinceTheListWasReadIsRefused) {
    const std::int64_t bundle = call("save_procedure_bundle", {{"input", {{"name", "Test"}}}})["id"];
    // The upsert gives the code this name even if the codebook already has the row.
    db.execute(
        "INSERT INTO cis_vykony (kod, nazev, body) VALUES ('09511', 'Minimální kontakt', 23) "
        "ON DUPLICATE KEY UPDATE nazev = VALUES(nazev)");
    json read = save_item({{"bundleId", bundle}, {"itemType", "V"}, {"code", "09511"}})["items"].at(0);
    // The name must really come from the codebook here, or the last check of this test would prove
    // nothing about it.
    ASSERT_EQ(read["name"], "Minimální kontakt");
    // These two values belong to the listing alone, so they are taken out before the item is sent
    // back as input.
    for (const char* listed_only : {"codebookUnitPriceKc", "points"}) read.erase(listed_only);
    json first = read;
    first["quantity"] = "2";
    call("save_procedure_bundle_item", {{"input", first}, {"read", read}});

    json second = read;
    second["quantity"] = "3";
    EXPECT_THAT(error_of("save_procedure_bundle_item", {{"input", second}, {"read", read}}),
                StartsWith("Pole „Množství“ mezitím změnila jiná stanice: nyní obsahuje „2“."));
    // Another field from the same read still goes in; the name that the list took from the codebook is no change.
    json other = first;
    other["diagnosis"] = "J06.9";
    EXPECT_THAT(call("save_procedure_bundle_item", {{"input", other}, {"read", read}})["items"].at(0),
                Has({{"quantity", "2"}, {"diagnosis", "J06.9"}}));
}

TEST_F(BundlesTest, TidiesAnItemBeforeStoringIt) {
    const std::int64_t bundle = call("save_procedure_bundle", {{"input", {{"name", "Test"}}}})["id"];
    // For V items the code is cut to five characters, the price is dropped and the quantity
    // becomes a whole number of at least one: 1,5 gives 2, while 0,4 and abc give 1. The type ZULP
    // is stored as V, since only the letter z, in either case and with blanks around it, makes a Z
    // item.
    const struct {
        json input;
        // Type, group, code, quantity, unit price and diagnosis, joined in the order that
        // last_item_of selects them.
        std::string stored;
    } cases[] = {
        {{{"itemType", " v "}, {"code", "123456"}, {"quantity", "1,5"}, {"unitPriceKc", "9"}},
         "V|NULL|12345|2.000|NULL|NULL"},
        {{{"itemType", "ZULP"}, {"code", "12"}, {"quantity", "0,4"}}, "V|NULL|12|1.000|NULL|NULL"},
        {{{"itemType", "V"}, {"code", "09543"}, {"quantity", "abc"}, {"diagnosis", "j06.9 - angína"}},
         "V|NULL|09543|1.000|NULL|J06.9"},
        {{{"itemType", " z "},
          {"groupCode", "03"},
          {"code", "0000502"},
          {"quantity", "0,3"},
          {"unitPriceKc", "45,32"},
          {"diagnosis", ", i10"}},
         "Z|1|0000502|0.300|45.32|I10"},
        {{{"itemType", "z"}, {"groupCode", "3"}, {"code", "0000502"}, {"quantity", "-2"}, {"unitPriceKc", "1 000"}},
         "Z|3|0000502|1.000|NULL|NULL"},
        {{{"itemType", "z"}, {"code", "0000502"}, {"quantity", "inf"}, {"unitPriceKc", "nan"}, {"diagnosis", "-"}},
         "Z|1|0000502|1.000|NULL|-"},
    };
    // Z items keep fractions and a price: 0,3 is stored as 0.300 and 45,32 as 45.32. A group of 03
    // or none becomes 1, while 3 stays. Quantities of -2 and inf fall back to 1, and the prices "1
    // 000" and nan to NULL. From a diagnosis the leading comma goes, but a lone dash stays.
    for (const auto& [input, stored] : cases) {
        json item = input;
        item["bundleId"] = bundle;
        save_item(item);
        EXPECT_EQ(last_item_of(bundle), stored) << input.dump();
    }
    const json answered = save_item({{"bundleId", bundle}, {"itemType", "V"}, {"code", "09511"}});
    // The six cases above stored one item each, so this is the seventh, and its sort order follows
    // on within the bundle.
    EXPECT_EQ(answered["items"].size(), 7u);
    EXPECT_EQ(answered["items"][6]["sortOrder"], 7);

    // Type and code are blank too, so the message shows that the bundle is checked first.
    EXPECT_EQ(error_of("save_procedure_bundle_item", {{"input", {{"bundleId", 0}, {"itemType", ""}, {"code", ""}}}}),
              "Nejprve vyberte soubor výkonů a ZULP.");
    EXPECT_EQ(
        error_of("save_procedure_bundle_item", {{"input", {{"bundleId", bundle}, {"itemType", "V"}, {"code", " "}}}}),
        "Zadejte 5místný kód výkonu.");
    EXPECT_EQ(
        error_of("save_procedure_bundle_item", {{"input", {{"bundleId", bundle}, {"itemType", "Z"}, {"code", ""}}}}),
        "Zadejte 7místný kód položky ZULP.");
    EXPECT_EQ(
        error_of("save_procedure_bundle_item", {{"input", {{"bundleId", 9999}, {"itemType", "V"}, {"code", "1"}}}}),
        bundle_deleted_elsewhere);
    // An absent code fails while the arguments are read; the blank codes above get that far and
    // are refused with a message for the user.
    EXPECT_EQ(error_of("save_procedure_bundle_item", {{"input", {{"bundleId", bundle}, {"itemType", "V"}}}}),
              "invalid args `input` for command `save_procedure_bundle_item`: missing field `code`");
}

class BundleApplyTest : public BundlesTest {
protected:
    // Adds the fixture's patient to the input. Tests that expect an error build the whole input
    // themselves.
    json apply(json input) {
        input["patientId"] = patient;
        return call("apply_procedure_bundle_to_patient", {{"input", input}});
    }

    // The patient must be declared before the visit, whose row refers to it.
    const std::int64_t patient = add_patient();
    const std::int64_t visit = db.insert("navstevy", {{"pacient_id", patient}, {"datum", "2024-03-05"}});
};

TEST_F(BundleApplyTest, RecordsEveryItemOfTheBundleForThePatient) {
    // Nothing has listed the bundles in this test, yet the default bundle with id 3 is found.
    const json result =
        apply({{"bundleId", 3}, {"visitId", visit}, {"specialty", "2p1"}, {"fallbackDiagnosis", "M54"}});
    EXPECT_THAT(result, Has({{"bundleId", 3},
                             {"bundleName", "obstřik 3x"},
                             {"createdProceduresCount", 3},
                             {"createdZulpCount", 1},
                             {"message", "Soubor „obstřik 3x“ byl vložen (výkony: 3, ZULP: 1)."}}));
    // The amount is price times quantity, rounded to two places: 45.32 × 0.3 = 13.596, hence
    // 13.60. The fallback diagnosis fills in where the item has none.
    EXPECT_THAT(result["zulpItems"],
                ElementsAre(Has({{"priceKc", "13.60"}, {"quantity", "0.3"}, {"diagnosis", "M54"}})));
    // The date is that of the visit, and the specialty is put in capitals.
    EXPECT_THAT(result["procedures"][0], Has({{"code", "66811"},
                                              {"visitId", visit},
                                              {"date", "05.03.2024"},
                                              {"diagnosis", "M54"},
                                              {"specialty", "2P1"}}));
    EXPECT_EQ(count(fmt::format("ambulantni_vykony WHERE navsteva_id = {}", visit)), 3);

    EXPECT_EQ(error_of("apply_procedure_bundle_to_patient", {{"input", {{"patientId", patient}, {"bundleId", 99}}}}),
              bundle_deleted_elsewhere);
}

TEST_F(BundleApplyTest, ABundleThatFailsPartWayRecordsNothing) {
    // Seeding has to happen before the checksums are taken, or the new default bundles would
    // themselves count as a change.
    call("get_procedure_bundles");
    const auto other = add_patient("Svobodová", "805511/1234");
    const auto foreign_visit = db.insert("navstevy", {{"pacient_id", other}, {"datum", "2024-03-05"}});
    // Bundle 1 has V items as well as a Z item. The forced failure hits the Z item, and any
    // procedure already written for the patient must be undone with it.
    fail_on("INSERT ON ambulantni_zulp_zum");
    const auto before = checksums();
    EXPECT_THAT(error_of("apply_procedure_bundle_to_patient", {{"input", {{"patientId", patient}, {"bundleId", 1}}}}),
                StartsWith("Chyba při ukládání položky ZULP/PZT: "));
    // The visit belongs to the other patient, so the command refuses to record a procedure under
    // it.
    EXPECT_EQ(error_of("apply_procedure_bundle_to_patient",
                       {{"input", {{"patientId", patient}, {"bundleId", 2}, {"visitId", foreign_visit}}}}),
              "Chyba při ukládání ambulantního výkonu: Návštěva " + std::to_string(foreign_visit) + " " +
                  std::string(another_patients_row));
    // One comparison covers both failed calls, so neither may have left a row behind.
    EXPECT_EQ(checksums(), before);
}

}  // namespace
}  // namespace talvoran::test
