/*
 * Runs the home visit trip commands against a test database and compares both the replies and the
 * stored rows with what a form would send. The fixture builds an input with trip(), sends it
 * through save() and looks behind the reply with stored(). Steps inside a test depend on each
 * other, because they share one database and reuse ids from earlier saves. Besides plain saving,
 * listing and deleting, the tests cover two workstations editing one trip, the billing columns
 * that a save may clear, and the helpers for patient labels and procedure codes.
 */
#include <gmock/gmock.h>

#include "features/invoices/trips.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class TripsTest : public CommandTest {
protected:
    // The defaults are untidy: the time is "8:5" and the worker has blanks around the name, so a
    // plain save also passes through the clean-up of typed input.
    static json trip(json changes = json::object()) {
        json input = {
            {"workplaceId", 2},   {"insuranceCode", "207"},  {"date", "3.1.2024"},     {"time", "8:5"},
            {"km", 12},           {"worker", " Jana Malá "}, {"fromCity", "Brno"},     {"fromStreet", "Hlavní 1"},
            {"fromZip", "60200"}, {"toCity", "Brno"},        {"toStreet", "Dlouhá 2"}, {"toZip", "60300"},
            {"notes", ""},        {"billToInsurance", true}};
        // update() replaces whole top-level keys and adds new ones. A null in changes therefore
        // reaches the command as an explicit null; it does not remove the key.
        input.update(changes);
        return input;
    }
    json save(const json& input) { return call("save_home_visit_trip", {{"input", input}}); }
    // Reads the table itself, past the formatting of the commands. Several columns come back as
    // one string joined by '|'. at(0) throws when the trip has no row, so a missing row fails the
    // test.
    std::string stored(std::int64_t id, std::string_view columns) const {
        return rows(fmt::format("SELECT {} FROM cesty WHERE id = {}", columns, id)).at(0);
    }
};

TEST_F(TripsTest, SavesATripAndAnswersItAsListed) {
    EXPECT_THAT(call("get_home_visit_trips"), Has({{"trips", json::array()}, {"nsProcedureCodes", {"01150"}}}));

    const auto patient = add_patient("Nováková", "7851211234", {{"legacy_id", " "}, {"ulice", "Dlouhá 2"}});
    // Neither blank text nor the billing state of a new trip is stored as sent: the blank
    // procedureLegacyId becomes NULL, and "U" is answered as an empty billingStatus. The patient's
    // blank legacy_id is answered as the row id in text.
    const json saved = save(trip({{"patientId", patient}, {"billingStatus", "U"}, {"procedureLegacyId", " "}}));
    EXPECT_THAT(saved, Has({{"patientId", patient},
                            {"patientLegacyId", std::to_string(patient)},
                            {"patientLabel", "Nováková Jan, 785121/1234"},
                            {"patientStreet", "Dlouhá 2"},
                            {"insuranceCode", "207"},
                            {"workplaceId", 2},
                            {"date", "2024-01-03"},
                            {"time", "08:05:00"},
                            {"worker", "Jana Malá"},
                            {"km", 12},
                            {"billingStatus", ""},
                            {"batchYear", ""}}));
    const auto id = saved["id"].get<std::int64_t>();
    EXPECT_EQ(stored(id, "COALESCE(vykon_legacy_id, 'NULL'), odkud_typ_adresy"), "NULL|1");

    // Unusable values are replaced, not refused. The id -4 makes a new trip, workplace -5 becomes
    // 1, km -3 becomes 0 and the blank insurance code becomes 111. Each part of the time is capped
    // by itself, so "25:70" turns into 23:59.
    const json bare = save(trip({{"id", -4},
                                 {"insuranceCode", "  "},
                                 {"workplaceId", -5},
                                 {"km", -3},
                                 {"date", ""},
                                 {"time", "25:70"},
                                 {"procedureLegacyId", " V1 "}}));
    EXPECT_THAT(bare, Has({{"patientId", nullptr},
                           {"patientLegacyId", ""},
                           {"patientLabel", ""},
                           {"insuranceCode", "111"},
                           {"workplaceId", 1},
                           {"km", 0},
                           {"date", ""},
                           {"time", "23:59:00"}}));
    const auto bare_id = bare["id"].get<std::int64_t>();
    // A time without a colon counts as no time. The null procedureLegacyId leaves the stored code
    // alone, whereas the blank one above was stored as NULL for a new trip.
    EXPECT_EQ(save(trip({{"id", bare_id}, {"time", "0830"}, {"procedureLegacyId", nullptr}}))["time"], "");
    EXPECT_EQ(stored(bare_id, "vykon_legacy_id"), "V1");

    EXPECT_EQ(error_of("save_home_visit_trip", {{"input", trip({{"id", 999999}})}}),
              "Záznam mezitím smazala jiná stanice; nic se neuložilo.");
    EXPECT_EQ(error_of("save_home_visit_trip", {{"input", trip({{"patientId", 999999}})}}),
              "Pacienta mezitím smazala jiná stanice; nic se neuložilo.");
    // The patient is checked for an existing trip as well, so an edit can't attach it to a patient
    // who is gone.
    EXPECT_EQ(error_of("save_home_visit_trip", {{"input", trip({{"id", id}, {"patientId", 999999}})}}),
              "Pacienta mezitím smazala jiná stanice; nic se neuložilo.");
    // Wrong types are refused before any clean-up: km must be a whole number, and patientLabel may
    // be left out, as trip() does, but may not be null.
    EXPECT_THAT(error_of("save_home_visit_trip", {{"input", trip({{"km", 12.5}})}}), HasSubstr("invalid type"));
    EXPECT_THAT(error_of("save_home_visit_trip", {{"input", trip({{"patientLabel", nullptr}})}}),
                HasSubstr("invalid type"));

    // By position the billing state may be left off the end, and nothing before it.
    json by_position = {nullptr, patient, nullptr, "", nullptr, 2,  "207", "4.1.2024", "9:00", 7,
                        "Eva",   "Brno",  "",      "", "Brno",  "", "",    "",         true};
    // The array has 19 of the 20 elements, so only the last may be absent. Taking one more away
    // leaves 18, which is refused.
    EXPECT_THAT(save(by_position), Has({{"patientId", patient}, {"km", 7}, {"billingStatus", ""}}));
    by_position.erase(by_position.end() - 1);
    EXPECT_THAT(error_of("save_home_visit_trip", {{"input", by_position}}),
                HasSubstr("invalid length 18, expected struct SaveHomeVisitTripInput with 20 elements"));

    const json listed = call("get_home_visit_trips");
    ASSERT_EQ(listed["trips"].size(), 3u);
    // The second save gave this trip the default date 3.1.2024 but no time, so it stands before
    // the 08:05 trip of the same day. The trip of 4.1.2024 comes last.
    EXPECT_EQ(listed["trips"][0]["id"], bare_id);  // no date sorts first
    // Saving the same values again must answer exactly the listed entry, so a page can put the
    // reply in place of its row without reading the list again.
    EXPECT_EQ(listed["trips"][1], save(trip({{"id", id}, {"patientId", patient}})));
}

