/*
 * Checks the list of procedures kept for each workplace: saving and deleting entries, searching
 * and validating codes against it, and filling it from history or from an XML export. The fixture
 * puts four codes and two more workplaces into the database, and each test builds its rules on
 * them. A workplace without rules is open, and the stored policy decides whether the rules of
 * another only mark codes or also hide them. The import tests build their XML with a helper and
 * check that a refused or failed import leaves the stored rows as they were.
 */
#include <gmock/gmock.h>

#include "core/dates.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class WorkplaceProceduresTest : public CommandTest {
protected:
    WorkplaceProceduresTest() {
        // The four rows cover the ways a restriction can be given: by place alone, by specialty
        // alone and padded with blanks, by both, and not at all. Prices and durations are partly
        // NULL to show what stands in for them.
        db.execute(R"(INSERT INTO cis_vykony (kod, nazev, body, odbornost_autorska, omezeni_mistem, omezeni_odbornosti,
                      trvani_vykonu_min, pma_kc) VALUES
            ('01021', 'Komplexní vyšetření', 1000, '001', 'A', NULL, 40, NULL),
            ('01022', 'Opakované komplexní vyšetření', 500, '001', NULL, ' 001 ', NULL, 12.5),
            ('09513', 'Telefonická konzultace', 50, NULL, 'A', '001', 5, 0),
            ('02100', 'Očkování', 60, '999', NULL, NULL, 10, NULL))");
        db.execute(R"(INSERT INTO pracoviste (id, icz, icp, odbornost_kod, nazev) VALUES
            (2, '22222000', '22222001', '001', 'Interna'), (3, '33333000', '33333001', '001', ' Chirurgie '))");
    }

    json save(std::int64_t workplace, const std::string& code, const json& note = nullptr) {
        json input{{"workplaceId", workplace}, {"code", code}};
        // The note is left out rather than sent as null, because the command accepts a missing
        // note but refuses a null one.
        if (!note.is_null()) input["note"] = note;
        return call("save_workplace_procedure", {{"input", input}});
    }
    // Changes the existing parameter row and adds none, so it has no effect once that row is
    // deleted.
    void set_policy(const std::string& value) {
        db.execute("UPDATE parametry SET hodnota = ? WHERE klic = 'vykony_kontrola_pracoviste'", value);
    }
    std::vector<std::string> codes_and_badges(const json& result) {
        std::vector<std::string> found;
        for (const json& row : result["rows"])
            found.push_back(row["code"].get<std::string>() + " " + row["badge"].get<std::string>());
        return found;
    }
    // Without a limit the command gets an explicit null, which it accepts, unlike the note in a
    // save.
    json search(std::int64_t workplace, const std::string& query, const json& limit = nullptr) {
        return call("search_visit_procedures_codebook",
                    {{"workplaceId", workplace}, {"query", query}, {"limit", limit}});
    }
    json validate(std::int64_t workplace, const json& codes) {
        return call("validate_workplace_procedures", {{"workplaceId", workplace}, {"codes", codes}});
    }
};

