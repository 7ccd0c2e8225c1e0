/*
 * Exercises create_patient_visit, the one command that both records a new visit and changes a
 * stored one, and checks its answer, the rows it leaves and its refusals. An input with an id
 * changes that visit, one without makes a new visit. When a station also sends what it had read,
 * the save compares three states, the one read, the one sent and the one stored, so that separate
 * changes merge and clashing ones are refused. Refusals and failures are checked by comparing
 * checksums of the database before and after, since a save must write everything or nothing. The
 * later tests use several workstations over the same database, and the moment at which each one
 * reads decides the outcome.
 */
#include <algorithm>
#include <functional>
#include <future>

#include "support/command_test.h"
#include "support/workstation.h"

namespace talvoran::test {
namespace {

// Both helpers take the input by value and add the fixture's patient only when patientId is
// absent. A test can therefore leave it out, and the caller's JSON stays as it was.
class VisitSaveTest : public CommandTest {
protected:
    json save(json input) {
        if (!input.contains("patientId")) input["patientId"] = patient;
        return call("create_patient_visit", {{"input", input}});
    }
    std::string save_error(json input) {
        if (!input.contains("patientId")) input["patientId"] = patient;
        return error_of("create_patient_visit", {{"input", input}});
    }
    // Inserts the row directly, bypassing the command, so the visit starts without lines and
    // without anything the command would have derived. It belongs to workplace 1.
    std::int64_t add_visit(std::int64_t patient_id, const std::string& date = "2024-03-05") const {
        return db.insert("navstevy", {{"pacient_id", patient_id}, {"datum", date}, {"pracoviste_id", 1}});
    }