TEST_F(TripsTest, AFieldChangedElsewhereSinceTheTripWasReadIsRefusedAndOtherFieldsMerge) {
    const auto id = save(trip())["id"].get<std::int64_t>();
    const auto read_trip = [&](Workstation& station) {
        return with_id(station.call("get_home_visit_trips")["trips"], id);
    };
    const auto stored_now = [&] { return std::vector{stored(id, "CONCAT_WS('|', pracovnik, cas, poznamka)")}; };
    // In each case the first change is stored by the other station and the second is then tried
    // here over the older read. The message quotes the value stored first, with the time as the
    // form shows it.
    expect_refused_where_changed_elsewhere(
        "save_home_visit_trip", read_trip, stored_now,
        {{{{"worker", "Eva Nová"}},
          {{"worker", "Petr Malý"}},
          "Pole „Pracovník“ mezitím změnila jiná stanice: nyní obsahuje „Eva Nová“."},
         // The form shows the time without seconds.
         {{{"time", "9:00"}}, {{"time", "09:30"}}, "Pole „Čas“ mezitím změnila jiná stanice: nyní obsahuje „09:00“."}});

    // Another field from an old read goes in; a time left alone but written without seconds is no change.
    const json seen_here = read_trip(workstation);
    ASSERT_TRUE(save_over(*another_workstation(), "save_home_visit_trip", seen_here, {{"km", 40}}).ok);
    // This read already has km 40 from the other station. The stored time is 09:00:00, left by the
    // refused case above, so "09:00" in the read must compare as equal or the save would be
    // refused.
    json now = read_trip(workstation);
    now["notes"] = seen_here["notes"];
    now["time"] = "09:00";
    EXPECT_TRUE(save_over(workstation, "save_home_visit_trip", now, {{"notes", "Zvonek nefunguje"}}).ok);
    EXPECT_EQ(stored(id, "CONCAT_WS('|', km, cas, poznamka)"), "40|09:00:00|Zvonek nefunguje");
}

