/*
 * Drives the patient list through the commands that write a patient's records and, after each
 * group of changes, compares its rows with counts taken afresh by SQL. The comparison lies in one
 * method that the tests call between their steps. State carries over from step to step within a
 * test, so the ids and counts of a later step rest on the earlier ones. One test follows single
 * commands, one lets the kept counts go stale by writing straight to the tables and has them made
 * again, and one writes from four workstations at once.
 */
#include "features/patients/record_counts.h"
#include "core/dates.h"
#include "features/connection/connect.h"

#include <map>
#include <tuple>

#include "support/command_test.h"

namespace talvoran::test {
namespace {

// The list's counts that do not change with the day are kept beside the patients; these prove the list equal to its
// statement that groups every table at each showing, after each change that moves them, and after the writes of a
// program that keeps none.
class RecordCountsTest : public CommandTest {
protected:
    // Each table is grouped by patient before it is joined; joining the bare tables would multiply
    // their rows, so that 2 visits and 3 procedures would count as 6 of each. The LEFT JOINs keep
    // a patient without records, and COALESCE turns the missing counts into 0. The latest day and
    // the highest workplace are separate maxima and may come from different visits. The one
    // parameter is today: a certificate is active if it is not ended, has no date of a decision to
    // end it, is not cancelled, and its last day is open, today or later.
    static constexpr std::string_view grouped_list = R"(SELECT JSON_OBJECT(
    'id', p.id,
    'lastVisit', COALESCE(DATE_FORMAT(nv.max_dt, '%d.%m.%Y'), DATE_FORMAT(p.posledni_navsteva, '%d.%m.%Y'), ''),
    'workplaceId', COALESCE(nv.max_prac, p.pracoviste_id, 0),
    'visitCount', COALESCE(nv.cnt, 0), 'procedureCount', COALESCE(av.cnt, 0), 'zulpCount', COALESCE(az.cnt, 0),
    'prescriptionCount', COALESCE(rc.cnt, 0), 'vaccinationCount', COALESCE(oc.cnt, 0),
    'sickLeaveCount', COALESCE(ns.cnt, 0), 'activeSickLeaveCount', COALESCE(ns.active_cnt, 0))
FROM pacienti p
LEFT JOIN (SELECT pacient_id, COUNT(*) AS cnt, MAX(datum) AS max_dt, MAX(pracoviste_id) AS max_prac
           FROM navstevy WHERE pacient_id IS NOT NULL GROUP BY pacient_id) nv ON nv.pacient_id = p.id
LEFT JOIN (SELECT pacient_id, COUNT(*) AS cnt
           FROM ambulantni_vykony WHERE pacient_id IS NOT NULL GROUP BY pacient_id) av ON av.pacient_id = p.id
LEFT JOIN (SELECT pacient_id, COUNT(*) AS cnt
           FROM ambulantni_zulp_zum WHERE pacient_id IS NOT NULL GROUP BY pacient_id) az ON az.pacient_id = p.id
LEFT JOIN (SELECT pacient_id, COUNT(*) AS cnt
           FROM recepty WHERE pacient_id IS NOT NULL GROUP BY pacient_id) rc ON rc.pacient_id = p.id
LEFT JOIN (SELECT pacient_id, COUNT(*) AS cnt
           FROM ockovani_isin WHERE pacient_id IS NOT NULL GROUP BY pacient_id) oc ON oc.pacient_id = p.id
LEFT JOIN (SELECT pacient_id, COUNT(*) AS cnt,
                  SUM(COALESCE(ukoncena_stav, FALSE) = FALSE AND datum_ukonceni_rozhodnuti IS NULL
                      AND (neschopnost_do IS NULL OR neschopnost_do >= ?)
                      AND COALESCE(typ_pn, 'standard') <> 'stornovaná') AS active_cnt
           FROM neschopenky WHERE pacient_id IS NOT NULL GROUP BY pacient_id) ns ON ns.pacient_id = p.id)";

    // A second workplace lets the highest workplace of a patient's visits move between 1 and 2.
    RecordCountsTest() {
        db.execute(
            "INSERT INTO pracoviste (id, icz, icp, odbornost_kod, nazev) "
            "VALUES (2, '12345001', '12345002', '001', 'Pobočka')");
    }

