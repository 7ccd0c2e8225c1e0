/*
 * Checks how a patient's lasting diagnoses are added, edited, deleted and made main, singly and in
 * bulk. The rule running through the tests is that a patient with diagnoses has exactly one of
 * type "Hlavní". The single-patient fixture sends commands through a helper that fills in defaults
 * and reads the table back in id order, and the bulk fixture builds on it. Forced failures and
 * parallel stations check that the rule also holds when a save breaks off or several run at once.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class DiagnosesTest : public CommandTest {
protected:
    json add(json input) {
        // A test that needs another patient passes its own id; otherwise the fixture's patient is
        // used. The loop below fills the text fields with empty strings, so a test names only what
        // it is about.
        if (!input.contains("patientId")) input["patientId"] = patient;
        for (const char* key : {"name", "diagType", "note"}) {
            if (!input.contains(key)) input[key] = "";
        }
        return call("add_patient_diagnosis", {{"input", input}});
    }
    // Ordering by id gives the order of insertion, which the exact list comparisons rely on. A
    // missing name is printed as NULL and an empty one as nothing between the bars, so the two can
    // be told apart.
    std::vector<std::string> diagnoses_of(std::int64_t patient_id) const {
        return rows(
            fmt::format("SELECT kod_mkn10, nazev_diagnozy, typ_diagnozy FROM pacient_diagnozy "
                        "WHERE pacient_id = {} ORDER BY id",
                        patient_id));
    }

    const std::int64_t patient = add_patient();
};

TEST_F(DiagnosesTest, TheFirstIsMainAndAnotherBecomesMainOnlyWhenAskedFor) {
    db.execute("INSERT INTO cis_mkn10 (kod, nazev) VALUES ('I10', 'Esenciální hypertenze'), ('E119', 'Diabetes')");
    // The patient has no diagnosis yet, so the requested "Vedlejší" is overruled. The code is
    // upper-cased before the codebook lookup that supplies the name, and the note keeps its
    // spaces.
    EXPECT_THAT(
        add({{"codeMkn10", "i10"}, {"diagType", "Vedlejší"}, {"note", " pozn "}}),
        Has({{"codeMkn10", "I10"}, {"name", "Esenciální hypertenze"}, {"diagType", "Hlavní"}, {"note", " pozn "}}));
    // The codebook holds the code without a dot, so "E11.9" finds E119 and is stored in the
    // codebook's form.
    EXPECT_THAT(add({{"codeMkn10", "E11.9"}}),
                Has({{"codeMkn10", "E119"}, {"name", "Diabetes"}, {"diagType", "Vedlejší"}}));
    // Text after the dash becomes the name, in capitals, when no name is sent. J06.9 is not in the
    // codebook and keeps its dot. Asking for the main type demotes I10, as the full list below
    // shows.
    EXPECT_THAT(add({{"codeMkn10", "j06.9 – angína"}, {"diagType", "HLAVNí"}}),
                Has({{"codeMkn10", "J06.9"}, {"name", "ANGÍNA"}, {"diagType", "Hlavní"}}));
    // Here the request ends in a capital "Í", where the previous one had a small "í". This one
    // does not take the main type away from J06.9.
    EXPECT_THAT(add({{"codeMkn10", "1234"}, {"name", " vlastní "}, {"diagType", "HLAVNÍ"}}),
                Has({{"codeMkn10", "1234"}, {"name", "vlastní"}, {"diagType", "Vedlejší"}}));
    EXPECT_THAT(diagnoses_of(patient), ElementsAre("I10|Esenciální hypertenze|Vedlejší", "E119|Diabetes|Vedlejší",
                                                   "J06.9|ANGÍNA|Hlavní", "1234|vlastní|Vedlejší"));
    // An unknown code with a name is added to the codebook, and below to the workplace's own list,
    // but "1234" is not, although it was saved for the patient.
    EXPECT_THAT(rows("SELECT kod, nazev FROM cis_mkn10 WHERE kod IN ('J06.9', '1234')"), ElementsAre("J06.9|ANGÍNA"));
    EXPECT_THAT(rows("SELECT kod_dg, vlastni_nazev, poznamka FROM pracoviste_diagnozy WHERE kod_dg = 'J06.9'"),
                ElementsAre("J06.9|ANGÍNA|Automaticky zařazeno z karty pacienta"));
    // A code made only of spaces counts as missing.
    EXPECT_EQ(error_of("add_patient_diagnosis",
                       {{"input",
                         {{"patientId", patient}, {"codeMkn10", "  "}, {"name", ""}, {"diagType", ""}, {"note", ""}}}}),
              "Kód diagnózy MKN-10 je povinný.");
}

TEST_F(DiagnosesTest, EditsOnlyThePatientsOwnRowAndKeepsItsType) {
    const auto own = add({{"codeMkn10", "I10"}})["id"];
    // An edit changes the code but not the type. Otherwise this request would leave the patient
    // with no main diagnosis.
    EXPECT_THAT(add({{"id", own}, {"codeMkn10", "I11"}, {"diagType", "Vedlejší"}}),
                Has({{"id", own}, {"codeMkn10", "I11"}, {"diagType", "Hlavní"}}));
    // An unchanged edit still matches its row.
    EXPECT_THAT(add({{"id", own}, {"codeMkn10", "I11"}}), Has({{"id", own}}));

    const auto other = add_patient("Svobodová", "805511/1234");
    const auto before = diagnoses_of(patient);
    // The id exists but belongs to the fixture's patient, while the input names another one. The
    // row must be matched on both, or the edit would overwrite a stranger's diagnosis.
    EXPECT_EQ(error_of("add_patient_diagnosis", {{"input",
                                                  {{"id", own},
                                                   {"patientId", other},
                                                   {"codeMkn10", "X99"},
                                                   {"name", ""},
                                                   {"diagType", ""},
                                                   {"note", ""}}}}),
              "Chyba při úpravě stálé diagnózy: diagnóza patří jinému pacientovi, proto se nic neuložilo");
    EXPECT_EQ(diagnoses_of(patient), before);
}

TEST_F(DiagnosesTest, DeletingTheMainOnePromotesTheOldestAndAForeignIdChangesNothing) {
    const auto first = add({{"codeMkn10", "I10"}})["id"];
    const auto second = add({{"codeMkn10", "E11"}})["id"];
    // Asking for "hlavní" here makes the third the main one and the first two secondary, so
    // deleting it leaves nobody main until one is promoted.
    const auto third = add({{"codeMkn10", "J06"}, {"diagType", "hlavní"}})["id"];

    EXPECT_EQ(call("delete_patient_diagnosis", {{"diagnosisId", third}}), nullptr);
    // I10 has the lowest id of the two left, so it is promoted ahead of E11.
    EXPECT_THAT(diagnoses_of(patient), ElementsAre("I10|I10|Hlavní", "E11|E11|Vedlejší"));
    EXPECT_EQ(error_of("delete_patient_diagnosis", {{"diagnosisId", 999999}}), deleted_before);

    EXPECT_EQ(call("set_primary_patient_diagnosis", {{"patientId", patient}, {"diagnosisId", second}}), nullptr);
    EXPECT_THAT(diagnoses_of(patient), ElementsAre("I10|I10|Vedlejší", "E11|E11|Hlavní"));
    const auto other = add_patient("Svobodová", "805511/1234");
    // A diagnosis of somebody else and one that no longer exists get different messages. Neither
    // attempt may move the main type, which the last check confirms.
    EXPECT_EQ(error_of("set_primary_patient_diagnosis", {{"patientId", other}, {"diagnosisId", first}}),
              "Chyba při nastavení výchozí stálé diagnózy: Diagnóza " + first.dump() + " " +
                  std::string(another_patients_row));
    EXPECT_EQ(error_of("set_primary_patient_diagnosis", {{"patientId", patient}, {"diagnosisId", 999999}}),
              deleted_elsewhere);
    EXPECT_THAT(diagnoses_of(patient), ElementsAre("I10|I10|Vedlejší", "E11|E11|Hlavní"));
}

TEST_F(DiagnosesTest, AFailedAddKeepsTheOldMainDiagnosis) {
    add({{"codeMkn10", "I10"}});
    // Adding a new main diagnosis also demotes the old one. If the insert fails, that demotion has
    // to be undone, or the patient would have no main diagnosis at all.
    fail_on("INSERT ON pacient_diagnozy");
    EXPECT_THAT(
        error_of(
            "add_patient_diagnosis",
            {{"input",
              {{"patientId", patient}, {"codeMkn10", "E11"}, {"name", ""}, {"diagType", "hlavní"}, {"note", ""}}}}),
        StartsWith("Chyba při ukládání stálé diagnózy: "));
    EXPECT_THAT(diagnoses_of(patient), ElementsAre("I10|I10|Hlavní"));
}

TEST_F(DiagnosesTest, SimultaneousFirstAddsMakeOneMainDiagnosis) {
    std::vector<std::unique_ptr<Workstation>> stations;
    // Each thread gets a station of its own, all created before the first thread starts, so the
    // vector does not change while the threads read it.
    for (int i = 0; i < 4; ++i) stations.push_back(another_workstation());
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&, i] {
            stations[i]->call("add_patient_diagnosis", {{"input",
                                                         {{"patientId", patient},
                                                          {"codeMkn10", fmt::format("A0{}", i)},
                                                          {"name", ""},
                                                          {"diagType", ""},
                                                          {"note", ""}}}});
        });
    }
    for (auto& thread : threads) thread.join();
    // Each add may find the patient without diagnoses and claim the main type. Exactly one may
    // succeed: four would mean the adds did not see each other, and none that the rule was lost.
    EXPECT_EQ(count(fmt::format("pacient_diagnozy WHERE pacient_id = {} AND typ_diagnozy = 'Hlavní'", patient)), 1);
}

class BulkDiagnosesTest : public DiagnosesTest {
protected:
    json bulk(json input) { return call("bulk_add_patient_diagnoses", {{"input", input}}); }
};

TEST_F(BulkDiagnosesTest, GivesEachPatientTheNewDiagnosesUnderTheMainRule) {
    const auto holder = add_patient("Svobodová", "805511/1234");
    // Rows are inserted directly, so the lower-case code is stored as written. The bulk add must
    // still recognise it as I10.
    db.insert("pacient_diagnozy", {{"pacient_id", holder}, {"kod_mkn10", "i10"}, {"typ_diagnozy", "Hlavní"}});
    db.insert("pacient_diagnozy", {{"pacient_id", holder}, {"kod_mkn10", "J06"}, {"typ_diagnozy", "Vedlejší"}});

    // The repeated patient, 0 and -3 drop out, which leaves two patients. Of the five diagnoses
    // the second I10 and the blank one drop out, which leaves three. The last is given by position
    // instead of by key.
    const json result = bulk({{"patientIds", {patient, holder, patient, 0, -3}},
                              {"diagnoses",
                               {{{"codeMkn10", "I10 - hypertenze"}},
                                {{"codeMkn10", "i10"}, {"note", "druhá"}},
                                {{"codeMkn10", "E11"}, {"name", "Diabetes"}, {"note", " pozn "}},
                                {{"codeMkn10", "  "}},
                                {"1234"}}},
                              {"setFirstAsPrimary", true}});
    // The first patient gets all three diagnoses and the holder only E11 and 1234, because I10 is
    // already there: 3 + 2 = 5 inserted and 1 skipped.
    EXPECT_EQ(result, json({{"totalPatients", 2},
                            {"updatedPatients", 2},
                            {"insertedCount", 5},
                            {"skippedExistingCount", 1},
                            {"resolvedDiagnoses", {"I10 – HYPERTENZE", "E11 – Diabetes", "1234"}}}));
    EXPECT_THAT(diagnoses_of(patient), ElementsAre("I10|HYPERTENZE|Hlavní", "E11|Diabetes|Vedlejší", "1234||Vedlejší"));
    // The holder already has a main diagnosis, so asking for the first one to be main changes
    // nothing here.
    EXPECT_THAT(diagnoses_of(holder),
                ElementsAre("i10|NULL|Hlavní", "J06|NULL|Vedlejší", "E11|Diabetes|Vedlejší", "1234||Vedlejší"));
    // Unlike the single add, the bulk add trims the note.
    EXPECT_THAT(
        rows(fmt::format("SELECT poznamka FROM pacient_diagnozy WHERE pacient_id = {} AND kod_mkn10 = 'E11'", patient)),
        ElementsAre("pozn"));
}

TEST_F(BulkDiagnosesTest, WithoutSkippingADuplicateIsAddedAgainAndAnotherMainIsKept) {
    db.insert("pacient_diagnozy", {{"pacient_id", patient}, {"kod_mkn10", "I10"}, {"typ_diagnozy", "Hlavní"}});
    const json result = bulk({{"patientIds", {patient}},
                              {"diagnoses", {{{"codeMkn10", "I10"}}, {{"codeMkn10", "E11"}}}},
                              {"skipDuplicates", false}});
    // With skipping turned off, I10 is stored a second time, but as secondary, since the existing
    // row stays main.
    EXPECT_THAT(result, Has({{"insertedCount", 2}, {"skippedExistingCount", 0}}));
    EXPECT_THAT(diagnoses_of(patient), ElementsAre("I10|NULL|Hlavní", "I10|I10|Vedlejší", "E11|E11|Vedlejší"));
}

TEST_F(BulkDiagnosesTest, ReachesEveryPatientOfALargeSelection) {
    // The recursion yields 550 rows and the cross join with 0 and 550 doubles them to 1100. With
    // the fixture's patient that makes 1101.
    db.execute(
        "INSERT INTO pacienti (jmeno, prijmeni, rodne_cislo, pojistovna_kod) "
        "WITH RECURSIVE n AS (SELECT 1 AS i UNION ALL SELECT i + 1 FROM n WHERE i < 550) "
        "SELECT 'Jan', CONCAT('Pacient ', i + k), '', '111' FROM n, (SELECT 0 AS k UNION ALL SELECT 550) halves");
    auto ids = db.all<std::int64_t>("SELECT CAST(id AS SIGNED) FROM pacienti ORDER BY id DESC");
    // The ids are sorted downwards, so the front one is the newest patient, not the fixture's.
    const auto last = ids.front();
    db.insert("pacient_diagnozy", {{"pacient_id", last}, {"kod_mkn10", "E11"}, {"typ_diagnozy", "Hlavní"}});

    const json result = bulk({{"patientIds", ids}, {"diagnoses", {{{"codeMkn10", "I10"}}, {{"codeMkn10", "E11"}}}}});
    // 1101 patients times two diagnoses is 2202. The one E11 stored beforehand is skipped, which
    // gives 2201. The input leaves out the skipping option, so skipping is the default.
    EXPECT_THAT(result, Has({{"totalPatients", 1101},
                             {"updatedPatients", 1101},
                             {"insertedCount", 2201},
                             {"skippedExistingCount", 1}}));
    EXPECT_EQ(count("pacient_diagnozy WHERE typ_diagnozy = 'Hlavní'"), 1101);
    EXPECT_THAT(diagnoses_of(last), ElementsAre("E11|NULL|Hlavní", "I10|I10|Vedlejší"));
}

TEST_F(BulkDiagnosesTest, AFailureAtOnePatientAddsNothingToAny) {
    const auto second = add_patient("Svobodová", "805511/1234");
    const auto third = add_patient("Dvořák", "700101/1234");
    // The failure is limited to the third patient's row, so the empty table below shows that the
    // first two patients' rows do not survive either.
    fail_on("INSERT ON pacient_diagnozy", fmt::format("NEW.pacient_id = {}", third));
    EXPECT_THAT(
        error_of("bulk_add_patient_diagnoses",
                 {{"input", {{"patientIds", {patient, second, third}}, {"diagnoses", {{{"codeMkn10", "I10"}}}}}}}),
        StartsWith(fmt::format("Chyba při hromadném vkládání diagnózy I10 u pacienta #{}: ", third)));
    EXPECT_EQ(count("pacient_diagnozy"), 0);

    // Both ids are discarded as not positive, so the selection counts as empty. The blank code in
    // the next call empties the list of diagnoses in the same way.
    EXPECT_EQ(error_of("bulk_add_patient_diagnoses",
                       {{"input", {{"patientIds", {0, -1}}, {"diagnoses", {{{"codeMkn10", "I10"}}}}}}}),
              "Nejsou vybráni žádní pacienti (filtr nevrací žádné záznamy).");
    EXPECT_EQ(error_of("bulk_add_patient_diagnoses",
                       {{"input", {{"patientIds", {patient}}, {"diagnoses", {{{"codeMkn10", " "}}}}}}}),
              "Zadejte alespoň jednu platnou diagnózu MKN-10.");
    EXPECT_EQ(error_of("bulk_add_patient_diagnoses", {{"input", {{patient}}}}),
              "invalid args `input` for command `bulk_add_patient_diagnoses`: "
              "invalid length 1, expected struct BulkAddPatientDiagnosesInput with 4 elements");
}

}  // namespace
}  // namespace talvoran::test