    const std::int64_t patient = add_patient();
};

// Input here is deliberately untidy, to pin down which values are normalized and which are echoed.
// Date, time, type and diagnosis codes come back cleaned: "8:5" becomes "08:05", a blank type
// becomes "A", and "j06.9 akutní infekce" becomes "J06.9". Secondary codes are put in capitals but
// keep their separators, so the comma and the semicolon both survive.
TEST_F(VisitSaveTest, RecordsANewVisitWithItsItemsAndAnswersItAsTyped) {
    db.execute("INSERT INTO cis_vzp_pzt (kod, nazev, max_uhrada_vzp) VALUES ('0012345', 'Obvaz', 18.90)");
    const json reply = save(
        {{"date", "5.3.2024"},
         {"time", "8:5"},
         {"visitType", "  "},
         {"primaryDiagnosis", "j06.9 akutní infekce"},
         {"secondaryDiagnoses", " j06.9, i10;e11 "},
         {"weightKg", "72,5"},
         {"glycemic", "abc"},
         {"bloodPressure", " 120/80 "},
         {"mocB", "   "},
         {"dekurzHtml", " <p>Kašel</p> "},
         {"procedures",
          {{{"code", "0954312"}, {"count", 15}, {"diagnosis", "J06.9"}}, {{"code", "09543"}, {"diagnosis", "I10"}}}},
         {"zulpItems", {{{"groupCode", "3 PZT"}, {"code", "0012345"}, {"quantity", "1,5"}}}}});

    EXPECT_THAT(reply, Has({{"seznamGraviditId", nullptr},
                            {"workplaceId", 1},
                            {"workplaceName", "Ambulance praktického lékaře"},
                            {"workplaceSpecialty", "001"},
                            {"visitType", "A"},
                            {"date", "05.03.2024"},
                            {"time", "08:05"},
                            {"primaryDiagnosis", "J06.9"},
                            {"secondaryDiagnoses", "J06.9, I10;E11"},
                            {"weightKg", "72,5"},
                            {"glycemic", "abc"},
                            {"bloodPressure", " 120/80 "},
                            {"mocB", "   "},
                            {"dekurzHtml", "<p>Kašel</p>"},
                            {"findingHtml", ""}}));
    const auto id = reply["id"].get<std::int64_t>();
    // The row differs from the answer where a text is not a usable number: "72,5" is stored as
    // 72.5, while "abc" and the blank mocB become NULL although the answer repeats them as typed.
    // Blood pressure is free text and keeps its outer spaces.
    EXPECT_THAT(rows(fmt::format("SELECT datum, cas, typ_navstevy, vaha_kg, glykemie, krevni_tlak, moc_b, "
                                 "zaznam_dekurz_html FROM navstevy WHERE id = {}",
                                 id)),
                ElementsAre("2024-03-05|08:05:00|A|72.5|NULL| 120/80 |NULL|<p>Kašel</p>"));
    // Code "0954312" is cut to its first five characters and the count 15 is capped at 9. The
    // diagnosis J06.9 equals the visit's main one, so it is not stored again as the procedure's
    // own; I10 differs and is kept.
    EXPECT_THAT(rows(fmt::format("SELECT kod_vykonu, pocet, COALESCE(vedlejsi_diagnoza, 'NULL'), pojistovna_kod "
                                 "FROM ambulantni_vykony WHERE navsteva_id = {} ORDER BY id",
                                 id)),
                ElementsAre("09543|9|NULL|111", "09543|1|I10|111"));
    // Of "3 PZT" only the group 3 is stored. No price was sent, so it is worked out from the
    // catalogue: 1.5 × 18.90 = 28.35. The item named no diagnosis either and takes the visit's
    // main one.
    EXPECT_THAT(rows(fmt::format("SELECT skupina, mnozstvi, cena_uhrada, diagnoza_mkn10 FROM ambulantni_zulp_zum "
                                 "WHERE navsteva_id = {}",
                                 id)),
                ElementsAre("3|1.500|28.35|J06.9"));
    EXPECT_THAT(rows(fmt::format("SELECT posledni_navsteva FROM pacienti WHERE id = {}", patient)),
                ElementsAre("2024-03-05"));
    // Saving also sees to the lookup tables: the procedure's entry has a name built from its code
    // and 0 points, and each diagnosis used is listed for the workplace once, though J06.9 came in
    // the main, the secondary and a procedure's diagnosis.
    EXPECT_THAT(rows("SELECT nazev, body FROM cis_vykony WHERE kod = '09543'"), ElementsAre("Výkon 09543|0"));
    EXPECT_THAT(rows("SELECT kod_dg FROM pracoviste_diagnozy WHERE kod_dg IN ('J06.9', 'I10', 'E11') ORDER BY kod_dg"),
                ElementsAre("E11", "I10", "J06.9"));
}

TEST_F(VisitSaveTest, AChangeKeepsWhatWasNotSentAndMovesOnlyUnbilledItems) {
    const auto pregnancy = db.insert("seznam_gravidit", {{"pacient_id", patient}, {"zahajeni", "2024-01-01"}});
    const json first = save({{"date", "2024-03-27"},
                             {"visitType", "g"},
                             {"seznamGraviditId", pregnancy},
                             {"dekurzHtml", "<b>a</b>"},
                             {"findingHtml", "<i>b</i>"},
                             {"procedures", {{{"code", "09543"}}, {{"code", "09511"}}}},
                             {"zulpItems", {{{"code", "0000502"}, {"priceKc", "10"}}}}});
    // From 1 January to 27 March 2024 is 30 + 29 + 27 = 86 days, which is 12 full weeks and 2
    // days.
    EXPECT_EQ(first["tyden"], "12 + 2");
    const auto id = first["id"].get<std::int64_t>();
    // The change must send this id for the stored procedure to be updated in place; the check
    // below expects the same id afterwards.
    const auto kept = db.one<std::int64_t>(fmt::format(
        "SELECT CAST(id AS SIGNED) FROM ambulantni_vykony WHERE navsteva_id = {} AND kod_vykonu = '09543'", id));
    // Marks the material as billed in a batch. From here on a change of the visit may not move it,
    // unlike the procedure, which stays unbilled.
    db.execute("UPDATE ambulantni_zulp_zum SET stav_vyuctovani = 'U', davka_cislo = 4 WHERE navsteva_id = ?", id);
    db.execute("INSERT INTO pracoviste (id, icz, icp, odbornost_kod, nazev) VALUES (2, '1', '2', '002', 'Druhé')");

    // Three ways of sending a field meet here. Absent ones (dekurzHtml, seznamGraviditId,
    // zulpItems) leave the stored values alone, a blank findingHtml clears the finding to NULL,
    // and a list that is sent replaces the stored one, so 09511 is removed for not being in it.
    const json changed = save({{"id", id},
                               {"date", "2024-04-02"},
                               {"workplaceId", 2},
                               {"findingHtml", "  "},
                               {"procedures", {{{"id", kept}, {"code", "09543"}, {"count", 2}}}}});
    EXPECT_THAT(changed, Has({{"id", id},
                              {"seznamGraviditId", nullptr},
                              {"workplaceName", "Druhé"},
                              {"dekurzHtml", "<b>a</b>"},
                              {"findingHtml", ""}}));
    // The pregnancy is still in the row although the answer above gave null for it: the answer
    // reflects what was sent, the row what was kept.
    EXPECT_THAT(rows(fmt::format("SELECT seznam_gravidit_id, zaznam_dekurz_html, nalez_html, datum FROM navstevy "
                                 "WHERE id = {}",
                                 id)),
                ElementsAre(fmt::format("{}|<b>a</b>|NULL|2024-04-02", pregnancy)));
    // The unlisted procedure is gone; the billed item, with no list sent, keeps its date and workplace.
    EXPECT_THAT(rows(fmt::format("SELECT CAST(id AS SIGNED), pocet, datum, pracoviste_id FROM ambulantni_vykony "
                                 "WHERE pacient_id = {}",
                                 patient)),
                ElementsAre(fmt::format("{}|2|2024-04-02|2", kept)));
    EXPECT_THAT(rows(fmt::format("SELECT datum, pracoviste_id, stav_vyuctovani FROM ambulantni_zulp_zum "
                                 "WHERE pacient_id = {}",
                                 patient)),
                ElementsAre("2024-03-27|1|U"));
    // The last visit's date is the one written when the visit was created; moving the visit to 2
    // April does not change it.
    EXPECT_THAT(rows(fmt::format("SELECT posledni_navsteva FROM pacienti WHERE id = {}", patient)),
                ElementsAre("2024-03-27"));
}

// Every foreign row belongs to a second patient, while save_error sends the fixture's own patient.
// The visit of the own patient is needed for the two line cases: it passes the ownership check of
// the visit itself, so the refusal has to come from the line's id.
TEST_F(VisitSaveTest, WritesNothingForAnotherPatientsVisitItemOrPregnancy) {
    const auto other = add_patient("Svobodová", "805511/1234");
    const auto foreign_visit = add_visit(other);
    const auto foreign_procedure = db.insert(
        "ambulantni_vykony", {{"pacient_id", other}, {"navsteva_id", foreign_visit}, {"kod_vykonu", "09543"}});
    const auto foreign_material =
        db.insert("ambulantni_zulp_zum", {{"pacient_id", other}, {"skupina", "3"}, {"kod_polozky", "0012345"}});
    const auto foreign_pregnancy = db.insert("seznam_gravidit", {{"pacient_id", other}});
    const auto own_visit = add_visit(patient);
    const auto before = checksums();

    const std::string not_found(row_not_found);
    EXPECT_EQ(save_error({{"id", foreign_visit}, {"dekurz", "x"}}),
              "Chyba při úpravě návštěvy v MariaDB: návštěva patří jinému pacientovi, proto se nic neuložilo");
    // An id that does not exist at all is answered as a visit deleted elsewhere, which differs
    // from the answer for a visit that exists under another patient.
    EXPECT_EQ(save_error({{"id", 999999}}), deleted_elsewhere);
    EXPECT_EQ(save_error({{"seznamGraviditId", foreign_pregnancy}}),
              "Chyba při ukládání návštěvy do MariaDB: zvolená gravidita patří jinému pacientovi, proto se nic "
              "neuložilo");
    EXPECT_EQ(save_error({{"seznamGraviditId", 999999}}), "Chyba při ukládání návštěvy do MariaDB: " + not_found);
    EXPECT_EQ(save_error({{"id", own_visit}, {"procedures", {{{"id", foreign_procedure}, {"code", "09511"}}}}}),
              fmt::format("Výkon 09511 {}", another_patients_row));
    EXPECT_EQ(save_error({{"id", own_visit}, {"zulpItems", {{{"id", foreign_material}, {"code", "0012345"}}}}}),
              fmt::format("Materiál 0012345 {}", another_patients_row));
    // One comparison at the end covers all six refusals, since a write by any of them would remain
    // in the checksums.
    EXPECT_EQ(checksums(), before);
}

TEST_F(VisitSaveTest, AChangeOfAFieldThatAnotherStationChangedMeanwhileIsRefusedAndDifferentFieldsMerge) {
    const std::int64_t visit = add_visit(patient);
    const auto other = another_workstation();
    // The patient has a single visit, so the card's first is the right one. patientId is added
    // because the save requires it in the input.
    const auto read_visit = [&](Workstation& station) {
        json row = station.call("get_patient_clinical_card", {{"patientId", patient}})["visits"][0];
        row["patientId"] = patient;
        return row;
    };
    // The input is the earlier read with the changes laid over it, and the untouched read goes
    // along beside it. A field that is equal in both counts as not changed by this station.
    const auto save_over = [&](Workstation& station, const json& read, const json& changes) {
        json input = read;
        input.update(changes);
        return station.run("create_patient_visit", {{"input", input}, {"read", read}});
    };
    // This read has to come before the other station's save. Taken later it would already contain
    // the new finding, and the save below would be an ordinary change, not a clash.
    const json seen_here = read_visit(workstation);
    ASSERT_TRUE(save_over(*other, read_visit(*other), {{"finding", "Dýchání čisté"}}).ok);

    const Reply refused = save_over(workstation, seen_here, {{"finding", "Poslechově vrzoty"}});
    EXPECT_THAT(refused.text, StartsWith("Pole „Nález“ mezitím změnila jiná stanice: nyní obsahuje „Dýchání čisté“."));
    EXPECT_THAT(rows(fmt::format("SELECT nalez FROM navstevy WHERE id = {}", visit)), ElementsAre("Dýchání čisté"));

    // The report alone, over the finding as stored now, as the page sends it.
    json now = read_visit(workstation);
    // After a fresh read the finding in the input equals the stored one, so the report is the only
    // field that this save changes and there is nothing left to refuse.
    now["dekurz"] = seen_here["dekurz"];
    EXPECT_TRUE(save_over(workstation, now, {{"dekurz", "Kontrola za týden"}}).ok);
    EXPECT_THAT(rows(fmt::format("SELECT CONCAT(nalez, '|', zaznam_dekurz) FROM navstevy WHERE id = {}", visit)),
                ElementsAre("Dýchání čisté|Kontrola za týden"));
}

/// A visit with its lines as the card shows them to a station, in the shape that the save takes: the card's keys that
/// the save does not know are passed over.
json visit_as_read(Workstation& station, std::int64_t patient, std::int64_t visit) {
    const json card = station.call("get_patient_clinical_card", {{"patientId", patient}});
    json read;
    // If no row has the id, read stays null, and setting patientId below turns it into an object
    // without an id. That would be saved as a new visit, so callers must pass a visit that the
    // card shows.
    for (const json& row : card["visits"])
        if (row["id"] == visit) read = row;
    read["patientId"] = patient;
    for (const char* list : {"procedures", "zulpItems"}) {
        // Starts each list as an empty array, so that a visit without such lines still sends the
        // list. Leaving the key out would mean something else to the save: keep whatever is
        // stored.
        read[list] = json::array();
        for (const json& line : card[list])
            if (line["visitId"] == visit) read[list].push_back(line);
    }
    return read;
}

// Returns a reference into the given visit, so assigning through it edits that visit. It stops
// being valid once a line is added to or removed from the same list. The first line with the code
// wins, which is why the tests give a visit's lines distinct codes. An unknown code throws, so a
// mistyped one ends the test and does not pass unnoticed.
json& line_of(json& visit, const char* list, const std::string& code) {
    for (json& line : visit[list])
        if (line["code"] == code) return line;
    throw std::runtime_error("no line " + code);
}

// The code must be in the list: erase needs an element, and find_if returns the end position when
// none matches.
void remove_line(json& visit, const char* list, const std::string& code) {
    auto& lines = visit[list];
    lines.erase(std::ranges::find_if(lines, [&](const json& line) { return line["code"] == code; }));
}

// Adds a second station to the fixture, opened anew for every test after the patient has been
// added. Each test follows the same order: this station reads, the other one reads and saves, then
// this one saves over its older read.
class VisitLinesTest : public VisitSaveTest {
protected:
    // Three procedures give a test one line to change, one to remove and one to leave alone, and
    // the material covers the second list.
    std::int64_t visit_with_lines() {
        const json saved = save({{"procedures", {{{"code", "09543"}}, {{"code", "09511"}}, {{"code", "09513"}}}},
                                 {"zulpItems", {{{"code", "0000502"}, {"priceKc", "10"}}}}});
        return saved["id"];
    }
    // The callback edits a copy, so read still shows the state before the edit, and the save can
    // tell changed, removed and added lines apart. The reply is returned as it is because callers
    // expect success in some cases and refusal in others.
    Reply save_over(Workstation& station, const json& read, const std::function<void(json&)>& change) {
        json input = read;
        change(input);
        return station.run("create_patient_visit", {{"input", input}, {"read", read}});
    }
    // Sorted by code and not by id, so the expected rows do not depend on the order in which lines
    // were inserted. A line without its own diagnosis ends with an empty last part, as in
    // "09511|1|".
    std::vector<std::string> procedures_of(std::int64_t visit) const {
        return rows(
            fmt::format("SELECT kod_vykonu, pocet, COALESCE(vedlejsi_diagnoza, '') FROM ambulantni_vykony "
                        "WHERE navsteva_id = {} ORDER BY kod_vykonu",
                        visit));
    }