    /// The list as the statement that groups each table counts it.
    void expect_counted_as_grouped(const std::string& after) {
        // Keyed by patient id, since the statement has no ORDER BY and the list may come in
        // another order.
        std::map<std::int64_t, json> grouped;
        for (const auto& [counts] : db.all<std::tuple<std::string>>(grouped_list, local_today())) {
            const json row = json::parse(counts);
            grouped[row["id"].get<std::int64_t>()] = row;
        }
        // The sizes are compared first, because the loop sees only the rows the list has and would
        // not notice a missing patient. A failed ASSERT_EQ leaves this method alone; the calling
        // test goes on with its next step.
        const json list = call("get_patients");
        ASSERT_EQ(list.size(), grouped.size()) << after;
        for (const json& row : list) EXPECT_THAT(row, Has(grouped.at(row["id"]))) << after;
    }

    // The patient and the date overwrite the same keys in more, so more is for further fields, or
    // for an id when a visit is changed. The answer carries the visit's id, which the later
    // deletions need.
    json visit(std::int64_t patient, const char* date, json more = json::object()) {
        more["patientId"] = patient;
        more["date"] = date;
        return call("create_patient_visit", {{"input", more}});
    }
    // Takes the lowest id where a visit has several procedures. The visit must have at least one,
    // as MIN over no rows is NULL.
    std::int64_t procedure_of(std::int64_t visit_id) const {
        return db.one<std::int64_t>("SELECT CAST(MIN(id) AS SIGNED) FROM ambulantni_vykony WHERE navsteva_id = ?",
                                    visit_id);
    }

    // Both patients are added before the constructor's body runs. The tests below take novak as
    // the first row of the list.
    const std::int64_t novak = add_patient("Novák", "780121/1234");
    const std::int64_t svoboda = add_patient("Svoboda", "800101/0003");
};

