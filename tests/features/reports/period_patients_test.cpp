/*
 * Checks the answer that gathers, for one period, the selected patients, their workplaces and
 * insurers, the priced procedures, materials and prescriptions, and the diagnoses with their first
 * day. Tests write visits, procedures and standing diagnoses directly into the tables and make one
 * request, then look at the part they are about. A procedure code narrows the patient list but
 * leaves the scopes and the procedure journal alone. Diagnoses come from visits first and from the
 * standing list when the visits in the period carry none.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class PeriodPatientsTest : public CommandTest {
protected:
    json report(const json& code = nullptr, const std::string& from = "2024-03-01",
                const std::string& to = "2024-03-31") {
        return call("get_registry_period_patients", {{"dateFrom", from}, {"dateTo", to}, {"procedureCode", code}});
    }
    // Days and times go in as database text. Without a time the optional stays empty, which is how
    // a visit with no known hour is set up.
    std::int64_t visit(std::int64_t patient, const std::string& day, const std::string& main = "",
                       const std::string& secondary = "", std::optional<std::string> time = std::nullopt) const {
        return db.insert("navstevy", {{"pacient_id", patient},
                                      {"datum", day},
                                      {"cas", time},
                                      {"hlavni_diagnoza", main},
                                      {"vedlejsi_diagnozy", secondary}});
    }
    // The row is inserted with the bare minimum and then updated, so columns a test does not name
    // keep the table's defaults. The returned id lets a test match the row in the journal.
    std::int64_t procedure(std::int64_t patient, const std::string& day, const std::string& code,
                           const Assignments& other = {}) const {
        const auto id = db.insert("ambulantni_vykony", {{"pacient_id", patient}, {"datum", day}, {"kod_vykonu", code}});
        if (!other.empty()) db.update("ambulantni_vykony", other, "id = ?", id);
        return id;
    }
    // An empty legacy_id becomes an empty optional rather than an empty string, so the row has no
    // old identifier from which a day could be read.
    void standing(std::int64_t patient, const std::string& code, const std::string& legacy_id = "") const {
        db.insert("pacient_diagnozy", {{"pacient_id", patient},
                                       {"kod_mkn10", code},
                                       {"legacy_id", legacy_id.empty() ? std::optional<std::string>() : legacy_id}});
    }
    // Builds "code patient day name". A code missing from the catalogue has an empty name, so its
    // line ends in a space, and the expected strings need that space too.
    static std::vector<std::string> occurrences(const json& answer) {
        std::vector<std::string> found;
        for (const json& o : answer["diagnosisOccurrences"]) {
            found.push_back(o["diagnosisCode"].get<std::string>() + " " + std::to_string(o["patientId"].get<int>()) +
                            " " + o["firstDateIso"].get<std::string>() + " " + o["diagnosisName"].get<std::string>());
        }
        return found;
    }
};

TEST_F(PeriodPatientsTest, SelectsThePatientsOfThePeriodOrOfOneProcedure) {
    const auto visited = add_patient("Návštěva", "1");
    visit(visited, "2024-03-10");
    // The patient has a workplace but a blank insurer, and the procedure below has the reverse,
    // workplace 0 and insurer " 201 ". The scope expected is 3 and "201": each value comes from
    // the side that has it, trimmed.
    const auto treated = add_patient("Výkon", "2", {{"pracoviste_id", 3}, {"pojistovna_kod", " "}});
    procedure(treated, "2024-03-31", "09513", {{"pracoviste_id", 0}, {"pojistovna_kod", " 201 "}});
    // One day past the period, so this patient appears only when the dates are left open.
    procedure(add_patient("Pozdě", "3"), "2024-04-01", "09513");
    db.execute("INSERT INTO cis_vykony (kod, nazev) VALUES ('09513', ' Telefonická konzultace ')");

    const json all = report();
    EXPECT_THAT(all["patientIds"], testing::UnorderedElementsAre(visited, treated));
    EXPECT_THAT(all, Has({{"procedureCode", ""}, {"procedureName", ""}}));
    EXPECT_THAT(all["scopes"], testing::UnorderedElementsAre(
                                   Has({{"patientId", visited}, {"workplaceId", 1}, {"insuranceCode", "111"}}),
                                   Has({{"patientId", treated}, {"workplaceId", 3}, {"insuranceCode", "201"}})));

    const json by_code = report(" 09513 ");
    EXPECT_THAT(by_code, Has({{"procedureCode", "09513"}, {"procedureName", "Telefonická konzultace"}}));
    EXPECT_THAT(by_code["patientIds"], ElementsAre(treated));
    // Still two scopes although one patient was selected, because the code does not filter them.
    EXPECT_EQ(by_code["scopes"].size(), 2u);
    const json unknown = report("99999");
    EXPECT_THAT(unknown, Has({{"procedureName", ""}, {"patientIds", json::array()}}));
    EXPECT_EQ(unknown["dailyProcedures"], all["dailyProcedures"]);

    EXPECT_THAT(report(nullptr, "1.4.2024", "nic"), Has({{"dateFrom", "2024-04-01"}, {"dateTo", "2099-12-31"}}));
    // With both dates blank the April procedure counts too, which makes three patients.
    EXPECT_THAT(report(nullptr, "", "")["patientIds"].size(), 3u);
}

TEST_F(PeriodPatientsTest, PricesTheProceduresOfThePeriod) {
    db.execute("UPDATE pojistovny SET hodnota_bodu = 1.02 WHERE kod = '111'");
    // The first duration is 0, so the journal has to use the second, 15 minutes; three procedures
    // then take 45.
    db.execute(
        "INSERT INTO cis_vykony (kod, nazev, body, pma_kc, trvani_vykonu_min, cas_nositele_min) VALUES "
        "('09513', 'Konzultace', 100, 12.40, 0, 15)");
    const auto patient = add_patient();
    // The later visit is inserted first on purpose: the journal must show the earliest time of the
    // day, 09:40, not the first row found.
    visit(patient, "2024-03-05", "", "", "10:15:00");
    visit(patient, "2024-03-05", "", "", "09:40:00");
    // Three times 100 points and 12.40 give 300 and 37.2; the sum 337.2 times 1.02 is 343.944, so
    // the price is 343.94. The answer shows pma as 37, but the price uses the unrounded figure:
    // 337 would give 343.74.
    const auto priced = procedure(patient, "2024-03-05", "09513", {{"pocet", 3}, {"pracoviste_id", 2}});
    const auto unknown = procedure(patient, "2024-03-31", "00000");
    // Insurer 999 has no point value on record, so the procedure is listed at a price of zero.
    const auto untimed = procedure(patient, "2024-03-31", "09513", {{"pojistovna_kod", "999"}});
    procedure(patient, "2024-04-01", "09513");

    const json journal = report()["dailyProcedures"];
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_THAT(journal[0], Has({{"id", priced},
                                 {"dateIso", "2024-03-05"},
                                 {"dateCz", "05.03.2024"},
                                 {"timeStr", "09:40"},
                                 {"patientName", "Novák Jan"},
                                 {"insuranceCode", "111"},
                                 {"procedureName", "Konzultace"},
                                 {"count", 3},
                                 {"pma", 37},
                                 {"points", 300},
                                 {"pointValue", 1.02},
                                 {"totalPrice", 343.94},
                                 {"durationMinutes", 45},
                                 {"workplaceId", 2}}));
    // A code missing from the catalogue keeps its line, with zeros and no name. The time is empty
    // because the patient has no visit on that day.
    EXPECT_THAT(journal[1], Has({{"id", unknown},
                                 {"timeStr", ""},
                                 {"procedureName", ""},
                                 {"points", 0},
                                 {"pma", 0},
                                 {"durationMinutes", 0},
                                 {"totalPrice", 0.0}}));
    EXPECT_THAT(journal[2], Has({{"id", untimed}, {"insuranceCode", "999"}, {"pointValue", 0.0}, {"totalPrice", 0.0}}));
}

TEST_F(PeriodPatientsTest, PricesMaterialItemsAndPrescriptionItems) {
    const auto patient = add_patient();
    // The catalogue price of 40 is there to be ignored: the item stored below with price 0 must
    // stay at 0.
    db.execute("INSERT INTO cis_vzp_leky (kod, nazev, uhrada_1) VALUES ('0001', 'Lék', 40)");
    db.execute(
        "INSERT INTO ambulantni_zulp_zum (pacient_id, datum, skupina, kod_polozky, mnozstvi, cena_uhrada) VALUES "
        "(?, '2024-03-01', '3', 'P', 2.5, 100), (?, '2024-03-31', '1', '0001', 1, 40), "
        "(?, '2024-03-15', '1', '0001', 2, 0)",
        patient, patient, patient);
    // Lines are ordered by group before day, so the item of 1 March comes last, being in group 3.
    // Its price is 2.5 times 100, which is 250.
    const json material = report()["dailyZulp"];
    ASSERT_EQ(material.size(), 3u);
    EXPECT_THAT(
        material,
        ElementsAre(Has({{"dateIso", "2024-03-15"}, {"totalPrice", 0.0}}),
                    Has({{"dateIso", "2024-03-31"}, {"itemName", "Lék"}, {"quantity", 1.0}, {"totalPrice", 40.0}}),
                    Has({{"groupCode", "3"}, {"quantity", 2.5}, {"totalPrice", 250.0}})));

    const auto prescription = db.insert("recepty", {{"pacient_id", patient}, {"datum_vystaveni", "2024-03-02"}});
    // The first item has no group and a blank name, with a space after its code; the second has a
    // group but no code, and no unit price.
    db.execute(
        "INSERT INTO recept_polozky (recept_id, skupina, kod_sukl, nazev, mnozstvi, uhrada_jednotka) VALUES "
        "(?, '', '0001 ', ' ', 3, 12.5), (?, '1', '', 'Magistraliter', 1, NULL)",
        prescription, prescription);
    // The group follows the catalogue entry found by the code, not the stored group: the first
    // item gains "1" and the second loses it. Prices are 3 times 12.5, so 37.5, and zero where the
    // unit price is NULL.
    EXPECT_THAT(report()["dailyRcp"], ElementsAre(Has({{"receptId", prescription},
                                                       {"patientId", patient},
                                                       {"groupCode", "1"},
                                                       {"itemCode", "0001"},
                                                       {"itemName", "Lék"},
                                                       {"totalPrice", 37.5}}),
                                                  Has({{"groupCode", ""},
                                                       {"itemCode", ""},
                                                       {"itemName", "Magistraliter"},
                                                       {"quantity", 1.0},
                                                       {"totalPrice", 0.0}})));
}

TEST_F(PeriodPatientsTest, FindsTheDiagnosesOfThePeriodWithTheirFirstDay) {
    db.execute("INSERT INTO cis_mkn10 (kod, nazev) VALUES ('I10', 'Hypertenze'), ('M54', 'Dorzalgie')");
    const auto coded = add_patient("Kódy", "1");
    // Before the period, yet it sets the first day: J06.9 is reported from 2 November 2023 because
    // the same code returns in the period.
    visit(coded, "2023-11-02", "J06.9");
    // Codes are split at commas, spaces, slashes and semicolons and put in upper case. J06.9 is in
    // both columns but is reported once.
    visit(coded, "2024-03-05", "j06.9", "I10, e11/J06.9;M54");
    const auto earlier_only = add_patient("Dříve", "2");
    // K29 does not come back in the period, so it is not reported at all; an earlier visit can
    // only move a first day, not add a code.
    visit(earlier_only, "2024-01-01", "K29");
    visit(earlier_only, "2024-03-06", "I10");
    const auto undiagnosed = add_patient("Bez kódu", "3", {{"pojistovna_kod", "201"}});
    // This visit has no code but still matters: it is the patient's first, so standing diagnoses
    // without a usable day of their own start on 2024-02-01.
    visit(undiagnosed, "2024-02-01");
    visit(undiagnosed, "2024-03-07");
    standing(undiagnosed, " m54 ");
    // The first eight digits of the old identifier are read as a day, 2017-03-15, which takes
    // precedence over the first visit.
    standing(undiagnosed, "Z00", "20170315-123456");
    // The day in 2015 is not taken, so Z01 falls back to the first visit.
    standing(undiagnosed, "Z01", "20151231-1");
    // This day lies after the end of the period, so Z02 is left out of the answer.
    standing(undiagnosed, "Z02", "20240401-1");
    // A code on the visit of the period leaves the standing list out.
    const auto coded_visit = add_patient("Kód dnes", "4");
    visit(coded_visit, "2024-03-08", "R51");
    standing(coded_visit, "Z03");
    // Nobody without a visit in the period.
    standing(add_patient("Bez návštěvy", "5"), "Z04");

    const json answer = report();
    // Sorted by code and then by patient, not by day: for M54 the line of 5 March stands before
    // the line of 1 February.
    EXPECT_THAT(occurrences(answer), ElementsAre("E11 " + std::to_string(coded) + " 2024-03-05 ",
                                                 "I10 " + std::to_string(coded) + " 2024-03-05 Hypertenze",
                                                 "I10 " + std::to_string(earlier_only) + " 2024-03-06 Hypertenze",
                                                 "J06.9 " + std::to_string(coded) + " 2023-11-02 ",
                                                 "M54 " + std::to_string(coded) + " 2024-03-05 Dorzalgie",
                                                 "M54 " + std::to_string(undiagnosed) + " 2024-02-01 Dorzalgie",
                                                 "R51 " + std::to_string(coded_visit) + " 2024-03-08 ",
                                                 "Z00 " + std::to_string(undiagnosed) + " 2017-03-15 ",
                                                 "Z01 " + std::to_string(undiagnosed) + " 2024-02-01 "));
    // Index 5 is the M54 line of the patient insured with 201, so the insurer is that of the
    // patient.
    EXPECT_THAT(answer["diagnosisOccurrences"][5], Has({{"insuranceCode", "201"}}));
}

TEST_F(PeriodPatientsTest, FailsWhenAListOfThePeriodCannotBeRead) {
    workstation.disconnect();
    EXPECT_EQ(error_of("get_registry_period_patients", {{"dateFrom", ""}, {"dateTo", ""}}), "MariaDB není připojena.");
    // Only the fixture's own workstation was disconnected, so a second one is needed to get past
    // the connection check and reach the statements.
    const auto computer = another_workstation();
    db.execute("DROP TABLE pacient_diagnozy");
    EXPECT_THAT(computer->error_of("get_registry_period_patients", {{"dateFrom", ""}, {"dateTo", ""}}),
                StartsWith("Chyba při načítání pacientů za období: "));
    // The changes to the schema add up, as the dropped table is not restored. The next request
    // still answers with the message for a procedure code, so that selection is reached first.
    db.execute("ALTER TABLE ambulantni_vykony DROP COLUMN kod_vykonu");
    EXPECT_THAT(computer->error_of("get_registry_period_patients",
                                   {{"dateFrom", ""}, {"dateTo", ""}, {"procedureCode", "09513"}}),
                StartsWith("Chyba při načítání pacientů dle výkonu za období: "));
    // The patients read, but the procedure journal does not: its sums must not print as zero.
    EXPECT_THAT(computer->error_of("get_registry_period_patients", {{"dateFrom", ""}, {"dateTo", ""}}),
                StartsWith("Chyba při načítání pacientů za období: "));
}

}  // namespace
}  // namespace talvoran::test