    const std::unique_ptr<Workstation> other = another_workstation();
};

TEST_F(VisitLinesTest, ALineChangedOrRemovedHereThatAnotherStationChangedOrDeletedIsRefusedWritingNothing) {
    // Beside its sentence the refusal names the line by its list and id, the field too where it names one, as the
    // form labels it, with what is stored now.
    struct Named {
        RefusalKind kind;
        std::string list;
        std::string code;
        // Left empty when the refusal concerns the whole line and not one of its fields.
        std::string field;
        std::string label;
        // Has no value when the line was deleted, since nothing is stored any more; that is not
        // the same as an empty stored text.
        std::optional<std::string> stored;
    };
    // In each case "there" is saved first by the other station and "here" then clashes with it.
    // The first two change the same field on both sides, in a procedure and in a material. The
    // third changes a line that was deleted there. The fourth removes a line that was changed
    // there, and is refused because the removal would discard a diagnosis this station had not
    // seen.
    const struct {
        std::function<void(json&)> there;
        std::function<void(json&)> here;
        std::string refusal;
        Named named;
    } cases[] = {
        {[](json& v) { line_of(v, "procedures", "09543")["count"] = 2; },
         [](json& v) { line_of(v, "procedures", "09543")["count"] = 3; },
         "Pole „Počet výkonu 09543“ mezitím změnila jiná stanice: nyní obsahuje „2“. Nic nebylo uloženo",
         {RefusalKind::changed_elsewhere, "procedures", "09543", "count", "Počet výkonu 09543", "2"}},
        {[](json& v) { line_of(v, "zulpItems", "0000502")["quantity"] = "2"; },
         [](json& v) { line_of(v, "zulpItems", "0000502")["quantity"] = "2.5"; },
         "Pole „Množství materiálu 0000502“ mezitím změnila jiná stanice: nyní obsahuje „2“. Nic nebylo uloženo",
         {RefusalKind::changed_elsewhere, "zulpItems", "0000502", "quantity", "Množství materiálu 0000502", "2"}},
        {[](json& v) { remove_line(v, "procedures", "09511"); },
         [](json& v) { line_of(v, "procedures", "09511")["diagnosis"] = "I10"; },
         "Výkon 09511: jiná stanice jej mezitím smazala. Nic nebylo uloženo",
         {RefusalKind::deleted_elsewhere, "procedures", "09511", "", "Výkon 09511", std::nullopt}},
        {[](json& v) { line_of(v, "procedures", "09511")["diagnosis"] = "J06.9"; },
         [](json& v) { remove_line(v, "procedures", "09511"); },
         "Pole „Diagnóza odebraného výkonu 09511“ mezitím změnila jiná stanice: nyní obsahuje „J06.9“. Nic nebylo "
         "uloženo",
         {RefusalKind::changed_elsewhere, "procedures", "09511", "diagnosis", "Diagnóza odebraného výkonu 09511",
          "J06.9"}},
    };
    for (const auto& [there, here, refusal, named] : cases) {
        // A new visit for each case keeps the other station's saved change out of the cases that
        // follow.
        const std::int64_t visit = visit_with_lines();
        const json seen_here = visit_as_read(workstation, patient, visit);
        ASSERT_TRUE(save_over(*other, visit_as_read(*other, patient, visit), there).ok);
        const auto before = checksums();

        // The finding is changed as well, a change that clashes with nothing. The equal checksums
        // below therefore show that a refused line holds back the whole save and not only itself.
        const Reply refused = save_over(workstation, seen_here, [&](json& v) {
            here(v);
            v["finding"] = "Poslechově čisto";
        });
        EXPECT_THAT(refused.text, StartsWith(refusal));
        EXPECT_EQ(checksums(), before) << refusal;
        json line = seen_here;
        // The id is looked up in what was read, not in what was sent, because in the last case the
        // sent visit no longer has the line.
        const std::int64_t id = line_of(line, named.list.c_str(), named.code)["id"];
        // For a line with id 17 the key is "procedures.17.count" when a field is named and
        // "procedures.17" when the whole line is meant.
        const std::string key = fmt::format("{}.{}{}", named.list, id, named.field.empty() ? "" : "." + named.field);
        EXPECT_EQ(refused.refusal.kind, named.kind) << refusal;
        ASSERT_EQ(refused.refusal.fields.size(), 1u) << refusal;
        EXPECT_EQ(refused.refusal.fields[0].key, key);
        EXPECT_EQ(refused.refusal.fields[0].label, named.label);
        EXPECT_EQ(refused.refusal.fields[0].stored, named.stored);
    }
}

// Follows four procedures through both saves. 09543 is changed on both sides, 09511 is removed
// here, 09513 is removed there, and 09515 is added there. The last one is absent from this
// station's read, so its absence from the sent list must not count as a removal.
TEST_F(VisitLinesTest, LinesChangedOnOneStationOnlyMergeAndALineThatThisOneNeverReadStays) {
    const std::int64_t visit = visit_with_lines();
    const json seen_here = visit_as_read(workstation, patient, visit);
    ASSERT_TRUE(save_over(*other, visit_as_read(*other, patient, visit), [](json& v) {
                    line_of(v, "procedures", "09543")["count"] = 2;
                    remove_line(v, "procedures", "09513");
                    v["procedures"].push_back({{"code", "09515"}});
                }).ok);
    json now = visit_as_read(workstation, patient, visit);

    // As the page sends it: a line that the person changed over its row as stored now; a line left alone here and
    // deleted there is sent as read and stays deleted; the line removed here goes.
    ASSERT_TRUE(save_over(workstation, seen_here, [&](json& v) {
                    // Taking the line as stored now brings in the other station's count of 2. It
                    // differs from the count 1 in the read but equals the stored value, so it is
                    // no clash, and the new diagnosis is added on top.
                    line_of(v, "procedures", "09543") = line_of(now, "procedures", "09543");
                    line_of(v, "procedures", "09543")["diagnosis"] = "I10";
                    remove_line(v, "procedures", "09511");
                }).ok);
    EXPECT_THAT(procedures_of(visit), ElementsAre("09515|1|", "09543|2|I10"));
}

// From the read that the screen showed before the other station's save, as a save lands that the page did not merge.
TEST_F(VisitLinesTest, DifferentFieldsOfOneLineAndOfTheVisitChangedAtTwoStationsBothStay) {
    const std::int64_t visit = visit_with_lines();
    const json seen_here = visit_as_read(workstation, patient, visit);
    ASSERT_TRUE(save_over(*other, visit_as_read(*other, patient, visit), [](json& v) {
                    line_of(v, "procedures", "09543")["count"] = 3;
                    line_of(v, "zulpItems", "0000502")["quantity"] = "2";
                    v["finding"] = "Dýchání čisté";
                }).ok);

    // The sent count is still 1, as read, while 3 is stored. Since this station did not change it,
    // the stored 3 stays and only the diagnosis is written, giving "09543|3|I10". The material's
    // quantity and tooth, and the visit's finding and report, merge by the same rule.
    ASSERT_TRUE(save_over(workstation, seen_here, [](json& v) {
                    line_of(v, "procedures", "09543")["diagnosis"] = "I10";
                    line_of(v, "zulpItems", "0000502")["tooth"] = "11";
                    v["dekurz"] = "Kontrola za týden";
                }).ok);
    EXPECT_THAT(procedures_of(visit), ElementsAre("09511|1|", "09513|1|", "09543|3|I10"));
    EXPECT_THAT(
        rows(fmt::format("SELECT CONCAT(mnozstvi, '|', zub) FROM ambulantni_zulp_zum WHERE navsteva_id = {}", visit)),
        ElementsAre("2.000|11"));
    EXPECT_THAT(rows(fmt::format("SELECT CONCAT(nalez, '|', zaznam_dekurz) FROM navstevy WHERE id = {}", visit)),
                ElementsAre("Dýchání čisté|Kontrola za týden"));
}

TEST_F(VisitLinesTest, CareOutsideAVisitThatAnotherStationPutIntoItsVisitStaysThere) {
    // Inserted without a visit, these procedures appear on the card with visitId 0, which the
    // filter below relies on.
    for (const char* code : {"09543", "09511"})
        db.insert("ambulantni_vykony", {{"pacient_id", patient}, {"kod_vykonu", code}, {"datum", "2024-03-05"}});
    const auto outside = [&](Workstation& station) {
        const json card = station.call("get_patient_clinical_card", {{"patientId", patient}});
        json lines = json::array();
        for (const json& line : card["procedures"])
            if (line["visitId"] == 0) lines.push_back(line);
        return lines;
    };
    const json seen_here = outside(workstation);
    ASSERT_EQ(seen_here.size(), 2u);

    // The other station puts the first of them into its visit, as a request may.
    const std::int64_t theirs = add_visit(patient, "2024-03-04");
    ASSERT_TRUE(save_over(*other, visit_as_read(*other, patient, theirs), [&](json& v) {
                    // The list is wrapped in an object because line_of looks a line up by its
                    // list's name. The line keeps its id, so the save moves the stored procedure
                    // into the visit and does not add a second one.
                    json there = {{"procedures", outside(*other)}};
                    v["procedures"].push_back(line_of(there, "procedures", "09543"));
                }).ok);
    const auto before = checksums();

    // This one makes a visit of the care outside a visit as it read it.
    const auto made_here = [&](const json& lines) {
        // No read is sent along here, so the refusal has to follow from the lines and the stored
        // rows alone.
        return workstation.run("create_patient_visit",
                               {{"input", {{"patientId", patient}, {"date", "2024-03-05"}, {"procedures", lines}}}});
    };
    // Both lines are sent but just 09543 has moved. The save is refused as a whole, so 09511 is
    // not taken into a new visit either. The message names the date of the visit that now holds
    // the procedure, 4 March.
    const Reply refused = made_here(seen_here);
    EXPECT_THAT(refused.text,
                StartsWith("Výkon 09543: jiná stanice jej mezitím zapsala k návštěvě ze dne 04.03.2024. Nic nebylo "
                           "uloženo"));
    EXPECT_EQ(refused.refusal.kind, RefusalKind::changed_elsewhere);
    ASSERT_EQ(refused.refusal.fields.size(), 1u);
    json outside_read = {{"procedures", seen_here}};
    // The key ends with the id and names no field, since it is the line as a whole that belongs
    // elsewhere now.
    EXPECT_EQ(refused.refusal.fields[0].key,
              fmt::format("procedures.{}", line_of(outside_read, "procedures", "09543")["id"].get<std::int64_t>()));
    EXPECT_EQ(refused.refusal.fields[0].label, "Výkon 09543");
    EXPECT_EQ(checksums(), before);
    EXPECT_THAT(procedures_of(theirs), ElementsAre("09543|1|"));

    // Care still outside a visit joins the new one.
    json still_outside = {{"procedures", seen_here}};
    remove_line(still_outside, "procedures", "09543");
    const Reply made = made_here(still_outside["procedures"]);
    ASSERT_TRUE(made.ok) << made.text;
    EXPECT_THAT(procedures_of(json::parse(made.text)["id"].get<std::int64_t>()), ElementsAre("09511|1|"));
    EXPECT_THAT(procedures_of(theirs), ElementsAre("09543|1|"));
}

// Failures are forced at late steps of the save, when earlier ones have already written, to show
// that those are undone too.
TEST_F(VisitSaveTest, AnItemThatFailsLeavesNoVisitBehind) {
    const auto own_visit = add_visit(patient);
    // Gives the stored visit a procedure that the second save asks to remove with its empty list.
    // The material's insert then fails, and the procedure has to be there still.
    db.insert("ambulantni_vykony", {{"pacient_id", patient}, {"navsteva_id", own_visit}, {"kod_vykonu", "09543"}});
    fail_on("INSERT ON ambulantni_zulp_zum");
    const auto before = checksums();

    EXPECT_THAT(save_error({{"procedures", {{{"code", "09511"}}}}, {"zulpItems", {{{"code", "0000502"}}}}}),
                StartsWith("Chyba při ukládání položky ZULP 0000502 k návštěvě: "));
    EXPECT_THAT(save_error({{"id", own_visit}, {"procedures", json::array()}, {"zulpItems", {{{"code", "1"}}}}}),
                HasSubstr("forced failure"));
    EXPECT_EQ(checksums(), before);

    stop_failing();
    // This save sends just a new date, yet it must reach the procedures, because a visit's
    // unbilled lines follow its date. A failure there has to undo the change of the visit itself.
    fail_on("UPDATE ON ambulantni_vykony");
    EXPECT_THAT(save_error({{"id", own_visit}, {"date", "2024-05-05"}}),
                StartsWith("Chyba při úpravě návštěvy v MariaDB: "));
    EXPECT_EQ(checksums(), before);
}

// For a patient under irregular care the count of 4 is stored as 1. The material list is passed
// over altogether: although it is sent empty, the stored item stays.
TEST_F(VisitSaveTest, UnderIrregularCareBillsOnlyProceduresOnce) {
    db.execute("UPDATE pacienti SET nepravidelna_pece = 1 WHERE id = ?", patient);
    const auto visit = add_visit(patient);
    db.insert("ambulantni_zulp_zum", {{"pacient_id", patient}, {"navsteva_id", visit}, {"kod_polozky", "0000502"}});

    save({{"id", visit}, {"procedures", {{{"code", "09543"}, {"count", 4}}}}, {"zulpItems", json::array()}});
    EXPECT_THAT(rows(fmt::format("SELECT pocet FROM ambulantni_vykony WHERE navsteva_id = {}", visit)),
                ElementsAre("1"));
    EXPECT_EQ(count(fmt::format("ambulantni_zulp_zum WHERE navsteva_id = {}", visit)), 1);
}

TEST_F(VisitSaveTest, PricesProceduresAtADayCareWorkplaceFromItsContract) {
    db.execute(
        "INSERT INTO pracoviste (id, icz, icp, odbornost_kod, nazev, typ_pracoviste) "
        "VALUES (3, '1', '3', '001', 'JPP', 'jednodenní péče')");
    const json reply = save({{"workplaceId", 3},
                             {"procedures",
                              {{{"code", "06318"}},
                               {{"code", "00959"}, {"priceKc", "99"}, {"specialty", "2p"}},
                               {{"code", "09543"}, {"priceKc", "-5"}}}}});
    // 06318 has no price sent and gets 150.00, a sent price of 99 is kept, and -5 becomes 0.00.
    // The first two codes carry specialties of their own, which override even the "2p" that was
    // sent; 09543 takes the workplace's 001.
    EXPECT_THAT(rows(fmt::format("SELECT kod_vykonu, vedlejsi_odbornost, cena_jednodenni_kc FROM ambulantni_vykony "
                                 "WHERE navsteva_id = {} ORDER BY id",
                                 reply["id"].get<std::int64_t>())),
                ElementsAre("06318|6Z6|150.00", "00959|6J6|99.00", "09543|001|0.00"));
}

// These inputs fail while being turned into the command's types, so the exact texts matter: keys
// are case-sensitive, a number is not accepted for a text or a text for a number, and 2.0 is no
// integer although it is whole.
TEST_F(VisitSaveTest, RefusesAnInputOfTheWrongShapeBeforeTouchingTheDatabase) {
    const std::string prefix = "invalid args `input` for command `create_patient_visit`: ";
    const struct {
        json input;
        std::string error;
    } cases[] = {
        {json::object(), "missing field `patientId`"},
        {{{"patientid", 1}}, "missing field `patientId`"},
        {{{"patientId", nullptr}}, "invalid type: null, expected i64"},
        {{{"patientId", "1"}}, R"(invalid type: string "1", expected i64)"},
        {{{"patientId", 1}, {"weightKg", 72.5}}, "invalid type: floating point `72.5`, expected a string"},
        {{{"patientId", 1}, {"procedures", {nullptr}}}, "invalid type: null, expected struct SaveVisitProcedureItem"},
        {{{"patientId", 1}, {"procedures", {{{"count", 2.0}}}}}, "invalid type: floating point `2.0`, expected i64"},
        {{{"patientId", 1}, {"zulpItems", "x"}}, R"(invalid type: string "x", expected a sequence)"},
        {json::array(), "invalid length 1, expected struct CreateVisitInput with 33 elements"},
    };
    for (const auto& [input, error] : cases) {
        // Calls error_of directly, since save_error would fill in the patientId whose absence some
        // cases are about.
        EXPECT_EQ(error_of("create_patient_visit", {{"input", input}}), prefix + error) << input.dump();
    }
    EXPECT_EQ(count("navstevy"), 0);
}

// The migrations make the visits' columns: no save, the first of a connected database neither, changes a table.
TEST_F(VisitSaveTest, NoSaveChangesATable) {
    // Reads the server's running count of ALTER TABLE statements. It covers all connections, not
    // only this test's, so it holds as evidence only while nothing else alters tables on that
    // server.
    const auto schema_changes = [&] {
        return db.one<std::int64_t>(
            "SELECT CAST(VARIABLE_VALUE AS SIGNED) FROM information_schema.GLOBAL_STATUS "
            "WHERE VARIABLE_NAME IN ('COM_ALTER_TABLE')");
    };
    const auto before = schema_changes();
    save({{"procedures", json::array()}});
    save({{"procedures", json::array()}});
    call("save_patient_zulp", {{"input", {{"patientId", patient}, {"code", "0000502"}}}});
    EXPECT_EQ(schema_changes(), before);
}

// A null text reads as empty, but a null list means that no list was sent, so the procedure stays.
// Only an empty array says that the visit has no procedures, and then the stored one is deleted.
TEST_F(VisitSaveTest, ReadsNullTextsAsEmptyAndKeepsAbsentListsApart) {
    const auto visit = add_visit(patient);
    db.insert("ambulantni_vykony", {{"pacient_id", patient}, {"navsteva_id", visit}, {"kod_vykonu", "09543"}});
    const json reply = save({{"id", visit}, {"dekurz", nullptr}, {"procedures", nullptr}, {"tyden", nullptr}});
    EXPECT_EQ(reply["dekurz"], "");
    EXPECT_EQ(count(fmt::format("ambulantni_vykony WHERE navsteva_id = {}", visit)), 1);
    save({{"id", visit}, {"procedures", json::array()}});
    EXPECT_EQ(count(fmt::format("ambulantni_vykony WHERE navsteva_id = {}", visit)), 0);
}

TEST_F(VisitSaveTest, SimultaneousNewVisitsOfOnePatientAreAllSaved) {
    // Each new visit also writes the patient's last visit: saves from several workstations must queue, not deadlock.
    constexpr int workstations = 4;
    constexpr int visits_each = 5;
    std::vector<std::unique_ptr<Workstation>> computers;
    for (int i = 0; i < workstations; ++i) computers.push_back(another_workstation());
    // Declared after the stations on purpose of lifetime: if the test ends early, these futures
    // are destroyed first, and their destructors wait for the threads that still use the stations.
    std::vector<std::future<std::vector<std::string>>> saves;
    // Each thread works with a station of its own. The explicit async policy matters: a deferred
    // task would run only at get(), one after another, and the saves would never overlap.
    for (auto& computer : computers)
        saves.push_back(std::async(std::launch::async, [&, &computer = *computer] {
            std::vector<std::string> refused;
            for (int i = 0; i < visits_each; ++i) {
                // Every station uses the same five dates, 1 to 5 March, so the threads compete for
                // the same patient's row with equal dates too. A refusal is collected with its
                // text, so a failing run shows the reasons.
                const auto reply =
                    computer.run("create_patient_visit",
                                 {{"input", {{"patientId", patient}, {"date", fmt::format("2026-03-{:02}", i + 1)}}}});
                if (!reply.ok) refused.push_back(reply.text);
            }
            return refused;
        }));
    // get() waits for its thread, so this loop must finish before the rows are counted. The total
    // is then 4 × 5 = 20 visits, which also rules out a save that reported success without leaving
    // a row.
    for (auto& save : saves) EXPECT_THAT(save.get(), testing::IsEmpty());
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM navstevy WHERE pacient_id = ?", patient),
              workstations * visits_each);
}

}  // namespace
}  // namespace talvoran::test