TEST_F(WorkplaceProceduresTest, SavesListsAndDeletes) {
    // The code and the note are trimmed, and the answer carries the codebook's details with the
    // entry. Its id is 0; the numbers appear in the list.
    EXPECT_EQ(save(2, " 01022 ", " kontrola "), json::parse(R"({"id":0,"workplaceId":2,"code":"01022",
        "officialName":"Opakované komplexní vyšetření","points":500,"specialty":"001","restriction":"001",
        "note":"kontrola","inCisVykony":true})"));
    save(2, "01021");
    // Codes are cut to ten characters, so this one is stored as 1234567890. It is not in the
    // codebook and is kept with an empty name and 0 points.
    save(1, "123456789012");
    save(3, "09513");
    // No rule is kept for a workplace that is not there.
    EXPECT_EQ(error_of("save_workplace_procedure", {{"input", {{"workplaceId", 99}, {"code", "09513"}}}}),
              workplace_deleted_elsewhere);
    EXPECT_EQ(save(2, "01022")["note"], "");  // a save without a note clears it
    EXPECT_EQ(rows("SELECT pracoviste_id, kod_vykonu, poznamka FROM pracoviste_vykony ORDER BY 1, 2"),
              (std::vector<std::string>{"1|1234567890|NULL", "2|01021|NULL", "2|01022|NULL", "3|09513|NULL"}));

    const json all = call("get_workplace_procedures");
    ASSERT_EQ(all.size(), 4u);
    // The ids follow the listed order by workplace and code, not the order of saving: 01021 was
    // saved after 01022 but has number 2. When both restrictions are set, they are joined as "A /
    // 001".
    EXPECT_THAT(all, Has(json::parse(R"([{"id":1,"workplaceId":1,"code":"1234567890","officialName":"","points":0,
        "specialty":"","restriction":"","inCisVykony":false},{"id":2,"code":"01021","restriction":"A"},
        {"id":3,"code":"01022"},{"id":4,"workplaceId":3,"restriction":"A / 001"}])")));
    EXPECT_EQ(call("get_workplace_procedures", {{"workplaceId", 2}}).size(), 2u);
    // A workplace that does not exist gives an empty list, although saving a rule for it is an
    // error.
    EXPECT_EQ(call("get_workplace_procedures", {{"workplaceId", 7}}), json::array());

    EXPECT_EQ(call("delete_workplace_procedure", {{"workplaceId", 2}, {"code", " 01021 "}}), nullptr);
    EXPECT_EQ(error_of("delete_workplace_procedure", {{"workplaceId", 2}, {"code", "nic"}}),
              "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.");
    EXPECT_EQ(count("pracoviste_vykony WHERE pracoviste_id = 2"), 1);
}

TEST_F(WorkplaceProceduresTest, ANoteChangedElsewhereSinceTheListWasReadIsRefused) {
    save(2, "01022", "ráno");
    const auto other = another_workstation();
    // Builds the entry from what the given station lists now, with the same three fields that a
    // save takes, so the result can serve as the input or as the read copy.
    const auto read_from = [&](Workstation& station) {
        const json row = station.call("get_workplace_procedures", {{"workplaceId", 2}}).at(0);
        return json{{"workplaceId", 2}, {"code", row["code"]}, {"note", row["note"]}};
    };
    // This copy has to be taken before the other station saves. It keeps the note "ráno", and the
    // conflict below rests on it being out of date.
    const json seen_here = read_from(workstation);
    json there = read_from(*other);
    there["note"] = "jen ráno";
    // The other station sends a fresh read copy, so its change goes through and the note becomes
    // "jen ráno".
    ASSERT_TRUE(other->run("save_workplace_procedure", {{"input", there}, {"read", read_from(*other)}}).ok);

    json here = seen_here;
    here["note"] = "odpoledne";
    EXPECT_THAT(error_of("save_workplace_procedure", {{"input", here}, {"read", seen_here}}),
                StartsWith("Pole „Poznámka“ mezitím změnila jiná stanice: nyní obsahuje „jen ráno“."));
    EXPECT_THAT(rows("SELECT poznamka FROM pracoviste_vykony"), ElementsAre("jen ráno"));
    // Saved again over the note as stored now, it goes in; so does the same note as the other station's.
    EXPECT_EQ(call("save_workplace_procedure", {{"input", there}, {"read", seen_here}})["note"], "jen ráno");
    EXPECT_EQ(call("save_workplace_procedure", {{"input", here}, {"read", read_from(workstation)}})["note"],
              "odpoledne");
}