TEST_F(TripsTest, ChangesTheBillingStateOnlyWhenAsked) {
    const auto id = save(trip())["id"].get<std::int64_t>();
    // Run before each case, because the "" and "O" cases clear the batch and document columns that
    // the next case expects to find filled.
    const auto billed = [&] {
        db.execute(
            "UPDATE cesty SET stav_vyuctovani = 'U', davka_rok = 2024, davka_cislo = 7, doklad_cislo = 7001 "
            "WHERE id = ?",
            id);
    };
    const struct {
        json status;
        std::string stored;
    } cases[] = {
        {nullptr, "U|2024|7|7001"},  {"__KEEP__", "U|2024|7|7001"}, {"U", "U|2024|7|7001"},
        {"", "NULL|NULL|NULL|NULL"}, {"O", "O|NULL|NULL|NULL"},
    };
    for (const auto& c : cases) {
        billed();
        json input = trip({{"id", id}, {"km", 30}});
        // A null status stands for a key that is left out of the input. Absent, "__KEEP__" and an
        // unchanged "U" all keep the batch, while "" and "O" clear its year, number and document.
        if (!c.status.is_null()) input["billingStatus"] = c.status;
        EXPECT_EQ(save(input)["km"], 30);
        EXPECT_EQ(stored(id,
                         "COALESCE(stav_vyuctovani, 'NULL'), COALESCE(davka_rok, 'NULL'), "
                         "COALESCE(davka_cislo, 'NULL'), COALESCE(doklad_cislo, 'NULL')"),
                  c.stored)
            << c.status;
    }

    // With davka_rok gone but a batch number present, the list answers 2024, the year of the
    // trip's date 3.1.2024.
    db.execute("UPDATE cesty SET davka_rok = NULL, davka_cislo = 7, stav_vyuctovani = 'U' WHERE id = ?", id);
    EXPECT_THAT(call("get_home_visit_trips")["trips"][0], Has({{"batchYear", "2024"}, {"batchNumber", "7"}}));
    EXPECT_EQ(call("delete_home_visit_trip", {{"tripId", id}}), true);
    EXPECT_EQ(error_of("delete_home_visit_trip", {{"tripId", id}}),
              "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.");
    EXPECT_EQ(count("cesty"), 0);
    EXPECT_THAT(call("get_home_visit_trips")["trips"], IsEmpty());
}

TEST_F(TripsTest, OffersTheWorkersCodesAndAddress) {
    save(trip({{"worker", " Eva "}}));
    save(trip({{"worker", "adam"}}));
    // Has to run before the INSERT, since it has no WHERE and would overwrite the names of the two
    // added users.
    db.execute("UPDATE uzivatele SET pracovnik_pro_cesty = '  Eva  '");
    db.execute(
        "INSERT INTO uzivatele (username, password_hash, cele_jmeno, pracovnik_pro_cesty) "
        "VALUES ('zdenek', '', 'Zdeněk', 'Čeněk'), ('bara', '', 'Bára', 'Bára')");
    db.execute(
        "REPLACE INTO parametry (klic, hodnota) VALUES ('vykony_navstevni_sluzby', '01150; 09543,01150'), "
        "('adresa_obec', ' Brno ')");
    // Names from trips and users are merged, trimmed and listed once, so " Eva " and "  Eva  "
    // give one entry. The order is by bytes: capitals, then "adam", then "Čeněk", whose first
    // letter is outside ASCII. Procedure codes keep their order and their repeats.
    EXPECT_THAT(call("get_home_visit_trips"), Has({{"workerSuggestions", {"Bára", "Eva", "adam", "Čeněk"}},
                                                   {"nsProcedureCodes", {"01150", "09543", "01150"}},
                                                   {"clinicStreet", ""},
                                                   {"clinicCity", "Brno"}}));
    EXPECT_EQ(call("get_home_visit_trips")["trips"][0]["worker"], "Eva");
    // A setting of separators alone yields no code, so the default is used, as it is when nothing
    // is set.
    EXPECT_THAT(invoices::home_visit_procedure_codes(" ,; "), ElementsAre("01150"));

    // The slash goes in after six digits and only if more follow: "7801211" becomes "780121/1",
    // while "123456" stays as it is. The comma appears only between a name and a number.
    const std::tuple<std::string, std::string, std::string, std::string> labels[] = {
        {"Malá", "", "", "Malá"},
        {"", "", "780121/1234", "780121/1234"},
        {" Malá ", " Eva ", "123456", "Malá Eva, 123456"},
        {"Malá", "Eva", "7801211", "Malá Eva, 780121/1"},
    };
    for (const auto& [last, first, number, label] : labels) {
        EXPECT_EQ(invoices::trip_patient_label(last, first, number), label);
    }
}

}  // namespace
}  // namespace talvoran::test
