/*
 * Moves the practice into a time zone whose date differs from the server's and checks that
 * everything dated "today" uses the practice's day. Rows ending yesterday and today are stored
 * side by side, so a query that used the server's date would put one of them on the wrong side.
 * Certificates, vaccine batches, the vaccine picker and codebook versions are all read through the
 * commands that show them.
 */
#include "features/codebooks/codebook_versions.h"
#include "sick_leave_fixture.h"
#include "support/local_zone.h"

namespace talvoran::test {
namespace {

// The server stamps in UTC; a day that the practice means is its own, which differs for an hour or two after its
// midnight. Here it differs all day long.
class PracticeDateTest : public SickLeaveTest {
protected:
    // Must stay above `today`: members are initialised in the order of declaration, and `today`
    // has to be read after the zone has changed.
    const ZoneOfAnotherDate zone;
    const Date today = local_today();
};

TEST_F(PracticeDateTest, ACertificateRunsUntilThePracticesOwnDayEnds) {
    const auto ended = add_patient("Svoboda", "800101/0003");
    add_certificate(ended, "vcera", {{"neschopnost_od", today.plus_days(-9)}, {"neschopnost_do", today.plus_days(-1)}});
    add_certificate(patient, "dnes", {{"neschopnost_od", today.plus_days(-9)}, {"neschopnost_do", today}});

    std::map<std::int64_t, std::int64_t> running;
    for (const json& row : call("get_patients")) running[row["id"]] = row["activeSickLeaveCount"];
    // The last day still counts as sick leave, so the certificate ending today is running and
    // yesterday's is not.
    EXPECT_EQ(running, (std::map<std::int64_t, std::int64_t>{{ended, 0}, {patient, 1}}));
    EXPECT_EQ(call("get_system_status")["activeSickLeaves"], 1);
    // Both certificates overlap these thirty days, yet one is counted: the figure is about those
    // still running.
    EXPECT_EQ(call("get_clinic_period_stats",
                   {{"dateFrom", today.plus_days(-30).iso()}, {"dateTo", today.iso()}})["activeSickLeaves"],
              1);
}

TEST_F(PracticeDateTest, AVaccineBatchExpiresAndACodebookIsDatedByThePracticesDay) {
    db.execute(
        "INSERT INTO cis_sukl_sarze (kod_sukl, sarze, nazev, expirace) VALUES ('0001', 'A1', 'VCERA', ?), "
        "('0002', 'B2', 'DNES', ?)",
        today.plus_days(-1), today);
    const json rows = call("search_external_codebook", {{"codebookKey", "suklsarze"}, {"query", ""}, {"limit", 10}});
    // Keyed by name, because the order of the batches does not matter here. For the vaccines below
    // it does, so they go into a vector.
    std::map<std::string, std::string> states;
    for (const json& row : rows["rows"])
        states[row["name"]] = row["col4"].get<std::string>() + " " + row["badge"].get<std::string>();
    EXPECT_EQ(states, (std::map<std::string, std::string>{{"VCERA", "Expirovaná EXP"}, {"DNES", "Platná ŠARŽE"}}));
    // The vaccine picker offers first what is valid on the practice's day: by name alone, "A" would come first.
    db.execute(
        "INSERT INTO cis_uzis_ockovaci_latka (kod, nazev, kod_sukl, platnost_do) VALUES ('ZKVAK', 'A vcera', "
        "'0000001', ?), ('ZKVAK', 'B dnes', '0000002', ?)",
        today.plus_days(-1), today);
    const json hits =
        call("search_external_codebook", {{"codebookKey", "ockolatka"}, {"query", "zkvak"}, {"limit", 10}});
    std::vector<std::string> vaccines;
    for (const json& row : hits["rows"]) vaccines.push_back(row["name"]);
    EXPECT_EQ(vaccines, (std::vector<std::string>{"B dnes", "A vcera"}));

    codebooks::record_codebook_version(db, "zkouska", "1", "https://127.0.0.1:1/zkouska");
    // With these rows gone, the call that lists the versions has to register them again; its reply
    // is not needed, only the dates it writes.
    db.execute("DELETE FROM cis_verze WHERE ciselnik_kod IN ('stav', 'doprava', 'plp', 'obec')");
    call("get_external_codebook_versions");
    const std::string dated =
        "SELECT ciselnik_kod, datum_platnosti FROM cis_verze WHERE ciselnik_kod IN "
        "('zkouska', 'stav', 'doprava', 'plp', 'obec') ORDER BY ciselnik_kod";
    // Takes the codes by value and appends the date to each. They must be given in alphabetical
    // order, as the query sorts them.
    const auto all_today = [&](std::vector<std::string> codes) {
        for (std::string& code : codes) code += "|" + today.iso();
        return codes;
    };
    // `this->` is needed because the local `rows` hides the fixture's method.
    EXPECT_EQ(this->rows(dated), all_today({"doprava", "obec", "plp", "stav", "zkouska"}));
    // As a new database's scripts register them.
    EXPECT_EQ(server.connect(create_migrated_database(server))
                  .all<std::string>("SELECT CONCAT(ciselnik_kod, '|', datum_platnosti) FROM cis_verze "
                                    "WHERE ciselnik_kod IN ('stav', 'plp') ORDER BY ciselnik_kod"),
              all_today({"plp", "stav"}));
}

}  // namespace
}  // namespace talvoran::test