TEST_F(WorkplaceProceduresTest, RefusesABadSave) {
    EXPECT_EQ(error_of("save_workplace_procedure", {{"input", {{"workplaceId", 0}, {"code", "  "}}}}),
              "Kód výkonu nesmí být prázdný.");
    EXPECT_EQ(error_of("save_workplace_procedure", {{"input", {{"workplaceId", -1}, {"code", "01021"}}}}),
              "Neplatné pracoviště.");
    // A missing note is fine but a null one is an input error, which is why the helper save leaves
    // the field out.
    EXPECT_THAT(
        error_of("save_workplace_procedure", {{"input", {{"workplaceId", 1}, {"code", "1"}, {"note", nullptr}}}}),
        StartsWith("invalid args `input` for command `save_workplace_procedure`: invalid type: null"));
    // The input may also be an array in field order, and the note at its end may be missing.
    EXPECT_EQ(call("save_workplace_procedure", {{"input", {1, "01021"}}})["code"], "01021");
    workstation.disconnect();
    EXPECT_EQ(error_of("get_workplace_procedures"), "Databáze MariaDB není připojena.");
}

// Goes through the three policies on the same data: marking codes outside the list, hiding them,
// and ignoring the list. The badge tells whether a code is on the workplace's list, outside it, or
// whether no rule applies.
TEST_F(WorkplaceProceduresTest, SearchesUnderThePolicy) {
    save(2, "01021");
    save(2, "02100");
    save(2, "99999");  // not in the codebook: counted, never listed

    // Warn: the whole codebook, the workplace's own first.
    json found = search(2, "");
    EXPECT_EQ(found["totalCount"], 4);
    EXPECT_THAT(codes_and_badges(found),
                ElementsAre("01021 POVOLENO", "02100 POVOLENO", "01022 MIMO_PRAC", "09513 MIMO_PRAC"));
    // The raw string has its own delimiter because a column title ends with a bracket followed by
    // a quote.
    EXPECT_EQ(found["columns"], json::parse(R"x(["Kód","Název výkonu","Odbornost","Body","Cena (PMA)","Trvání",
        "Místo / Omezení"])x"));
    // The price 12.5 is shown with a decimal comma and two places, a missing duration as 0 min,
    // and the padded specialty is trimmed.
    EXPECT_EQ(found["rows"][2], json::parse(R"({"code":"01022","name":"Opakované komplexní vyšetření","col1":"001",
        "col2":"500 b.","col3":"12,50 Kč","col4":"0 min","col5":"001","badge":"MIMO_PRAC"})"));

    // An exact code first, then codes that begin with the text, then the rest.
    EXPECT_THAT(codes_and_badges(search(3, " 0102 ")), ElementsAre("01021 VOLNE", "01022 VOLNE"));
    // The text is also looked for in the names, without regard to letter case, and this holds for
    // Czech letters with accents too.
    EXPECT_THAT(codes_and_badges(search(3, "VYŠETŘENÍ")), ElementsAre("01021 VOLNE", "01022 VOLNE"));
    EXPECT_THAT(codes_and_badges(search(3, "0")),
                ElementsAre("01021 VOLNE", "01022 VOLNE", "02100 VOLNE", "09513 VOLNE"));
    EXPECT_THAT(codes_and_badges(search(3, "01022")), ElementsAre("01022 VOLNE"));
    // A limit of 0 is raised to 1, so the search still returns a row.
    EXPECT_EQ(search(3, "", 0)["rows"].size(), 1u);
    EXPECT_EQ(search(3, "", 500)["rows"].size(), 4u);

    set_policy(" pouze_povolene ");
    found = search(2, "0");
    // The total is 3 while two rows are listed: it counts the workplace's rules, and 99999 is
    // among them without being in the codebook.
    EXPECT_EQ(found["totalCount"], 3);
    EXPECT_THAT(codes_and_badges(found), ElementsAre("01021 POVOLENO", "02100 POVOLENO"));
    EXPECT_THAT(codes_and_badges(search(3, "09513")), ElementsAre("09513 VOLNE"));  // no rules: open

    for (const char* off : {"off", " Vyp ", "0", "ne"}) {
        // Each of these values switches the check off, whatever its letter case and surrounding
        // blanks. The badge is then VOLNE even for 02100, which is on the workplace's list.
        set_policy(off);
        EXPECT_THAT(codes_and_badges(search(2, "02100")), ElementsAre("02100 VOLNE")) << off;
    }
}

