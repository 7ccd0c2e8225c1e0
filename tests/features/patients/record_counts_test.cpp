#include "features/patients/record_counts.h"
#include "features/connection/connect.h"

#include <map>
#include <optional>
#include <tuple>

#include "support/command_test.h"

namespace talvoran::test {
namespace {

// The list's counts of visits, procedures and prescriptions are kept beside the patients; these prove them equal to the
// grouped statement after each change that moves them, and after the writes of a program that keeps none.
class RecordCountsTest : public CommandTest {
protected:
    RecordCountsTest() {
        db.execute(
            "INSERT INTO pracoviste (id, icz, icp, odbornost_kod, nazev) "
            "VALUES (2, '12345001', '12345002', '001', 'Pobočka')");
    }

    /// The list as the grouped statement counts: each patient's visits, latest visit, highest workplace and
    /// procedures, as the list shows them.
    void expect_counted_as_grouped(const std::string& after) {
        using Grouped = std::tuple<std::int64_t, std::int64_t, std::optional<std::string>, std::optional<std::int64_t>,
                                   std::int64_t, std::int64_t>;
        std::map<std::int64_t, json> grouped;
        for (const auto& [id, visits, latest, workplace, procedures, prescriptions] :
             db.all<Grouped>(patients::grouped_record_counts)) {
            json expected = {{"id", id},
                             {"visitCount", visits},
                             {"procedureCount", procedures},
                             {"prescriptionCount", prescriptions}};
            if (latest)
                expected["lastVisit"] = latest->substr(8, 2) + "." + latest->substr(5, 2) + "." + latest->substr(0, 4);
            if (workplace) expected["workplaceId"] = *workplace;
            grouped[id] = expected;
        }
        const json list = call("get_patients");
        ASSERT_EQ(list.size(), grouped.size()) << after;
        for (const json& row : list) EXPECT_THAT(row, Has(grouped.at(row["id"]))) << after;
    }

    json visit(std::int64_t patient, const char* date, json more = json::object()) {
        more["patientId"] = patient;
        more["date"] = date;
        return call("create_patient_visit", {{"input", more}});
    }
    std::int64_t procedure_of(std::int64_t visit_id) const {
        return db.one<std::int64_t>("SELECT CAST(MIN(id) AS SIGNED) FROM ambulantni_vykony WHERE navsteva_id = ?",
                                    visit_id);
    }

    const std::int64_t novak = add_patient("Novák", "780121/1234");
    const std::int64_t svoboda = add_patient("Svoboda", "800101/0003");
};

TEST_F(RecordCountsTest, FollowEveryChangeThatMovesThem) {
    expect_counted_as_grouped("at the start");
    const json first = visit(novak, "5.3.2024", {{"procedures", {{{"code", "09543"}}, {{"code", "01021"}}}}});
    const json later = visit(novak, "1.4.2024", {{"workplaceId", 2}});
    visit(svoboda, "2.2.2024");
    expect_counted_as_grouped("new visits with procedures");

    // A visit moved to a later day and back to the first workplace: the latest day and the highest workplace follow.
    call("create_patient_visit",
         {{"input", {{"id", later["id"]}, {"patientId", novak}, {"date", "9.9.2024"}, {"workplaceId", 1}}}});
    expect_counted_as_grouped("a visit changed");
    call("save_patient_procedure", {{"input", {nullptr, svoboda, nullptr, nullptr, "", "09543"}}});
    expect_counted_as_grouped("a procedure outside a visit");
    call("delete_patient_procedure", {{"procedureId", procedure_of(first["id"])}});
    expect_counted_as_grouped("a procedure deleted");
    call("delete_patient_visit", {{"visitId", first["id"]}});
    expect_counted_as_grouped("a visit deleted, its procedure kept");

    const json prescription =
        call("save_patient_prescription", {{"input", {{"patientId", svoboda}, {"items", {{{"name", "Paralen"}}}}}}});
    call("save_patient_prescription", {{"input", {{"patientId", novak}, {"items", {{{"name", "Ibalgin"}}}}}}});
    expect_counted_as_grouped("prescriptions written");
    call("delete_patient_prescription", {{"prescriptionId", prescription["id"]}});
    expect_counted_as_grouped("a prescription deleted");

    // A pregnancy's visits go with it.
    const json pregnancy =
        call("save_patient_gravidita", {{"input", {{"patientId", svoboda}, {"zahajeni", "2024-01-01"}}}});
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
    db.execute("DELETE FROM navstevy WHERE pacient_id = ?", novak);
    EXPECT_THAT(call("get_patients")[0], Has({{"id", novak}, {"visitCount", 1}}));
    // As a restore or an import leaves it.
    workstation.state().database.get().pool->acquire().forget_upkeep();
    expect_counted_as_grouped("counted anew after a restore");
    // As the program connects.
    db.insert("navstevy", {{"pacient_id", novak}, {"datum", "2024-07-01"}, {"pracoviste_id", 1}});
    ASSERT_TRUE(connection::connect_database(workstation.state()).connected);
    expect_counted_as_grouped("counted anew as the program connects");
}

TEST_F(RecordCountsTest, ChangesOfOnePatientFromSeveralWorkstationsAtOnceAreAllCounted) {
    call("get_patients");
    std::vector<std::unique_ptr<Workstation>> workstations;
    for (int i = 0; i < 4; ++i) workstations.push_back(another_workstation());
    concurrently(4, [&](int i) {
        for (int n = 0; n < 5; ++n) {
            const json saved = workstations[static_cast<std::size_t>(i)]->call(
                "create_patient_visit", {{"input",
                                          {{"patientId", n % 2 ? novak : svoboda},
                                           {"date", "1.2.2024"},
                                           {"procedures", {{{"code", "09543"}}}}}}});
            if (n == 4)
                workstations[static_cast<std::size_t>(i)]->call("delete_patient_visit", {{"visitId", saved["id"]}});
        }
    });
    expect_counted_as_grouped("visits saved and deleted at once");
}

}  // namespace
}  // namespace talvoran::test
