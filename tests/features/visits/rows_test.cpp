/*
 * Runs the visit feature's select texts against a real database and checks that their columns fit
 * the row structs and that those structs serialize to the expected JSON. The rows come partly from
 * the create_patient_visit command and partly from direct inserts, so both normalized values and
 * sparse rows pass through the mapping. Reads go through one helper that joins a select with its
 * per-patient clause and binds the fixture's patient. A second test feeds the mapper selects that
 * do not fit, which must fail the read and not yield a partly filled row.
 */
#include "features/visits/rows.h"

#include "support/command_test.h"

namespace talvoran::test {
namespace {

using visits::PatientDiagnosisRow;
using visits::VisitProcedureRow;
using visits::VisitRow;
using visits::ZulpItemRow;

// The helper is a template over the row type, so a test names the struct and the pair of texts
// that belong together; a select paired with another list's clause would only show up when the
// query runs.
class RowsTest : public CommandTest {
protected:
    template <class T>
    std::vector<T> read(std::string_view select, std::string_view of_patient) const {
        // The two texts meet with a single space, and the patient's id is bound as the statement's
        // parameter, not formatted into it.
        return db.all<T>(fmt::format("{} {}", select, of_patient), patient);
    }

    const std::int64_t patient = add_patient();
};

// A visit without a main diagnosis shows that of its procedures.
TEST_F(RowsTest, TheCardsListsMapIntoTheirRowsAndWriteEveryKey) {
    call("create_patient_visit", {{"input",
                                   {{"patientId", patient},
                                    {"date", "2024-03-05"},
                                    {"time", "08:30"},
                                    {"weightKg", "72,5"},
                                    {"procedures", {{{"code", "09543"}, {"diagnosis", "I10"}}}},
                                    {"zulpItems", {{{"code", "0000502"}, {"quantity", "2,5"}, {"priceKc", "10"}}}}}}});
    // This procedure is stored without a visit, so it reads back with visitId 0. Its date is
    // earlier than the visit's, and the checks below expect it second, after the visit's own
    // procedure.
    db.insert("ambulantni_vykony",
              {{"pacient_id", patient}, {"kod_vykonu", "09511"}, {"datum", "2024-01-02"}, {"davka_cislo", 12}});
    db.insert("pacient_diagnozy", {{"pacient_id", patient}, {"kod_mkn10", "I10"}});

    const auto visit_rows = read<VisitRow>(visits::visit_row_select, visits::visit_rows_of_patient);
    ASSERT_EQ(visit_rows.size(), 1u);
    const json visit = json::parse(to_json(visit_rows[0]));
    EXPECT_EQ(visit.size(), 33u);
    EXPECT_THAT(visit, Has({{"seznamGraviditId", nullptr},
                            {"date", "05.03.2024"},
                            {"time", "08:30"},
                            {"weightKg", "72.5"},
                            {"primaryDiagnosis", "I10"},
                            {"dekurzHtml", ""}}));

    const auto procedures =
        read<VisitProcedureRow>(visits::visit_procedure_row_select, visits::visit_procedure_rows_of_patient);
    ASSERT_EQ(procedures.size(), 2u);
    // The insert gave batch number 12 and a date but no batch year, insurer or specialty, so this
    // also covers how those keys are filled in: the year 2024 agrees with the stored date.
    EXPECT_THAT(json::parse(to_json(procedures[1])), Has({{"visitId", 0},
                                                          {"code", "09511"},
                                                          {"batchYear", "2024"},
                                                          {"batchNumber", "12"},
                                                          {"insuranceCode", "111"},
                                                          {"specialty", "001"}}));
    EXPECT_EQ(procedures[0].diagnosis, "I10");

    // The catalogue's reimbursement is 0 and the item's own price is 0 too, which leaves the final
    // price to work with: 1.5 × 18.9 = 28.35.
    db.execute(
        "INSERT INTO cis_vzp_pzt (kod, nazev, max_uhrada_vzp, konecna_cena_mfc) VALUES ('0012345', 'Obvaz', 0, 18.9)");
    db.insert("ambulantni_zulp_zum", {{"pacient_id", patient},
                                      {"skupina", "3"},
                                      {"kod_polozky", "0012345"},
                                      {"mnozstvi", 1.5},
                                      {"cena_uhrada", 0},
                                      {"datum", "2024-01-01"}});
    const auto items = read<ZulpItemRow>(visits::zulp_item_row_select, visits::zulp_item_rows_of_patient);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].quantity, "2.5");
    EXPECT_EQ(items[0].price_kc, "10.00");
    EXPECT_EQ(items[1].name, "Obvaz");
    EXPECT_EQ(items[1].price_kc, "28.35");

    const auto diagnoses =
        read<PatientDiagnosisRow>(visits::patient_diagnosis_row_select, visits::patient_diagnosis_rows_of_patient);
    // Only the patient and the code were inserted. The unset texts and dates must arrive as empty
    // strings, because the row type refuses NULL, as the next test shows.
    EXPECT_THAT(json::parse(to_json(diagnoses)), ElementsAre(json({{"id", diagnoses.at(0).id},
                                                                   {"codeMkn10", "I10"},
                                                                   {"name", ""},
                                                                   {"diagType", "Vedlejší"},
                                                                   {"dateFrom", ""},
                                                                   {"dateTo", ""},
                                                                   {"note", ""}})));
}

// Each select breaks the mapping in its own way: the first returns just two of the columns, the
// second has them all but leaves id without the cast to SIGNED, and the third passes on
// nazev_diagnozy, which the insert left unset.
TEST_F(RowsTest, ARowThatLacksAColumnOrHoldsNullFailsTheRead) {
    db.insert("pacient_diagnozy", {{"pacient_id", patient}, {"kod_mkn10", "I10"}});
    for (const std::string_view select :
         {"SELECT CAST(id AS SIGNED) AS id, kod_mkn10 AS code_mkn10 FROM pacient_diagnozy",
          "SELECT id, kod_mkn10 AS code_mkn10, '' AS name, '' AS diag_type, '' AS date_from, '' AS date_to, "
          "'' AS note FROM pacient_diagnozy",
          "SELECT CAST(id AS SIGNED) AS id, kod_mkn10 AS code_mkn10, nazev_diagnozy AS name, '' AS diag_type, "
          "'' AS date_from, '' AS date_to, '' AS note FROM pacient_diagnozy"}) {
        EXPECT_TRUE(failure_of([&] { db.all<PatientDiagnosisRow>(select); })) << select;
    }
}

}  // namespace
}  // namespace talvoran::test