TEST_F(WorkplaceProceduresTest, ValidatesEnteredCodes) {
    save(2, "01021");
    save(2, "99999");
    // Seven entered codes give four items: the two forms of 01021 are one code after trimming, the
    // two blank ones are dropped, and the order of entry is kept. 99999 is allowed by the
    // workplace though the codebook lacks it, and for 09513 it is the other way round.
    json checked = validate(2, {" 01021", "01021 ", "", "  ", "99999", "0102x", "09513"});
    EXPECT_EQ(checked, json::parse(R"({"policyMode":"VAROVAT","workplaceHasRules":true,"allowedCount":2,"items":[
        {"code":"01021","inCisVykony":true,"allowedOnWorkplace":true,"officialName":"Komplexní vyšetření",
         "points":1000,"specialty":"001"},
        {"code":"99999","inCisVykony":false,"allowedOnWorkplace":true,"officialName":"","points":0,"specialty":""},
        {"code":"0102x","inCisVykony":false,"allowedOnWorkplace":false,"officialName":"","points":0,"specialty":""},
        {"code":"09513","inCisVykony":true,"allowedOnWorkplace":false,"officialName":"Telefonická konzultace",
         "points":50,"specialty":""}]})"));

    // Letter case: the codebook finds the code, the workplace's list does not.
    save(3, "ab1");
    db.execute("INSERT INTO cis_vykony (kod, nazev) VALUES ('AB1', 'Malá písmena')");
    // The two spellings stay two items, so duplicates are also compared with their letter case.
    checked = validate(3, {"AB1", "ab1"});
    EXPECT_THAT(checked["items"], Has(json::parse(R"([{"code":"AB1","inCisVykony":true,"allowedOnWorkplace":false,
        "officialName":"Malá písmena"},{"code":"ab1","inCisVykony":true,"allowedOnWorkplace":true}])")));

    EXPECT_EQ(validate(7, json::array()), json::parse(R"({"policyMode":"VAROVAT","workplaceHasRules":false,
        "allowedCount":0,"items":[]})"));
    // The stored value is trimmed and put in capitals before it is returned. Without a stored
    // value the answer is VAROVAT, as the last line checks.
    set_policy(" pouze_povolene");
    EXPECT_EQ(validate(2, json::array())["policyMode"], "POUZE_POVOLENE");
    db.execute("DELETE FROM parametry WHERE klic = 'vykony_kontrola_pracoviste'");
    EXPECT_EQ(validate(2, json::array())["policyMode"], "VAROVAT");
}

// The same unreadable list is treated in two ways: validation must report the error, since its
// answer could let a code through, while the search goes on as if there were no rules.
TEST_F(WorkplaceProceduresTest, AFailedCheckIsNoAnswer) {
    save(2, "01021");
    set_policy("POUZE_POVOLENE");
    // Without the list every code would pass as allowed on a workplace without rules.
    db.execute("ALTER TABLE pracoviste_vykony RENAME TO pracoviste_vykony_stranou");
    // The table exists again under its name but lacks the columns the commands read, so their
    // queries fail.
    db.execute("CREATE TABLE pracoviste_vykony (jine INT)");
    EXPECT_THAT(error_of("validate_workplace_procedures", {{"workplaceId", 2}, {"codes", {"09513"}}}),
                StartsWith("Chyba vyhledávání výkonů: "));
    // The search falls back on the open search, as a picker should still work.
    EXPECT_THAT(codes_and_badges(search(2, "09513")), ElementsAre("09513 VOLNE"));
}