TEST_F(RecordCountsTest, FollowEveryChangeThatMovesThem) {
    // Neither patient has a record yet, so this covers the zeros and the fallbacks for the last
    // visit and the workplace.
    expect_counted_as_grouped("at the start");
    // Two procedures, so that one can be deleted by itself further down and the other is still
    // there when the visit goes.
    const json first = visit(novak, "5.3.2024", {{"procedures", {{{"code", "09543"}}, {{"code", "01021"}}}}});
    const json later = visit(novak, "1.4.2024", {{"workplaceId", 2}});
    visit(svoboda, "2.2.2024");
    expect_counted_as_grouped("new visits with procedures");

    // A visit moved to a later day and back to the first workplace: the latest day and the highest workplace follow.
    call("create_patient_visit",
         {{"input", {{"id", later["id"]}, {"patientId", novak}, {"date", "9.9.2024"}, {"workplaceId", 1}}}});
    // The visit that stood at workplace 2 now stands at 1, so the maximum must be able to fall.
    // Keeping the greater of the old and the new value would leave it at 2.
    expect_counted_as_grouped("a visit changed");
    // Moves svoboda's procedure count from 0 to 1 while the visit count stays at 1.
    call("save_patient_procedure", {{"input", {nullptr, svoboda, nullptr, nullptr, "", "09543"}}});
    expect_counted_as_grouped("a procedure outside a visit");
    call("delete_patient_procedure", {{"procedureId", procedure_of(first["id"])}});
    expect_counted_as_grouped("a procedure deleted");
    // Novak goes from 2 visits to 1, but the procedure left over still carries the patient's id
    // and counts, so the procedure count stays at 1.
    call("delete_patient_visit", {{"visitId", first["id"]}});
    expect_counted_as_grouped("a visit deleted, its procedure kept");

    const json prescription =
        call("save_patient_prescription", {{"input", {{"patientId", svoboda}, {"items", {{{"name", "Paralen"}}}}}}});
    call("save_patient_prescription", {{"input", {{"patientId", novak}, {"items", {{{"name", "Ibalgin"}}}}}}});
    expect_counted_as_grouped("prescriptions written");
    // Svoboda goes back to 0 prescriptions while novak's single one must stay counted.
    call("delete_patient_prescription", {{"prescriptionId", prescription["id"]}});
    expect_counted_as_grouped("a prescription deleted");

    // Material at a visit, on its own, and deleted; it stays with the patient when its visit goes.
    const json with_material = visit(novak, "6.5.2024", {{"zulpItems", {{{"code", "0000502"}, {"priceKc", "10"}}}}});
    const json item =
        call("save_patient_zulp", {{"input", {{"patientId", svoboda}, {"code", "0000502"}, {"priceKc", "5"}}}});
    call("save_patient_zulp", {{"input", {{"patientId", svoboda}, {"code", "0000503"}, {"priceKc", "5"}}}});
    expect_counted_as_grouped("material billed");
    // Svoboda falls from 2 items to 1. Novak keeps 1 item after the next deletion, although the
    // visits fall from 2 to 1.
    call("delete_patient_zulp", {{"zulpId", item["id"]}});
    call("delete_patient_visit", {{"visitId", with_material["id"]}});
    expect_counted_as_grouped("material deleted, and a visit with material");

    const json vaccination =
        call("save_patient_vaccination",
             {{"input", {{"patientId", novak}, {"date", "1.3.2024"}, {"vaccineName", "Tetavax"}}}});
    // A vaccination without a date counts too, as rows are counted and not days.
    call("save_patient_vaccination", {{"input", {{"patientId", svoboda}, {"date", ""}, {"vaccineName", "Vaxigrip"}}}});
    // Carries the id of the first vaccination, so it changes that row. A count raised at every
    // save would give novak 2 here instead of 1.
    call("save_patient_vaccination",
         {{"input",
           {{"id", vaccination["id"]}, {"patientId", novak}, {"date", "2.3.2024"}, {"vaccineName", "Tetavax"}}}});
    expect_counted_as_grouped("vaccinations recorded");
    call("delete_patient_vaccination", {{"vaccinationId", vaccination["id"]}});
    expect_counted_as_grouped("a vaccination deleted");

    const json running =
        call("save_patient_sick_leave", {{"input", {{"patientId", svoboda}, {"fromDate", "1.3.2024"}}}});
    // Issued without a last day, so it counts as active until the save below ends it.
    const json ended = call("save_patient_sick_leave", {{"input", {{"patientId", novak}, {"fromDate", "1.2.2024"}}}});
    expect_counted_as_grouped("certificates issued");
    // The last day lies in the past on whichever day the test runs: novak's active count falls
    // from 1 to 0 while the count of all certificates stays at 1.
    call("save_patient_sick_leave",
         {{"input", {{"id", ended["id"]}, {"patientId", novak}, {"fromDate", "1.2.2024"}, {"toDate", "10.2.2024"}}}});
    expect_counted_as_grouped("a certificate ended");
    call("delete_patient_sick_leave", {{"patientId", svoboda}, {"sickLeaveId", running["id"]}});
    expect_counted_as_grouped("a certificate deleted");

    // A pregnancy's visits go with it.
    const json pregnancy =
        call("save_patient_gravidita", {{"input", {{"patientId", svoboda}, {"zahajeni", "2024-01-01"}}}});
    // Svoboda's visits go from 1 to 2 and the last visit moves from 2.2. to 3.3.2024. Deleting the
    // pregnancy must undo both, though no visit is deleted by its own command.
    visit(svoboda, "3.3.2024", {{"visitType", "G"}, {"seznamGraviditId", pregnancy["id"]}});
    expect_counted_as_grouped("a pregnancy's visit");
    call("delete_patient_gravidita", {{"graviditaId", pregnancy["id"]}, {"patientId", svoboda}});
    expect_counted_as_grouped("the pregnancy deleted");
}