TEST_F(WorkplaceProceduresTest, PopulatesFromTheHistory) {
    const std::string today = local_today().iso();
    // The dates lie 1095 and 1096 days back, one on each side of three years counted as 365 days.
    const std::string bound = local_today().plus_days(-365 * 3).iso();
    const std::string before = local_today().plus_days(-365 * 3 - 1).iso();
    db.execute("UPDATE pracoviste SET icp = '11111001', icz = '11111000' WHERE id = 1");
    db.execute(R"(INSERT INTO ambulantni_vykony (pracoviste_id, datum, kod_vykonu) VALUES
        (1, ?, '01021'), (1, ?, '01022'), (1, ?, '09513'), (2, ?, '02100'), (1, ?, 'XXXXX'), (1, ?, 'XXXXX'))",
               today, bound, before, today, today, today);
    // A batch is tied to workplace 1 in three ways: by its ICP in the first, by the ICZ with an
    // empty workplace code in the second, and by the padded id in the third. The fourth belongs to
    // workplace 2.
    db.execute(R"(INSERT INTO davky (id, pojistovna_kod, typ_davky, icz, rok, mesic, cislo_davky, pracoviste_kod)
        VALUES (1, '111', '01', '99999000', 2026, 1, 1, '11111001'), (2, '111', '01', '11111000', 2026, 1, 2, ''),
               (3, '111', '01', '99999000', 2026, 1, 3, ' 1 '), (4, '111', '01', '99999000', 2026, 1, 4, '2'))");
    db.execute(R"(INSERT INTO davka_vykony (davka_id, datum_vykonu, kod_vykonu) VALUES
        (1, ?, '02100'), (2, ?, '09513'), (3, ?, 'YYYYY'), (4, ?, '01022'))",
               today, today, today, today);
    // The code 01022 is on the list already, so the history must neither count it as inserted nor
    // touch its note.
    save(1, "01022", "stávající");

    json result = call("populate_workplace_procedures_from_history", {{"workplaceId", 1}});
    // Inserted are 01021 from the outpatient records and 02100 and 09513 from the batches. XXXXX
    // and YYYYY are not in the codebook and count as two, though XXXXX occurs twice. With the
    // former 01022 the list has four rows.
    EXPECT_EQ(result, json::parse(R"({"insertedCount":3,"skippedObsoleteCount":2,"totalCount":4,"yearsBack":3})"));
    EXPECT_EQ(
        rows("SELECT kod_vykonu, COALESCE(poznamka, '') FROM pracoviste_vykony WHERE pracoviste_id = 1 ORDER BY 1"),
        (std::vector<std::string>{"01021|", "01022|stávající", "02100|", "09513|"}));

    // The number of years is kept between 1 and 10, and a null means 3.
    for (const auto& [asked, used] : std::vector<std::pair<json, int>>{{0, 1}, {-5, 1}, {25, 10}, {nullptr, 3}}) {
        EXPECT_EQ(
            call("populate_workplace_procedures_from_history", {{"workplaceId", 1}, {"yearsBack", asked}})["yearsBack"],
            used);
    }
    // With an empty codebook each code would look obsolete, so the command refuses at once and
    // asks for the codebooks to be updated first.
    db.execute("DELETE FROM cis_vykony");
    EXPECT_EQ(error_of("populate_workplace_procedures_from_history", {{"workplaceId", 2}}),
              "Číselník VZP Výkony (cis_vykony) je prázdný. Nejprve prosím aktualizujte externí číselníky.");
    EXPECT_EQ(count("pracoviste_vykony WHERE pracoviste_id = 2"), 0);
}

// Writes the field names once and then each row as columns in the same order, so a cell is tied to
// its field by position alone. A cell given as <COL/> goes in as it is, for a column without data.
// Nothing is escaped, so names and values must not contain XML's special characters.
std::string export_of(const std::vector<std::string>& fields, const std::vector<std::vector<std::string>>& rows) {
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><FMPXMLRESULT><METADATA>)";
    for (const auto& field : fields) xml += "<FIELD NAME=\"" + field + "\" TYPE=\"TEXT\"/>";
    xml += "</METADATA><RESULTSET>";
    for (const auto& row : rows) {
        xml += "<ROW>";
        for (const auto& cell : row) xml += cell == "<COL/>" ? cell : "<COL><DATA>" + cell + "</DATA></COL>";
        xml += "</ROW>";
    }
    return xml + "</RESULTSET></FMPXMLRESULT>";
}

TEST_F(WorkplaceProceduresTest, ImportsAnExport) {
    save(1, "02100", "zmizí");
    // Columns are found by their titles, whatever the letter case, underscore or surrounding
    // blanks, and not by their position.
    const std::string xml = export_of({"Poznámka", "KÓD_VÝKONU", " Číslo pracoviště "},
                                      {{"a", "01021", "2"},
                                       {"b", "01021", "interna"},   // the same pair by name
                                       {"c", "01022", "22222001"},  // an ICP is digits, and no workplace's id
                                       {"<COL/>", "09513", "+3"},
                                       {"d", "", "2"},
                                       {"e", "01021", "99"},
                                       {"f", "012345678901", "1"},
                                       {"g", "01021"}});
    json result = call("import_workplace_procedures_xml", {{"xmlContent", xml}, {"replaceExisting", true}});
    // The four pairs are 01021 and 01022 for workplace 2, 09513 for 3, where "+3" is read as 3,
    // and the cut code for 1. Skipped are the row without a code, the one for workplace 99 and the
    // short one; the repeated pair is not counted. Replacing removes the former 02100, so the
    // total is four.
    EXPECT_EQ(result, json::parse(R"({"insertedCount":4,"skippedCount":3,"skippedObsoleteCount":0,
        "workplacesMatched":3,"totalCount":4})"));
    EXPECT_EQ(rows("SELECT pracoviste_id, kod_vykonu FROM pracoviste_vykony ORDER BY 1, 2"),
              (std::vector<std::string>{"1|0123456789", "2|01021", "2|01022", "3|09513"}));

    // This run adds to the list, and its pairs are all there already. 0123456789 is not in the
    // codebook and is now skipped as obsolete, which leaves workplace 1 without a pair, so two
    // workplaces match. The row stored earlier stays.
    result = call("import_workplace_procedures_xml", {{"xmlContent", xml}, {"ignoreObsolete", true}});
    EXPECT_EQ(result, json::parse(R"({"insertedCount":0,"skippedCount":3,"skippedObsoleteCount":1,
        "workplacesMatched":2,"totalCount":4})"));
}

// The export's tags as another program may write them: blanks around "=", a "+" in a character number.
TEST_F(WorkplaceProceduresTest, ImportsAnExportWrittenByAnotherHand) {
    for (const std::string field : {"NAME = 'Kód výkonu'", "NAME =\"Kód výkonu\"", "NAME\n=\n'Kód výkonu'",
                                    "TYPE=\"TEXT\"\tname\t=\t\"Kód výkonu\""}) {
        const std::string xml = "<FMPXMLRESULT><METADATA><FIELD " + field +
                                "/><FIELD NAME=\"Pracoviště\"/></METADATA><RESULTSET><ROW><COL><DATA>0102&#+269;"
                                "</DATA></COL><COL><DATA>2</DATA></COL></ROW></RESULTSET></FMPXMLRESULT>";
        // Each round replaces the former list, so exactly one row is expected every time. The
        // character number 269 stands for č.
        EXPECT_EQ(
            call("import_workplace_procedures_xml", {{"xmlContent", xml}, {"replaceExisting", true}})["insertedCount"],
            1)
            << field;
        EXPECT_EQ(rows("SELECT kod_vykonu FROM pracoviste_vykony"), std::vector<std::string>{"0102č"}) << field;
    }
    // Rows come after the fields that name them.
    EXPECT_EQ(error_of("import_workplace_procedures_xml",
                       {{"xmlContent",
                         "<RESULTSET><ROW><COL><DATA>01021</DATA></COL><COL><DATA>2</DATA></COL></ROW>"
                         "</RESULTSET><METADATA><FIELD NAME='Kód'/><FIELD NAME='Pracoviště'/>"
                         "</METADATA>"},
                        {"replaceExisting", true}}),
              "Soubor neobsahuje blok <RESULTSET>.");
    EXPECT_EQ(rows("SELECT kod_vykonu FROM pracoviste_vykony"), std::vector<std::string>{"0102č"});
}