TEST_F(RecordCountsTest, AreCountedAnewAsTheProgramConnectsAgainAfterARestoreOrAnImport) {
    visit(novak, "5.3.2024");
    expect_counted_as_grouped("a visit");
    // Written by a program that keeps no counts: seen once the counts are made again.
    db.insert("navstevy", {{"pacient_id", svoboda}, {"datum", "2024-06-01"}, {"pracoviste_id", 2}});
    db.insert("ambulantni_vykony", {{"pacient_id", svoboda}, {"kod_vykonu", "01021"}});
    // No visit of novak is left in the table, yet the list below still shows 1, which tells that
    // it reads the kept count.
    db.execute("DELETE FROM navstevy WHERE pacient_id = ?", novak);
    db.insert("ambulantni_zulp_zum", {{"pacient_id", novak}, {"kod_polozky", "0000502"}});
    db.insert("ockovani_isin", {{"pacient_id", novak}, {"nazev_vakciny", "Tetavax"}});
    // Without a last day it is running, so the list below shows 1 active certificate beside a kept
    // total of 0.
    db.insert("neschopenky", {{"pacient_id", novak}, {"cislo_pn", "1"}});
    // The kept counts stand until they are made again; the running certificates are counted at every showing.
    EXPECT_THAT(call("get_patients")[0], Has({{"id", novak},
                                              {"visitCount", 1},
                                              {"zulpCount", 0},
                                              {"vaccinationCount", 0},
                                              {"sickLeaveCount", 0},
                                              {"activeSickLeaveCount", 1}}));
    // As a restore or an import leaves it.
    workstation.state().database.get().pool->acquire().forget_upkeep();
    // No connect comes between forgetting the upkeep and this check, so showing the list has to
    // make the counts anew: novak falls to 0 visits and svoboda rises to 1.
    expect_counted_as_grouped("counted anew after a restore");
    // As the program connects.
    db.insert("navstevy", {{"pacient_id", novak}, {"datum", "2024-07-01"}, {"pracoviste_id", 1}});
    // The visit just inserted is missing from the kept totals, so this connect must count again.
    ASSERT_TRUE(connection::connect_database(workstation.state()).connected);
    expect_counted_as_grouped("counted anew as the program connects");
    // Where every counted row is counted, a connect reads the totals and writes nothing: a row that only a rebuild
    // would change stays.
    db.execute("UPDATE pacienti_pocty SET nejvyssi_pracoviste_id = 7 WHERE pacient_id = ?", novak);
    // Novak's only visit is at workplace 1, so a rebuild would replace the 7. It leaves the number
    // of rows as it was, which is why the totals still agree.
    ASSERT_TRUE(connection::connect_database(workstation.state()).connected);
    EXPECT_EQ(db.one<std::int64_t>("SELECT nejvyssi_pracoviste_id FROM pacienti_pocty WHERE pacient_id = ?", novak), 7);
}

TEST_F(RecordCountsTest, ChangesOfOnePatientFromSeveralWorkstationsAtOnceAreAllCounted) {
    // Shown once beforehand, so that whatever the first showing counts is done before the threads
    // start.
    call("get_patients");
    std::vector<std::unique_ptr<Workstation>> workstations;
    // All are made before the threads start, which then only read the vector. Each thread keeps to
    // the workstation of its own index.
    for (int i = 0; i < 4; ++i) workstations.push_back(another_workstation());
    concurrently(4, [&](int i) {
        for (int n = 0; n < 5; ++n) {
            const json saved = workstations[static_cast<std::size_t>(i)]->call(
                "create_patient_visit", {{"input",
                                          {{"patientId", n % 2 ? novak : svoboda},
                                           {"date", "1.2.2024"},
                                           {"procedures", {{{"code", "09543"}}}}}}});
            // The fifth visit is svoboda's, as 4 is even. Each workstation so leaves 2 visits for
            // each patient, 8 in all for each.
            if (n == 4)
                workstations[static_cast<std::size_t>(i)]->call("delete_patient_visit", {{"visitId", saved["id"]}});
        }
        // Material, vaccinations and certificates of one patient, recorded and deleted at once.
        Workstation& at = *workstations[static_cast<std::size_t>(i)];
        // Each workstation saves three of each kind and deletes the last, so deletions run against
        // the others' saves for the same patient.
        for (int n = 0; n < 3; ++n) {
            const json item = at.call("save_patient_zulp", {{"input", {{"patientId", novak}, {"code", "0000502"}}}});
            const json dose = at.call("save_patient_vaccination",
                                      {{"input", {{"patientId", novak}, {"date", ""}, {"vaccineName", "Tetavax"}}}});
            const json certificate = at.call("save_patient_sick_leave", {{"input", {{"patientId", novak}}}});
            if (n == 2) {
                at.call("delete_patient_zulp", {{"zulpId", item["id"]}});
                at.call("delete_patient_vaccination", {{"vaccinationId", dose["id"]}});
                at.call("delete_patient_sick_leave", {{"patientId", novak}, {"sickLeaveId", certificate["id"]}});
            }
        }
    });
    expect_counted_as_grouped("visits, material, vaccinations and certificates saved and deleted at once");
    // The comparison above would also pass if some writes had stored nothing, as both sides would
    // miss them. The fixed number rules that out: 4 workstations times 3 saved less 1 deleted is
    // 8.
    EXPECT_THAT(call("get_patients")[0], Has({{"zulpCount", 8}, {"vaccinationCount", 8}, {"sickLeaveCount", 8}}));
}

}  // namespace
}  // namespace talvoran::test