TEST_F(WorkplaceProceduresTest, WritesALargeExportInFewStatements) {
    std::vector<std::vector<std::string>> pairs;
    // The codes run from 00000 to 01199, padded to five digits. Most are not in the codebook, but
    // the import keeps them because it is not asked to skip obsolete ones.
    for (int code = 0; code < 1200; ++code) pairs.push_back({fmt::format("{:05}", code), "2"});
    const std::string xml = export_of({"Kód", "Pracoviště"}, pairs);
    json result;
    const auto counted = server.count_statements([&] {
        result = call("import_workplace_procedures_xml", {{"xmlContent", xml}, {"replaceExisting", true}});
    });
    EXPECT_EQ(result["insertedCount"], 1200);
    EXPECT_EQ(count("pracoviste_vykony WHERE pracoviste_id = 2"), 1200);
    // The command's own reads, its data mark's among them, and a few inserts of many rows each.
    EXPECT_LE(counted.statements, 16);
}

TEST_F(WorkplaceProceduresTest, AFailedImportKeepsTheFormerLists) {
    save(1, "02100", "zůstane");
    // The titles are shorter forms, which the import recognises too.
    const std::string xml = export_of({"Výkon", "Prac."}, {{"01021", "2"}, {"01022", "2"}});
    // The failure is forced on the second pair, so the import breaks off with one pair before it
    // that must not remain.
    fail_on("INSERT ON pracoviste_vykony", "NEW.kod_vykonu = '01022'");
    // Replacing or adding, the import writes all or nothing.
    for (const bool replace : {true, false}) {
        const std::string failure =
            error_of("import_workplace_procedures_xml", {{"xmlContent", xml}, {"replaceExisting", replace}});
        // The message names the code and workplace that failed, then gives the database's own
        // error at the end.
        EXPECT_THAT(failure, StartsWith("Chyba zápisu výkonu 01022 (pracoviště 2): ")) << replace;
        EXPECT_THAT(failure, EndsWith("forced failure")) << replace;
        EXPECT_EQ(rows("SELECT pracoviste_id, kod_vykonu, poznamka FROM pracoviste_vykony"),
                  std::vector<std::string>{"1|02100|zůstane"})
            << replace;
    }

    // The cases follow the order of the checks: the field block, the code column, the workplace
    // column, then at least one usable pair. The list of found fields stops after six names, so in
    // the second case neither G nor Pracoviště is shown. In the last one the accents keep Íntérna
    // from matching Interna, although letter case would not matter.
    const struct {
        std::string xml;
        std::string failure;
    } refusals[] = {
        {"", "Soubor neobsahuje blok <METADATA> (neplatný export FileMaker FMPXMLRESULT)."},
        {export_of({"A", "B", "C", "D", "E", "F", "G", "Pracoviště"}, {}),
         "V XML nebyl nalezen sloupec 'Kód výkonu' (nalezená pole: A, B, C, D, E, F)."},
        {export_of({"Kód"}, {}), "V XML nebyl nalezen sloupec 'Pracoviště' (nalezená pole: Kód)."},
        {export_of({"Kód", "Pracoviště"}, {{"", ""}, {"01021", "Íntérna"}}),
         "V XML souboru nebyly nalezeny žádné platné dvojice (Kód výkonu + existující Pracoviště)."},
    };
    for (const auto& [refused, refusal] : refusals) {
        EXPECT_EQ(error_of("import_workplace_procedures_xml", {{"xmlContent", refused}, {"replaceExisting", true}}),
                  refusal);
    }
    // The refused imports all asked to replace the lists, yet the one former row is still there,
    // so nothing is deleted before the file has passed the checks.
    EXPECT_EQ(count("pracoviste_vykony"), 1);
}

}  // namespace
}  // namespace talvoran::test
