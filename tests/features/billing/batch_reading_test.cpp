/*
 * Checks how billing batches, invoices and documents read back from the database. Each test
 * inserts rows straight into the tables, loads them through load_billing_batch, invoice_row_select
 * or load_batch_documents, and mostly compares the JSON made from the result, so the SQL, the
 * fallbacks and the date and money formats are covered together. The fixture fills in columns a
 * test does not care about, and rows must be inserted before the load that is to see them.
 */
#include "features/billing/batch_documents.h"
#include "features/billing/batch_header.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using billing::load_batch_documents;
using billing::load_billing_batch;

class BatchReadingTest : public CommandTest {
protected:
    // Returns the new row's id. A default is added only when the caller has not named its column,
    // so no column is listed twice: {"cislo_davky", 8} takes the place of 7, and a column given as
    // NULL stays NULL.
    std::int64_t add_batch(const Assignments& columns) const {
        Assignments all = columns;
        const Assignments defaults = {
            {"pojistovna_kod", "111"}, {"typ_davky", "98"}, {"icz", "12345678"}, {"rok", 2026}, {"mesic", 3},
            {"cislo_davky", 7}};
        for (const Assignment& value : defaults) {
            if (std::ranges::none_of(columns, [&](const Assignment& given) { return given.column == value.column; })) {
                all.push_back(value);
            }
        }
        return db.insert("davky", all);
    }
    // Only the batch is filled in here, so callers must not name davka_id again. Whatever else
    // they leave out falls to the table's own defaults.
    std::int64_t add_document(std::int64_t batch, const Assignments& columns) const {
        Assignments all = {{"davka_id", batch}};
        all.insert(all.end(), columns.begin(), columns.end());
        return db.insert("davka_doklady", all);
    }
    json batch_json(std::int64_t id) const { return json::parse(to_json(load_billing_batch(db, id).value())); }
};

TEST_F(BatchReadingTest, HeaderTakesTheInsurersPointValueAndTheVersionInForce) {
    // The fifth decimal is there for rounding: 0.98765 is shown as 0.9877, while 1.15 keeps two
    // decimals and gains no zeros.
    db.insert("pojistovny", {{"kod", "299"}, {"nazev", "Zaměstnanecká"}, {"hodnota_bodu", 0.98765}});
    const auto own = add_batch({{"hodnota_bodu", 1.15}, {"verze_dr", "6.2.50 "}, {"obdobi_od", "2026-03-01"}});
    // A version of blanks counts as none and gives the version in force, 6.2.48, whereas "6.2.50 "
    // above is only trimmed.
    const auto insurers = add_batch({{"pojistovna_kod", "299"}, {"verze_dr", "  "}});
    const auto unknown = add_batch({{"pojistovna_kod", "998"}, {"verze_dr", std::optional<std::string>()}});
    // A stored zero counts as no point value: it is shown as 1.02, neither 0.00 nor the 1.00 of
    // the unknown insurer 998.
    const auto zero = add_batch({{"hodnota_bodu", 0}});

    const json header = batch_json(own);
    // Has compares only the keys it is given, so the size pins the full set: a key added or
    // dropped shows up here.
    EXPECT_EQ(header.size(), 28u);
    EXPECT_THAT(header, Has({{"invoiceId", nullptr},
                             {"invoiceNumber", nullptr},
                             {"insuranceName", "VZP ČR"},
                             {"sentenceType", "D"},
                             {"batchCharacter", "P"},
                             {"totalAmountKc", "0.00"},
                             {"vzpDrVersion", "6.2.50"},
                             {"periodFrom", "01.03.2026"},
                             {"periodTo", ""},
                             {"pointValue", "1.15"},
                             {"paidAmountKc", "0.00"},
                             {"excludeFromInvoicing", false}}));
    EXPECT_THAT(batch_json(insurers), Has({{"pointValue", "0.9877"}, {"vzpDrVersion", "6.2.48"}}));
    EXPECT_THAT(batch_json(unknown), Has({{"insuranceName", "998"}, {"pointValue", "1.00"}}));
    EXPECT_THAT(batch_json(zero), Has({{"pointValue", "1.02"}}));

    const auto invoice = db.insert("faktury", {{"cislo_faktury", 42},
                                               {"pojistovna_kod", "111"},
                                               {"icz", "12345678"},
                                               {"datum_vystaveni", "2026-04-01"},
                                               {"datum_splatnosti", "2026-04-15"}});
    db.execute("UPDATE davky SET faktura_id = ?, nefakturovat = 1 WHERE id = ?", invoice, own);
    EXPECT_THAT(batch_json(own), Has({{"invoiceId", invoice}, {"invoiceNumber", 42}, {"excludeFromInvoicing", true}}));
    // The offset lies beyond the few ids made here. A missing batch is an empty result, not a
    // failure.
    EXPECT_EQ(load_billing_batch(db, own + 1000), std::nullopt);
}

TEST_F(BatchReadingTest, InvoiceRowsFallBackToTheirInsurersAddress) {
    // Only the postcode of the address is given. The fallback works field by field: 60200 is kept
    // while the name comes from the insurer.
    const auto invoice = db.insert("faktury", {{"cislo_faktury", 5},
                                               {"pojistovna_kod", "111"},
                                               {"icz", "12345678"},
                                               {"adresa_psc", "60200"},
                                               {"datum_vystaveni", "2026-04-01"},
                                               {"datum_splatnosti", "2026-04-15"}});
    add_batch({{"faktura_id", invoice}});
    add_batch({{"faktura_id", invoice}});
    // The shared select stops before its WHERE clause and calls the invoice table f, so a reader
    // appends its own condition.
    const auto row =
        db.one<billing::BillingInvoice>(std::string(billing::invoice_row_select) + " WHERE f.id = ?", invoice);
    const json shown = json::parse(to_json(row));
    EXPECT_EQ(shown.size(), 28u);
    EXPECT_THAT(shown, Has({{"invoiceType", "Faktura ZP"},
                            {"insuranceName", "VZP ČR"},
                            {"issueDate", "01.04.2026"},
                            {"batchesTotalKc", "0.00"},
                            {"addressName", "Všeobecná zdravotní pojišťovna ČR"},
                            {"addressZip", "60200"},
                            {"batchCount", 2}}));
}

// The codebook holds the visit's dotted code; the document keeps it as the file writes it.
TEST_F(BatchReadingTest, ADocumentsDiagnosisIsNamedWithOrWithoutItsDot) {
    db.execute("INSERT INTO cis_mkn10 (kod, nazev) VALUES ('J06.9', 'Akutní infekce'), ('I10', 'Hypertenze')");
    const auto batch = add_batch({});
    // J069 and J06.9 both find the codebook's J06.9. Z235 is not in the codebook and the last
    // document has no code; both give an empty name rather than a failure.
    for (const char* code : {"J069", "J06.9", "I10", "Z235", ""})
        add_document(batch, {{"typ_vety", "A"}, {"zakladni_diagnoza", code}});
    std::vector<std::string> names;
    for (const auto& document : load_batch_documents(db, batch))
        names.push_back(json::parse(to_json(document)).at("primaryDiagnosisName"));
    EXPECT_THAT(names, testing::ElementsAre("Akutní infekce", "Akutní infekce", "Hypertenze", "", ""));
}

// Lines are read once per kind and handed to their documents; a line of no document of the batch is dropped.
TEST_F(BatchReadingTest, DocumentsCarryTheirOwnLinesInOrder) {
    // Stored with a slash, while the documents below write the number once without and once with
    // it; both must find this patient.
    add_patient("Dvořák", "780121/1234");
    db.execute("INSERT INTO cis_vykony (kod, nazev) VALUES ('09543', 'Kontrola')");
    db.execute("INSERT INTO cis_vzp_leky (kod, nazev) VALUES ('0000502', 'Lék')");
    // Code 0000502 stands in both codebooks, and the item must take its name from cis_vzp_leky.
    // 0012345 is found only here.
    db.execute("INSERT INTO cis_vzp_pzt (kod, nazev) VALUES ('0000502', 'Pomůcka'), ('0012345', 'Obvaz')");
    db.execute("INSERT INTO cis_mkn10 (kod, nazev) VALUES ('I10', 'Hypertenze')");
    const auto batch = add_batch({});
    const auto other_batch = add_batch({{"cislo_davky", 8}});
    EXPECT_THAT(load_batch_documents(db, batch), IsEmpty());

    // Inserted before the A document that has the same position 1, yet expected after it: position
    // comes first, then the type, A before Z. Sorting by id would put this one at the front.
    const auto items =
        add_document(batch, {{"typ_vety", "Z"}, {"poradi_v_davce", 1}, {"cislo_pojistence", "7801211234"}});
    const auto care = add_document(batch, {{"typ_vety", "A"},
                                           {"poradi_v_davce", 1},
                                           {"cislo_pojistence", "780121/1234"},
                                           {"zakladni_diagnoza", "I10"},
                                           {"rok_registrace", 2026}});
    const auto empty = add_document(batch, {{"typ_vety", "A"}, {"poradi_v_davce", 2}, {"cislo_pojistence", "1"}});
    const auto elsewhere = add_document(other_batch, {{"typ_vety", "A"}});

    // The dates are inserted out of order. The procedures come back by date with the undated one
    // first: none, 2 March, 9 March.
    db.insert("davka_vykony",
              {{"doklad_id", care}, {"datum_vykonu", "2026-03-09"}, {"kod_vykonu", "09543"}, {"body", 30}});
    db.insert("davka_vykony", {{"doklad_id", care}, {"kod_vykonu", "99999"}, {"pocet", 2}});
    db.insert("davka_vykony", {{"doklad_id", care}, {"datum_vykonu", "2026-03-02"}, {"kod_vykonu", "09543"}});
    // Neither this line nor the next reaches a document. This one names the batch but no document,
    // the next a document of the other batch, so belonging is decided by doklad_id and not by
    // davka_id.
    db.insert("davka_vykony", {{"davka_id", batch}, {"kod_vykonu", "09543"}});
    db.insert("davka_vykony", {{"doklad_id", elsewhere}, {"davka_id", batch}, {"kod_vykonu", "09543"}});
    // The blank code is skipped but the repeated one is kept, so the list reads E11, E11.
    for (const char* code : {"E11", "", "E11"})
        db.insert("davka_diagnozy", {{"doklad_id", care}, {"kod_diagnozy", code}});
    db.insert("davka_polozky_l", {{"doklad_id", items}, {"kod_polozky", "0000502"}, {"skupina_ltpr", "3"}});
    db.insert("davka_polozky_l", {{"doklad_id", items}, {"kod_polozky", "0012345"}, {"uhrada_kc", 12.5}});
    db.insert("davka_polozky_l", {{"doklad_id", items}, {"kod_polozky", "7777777"}, {"mnozstvi", 2.5}});

    const auto documents = load_batch_documents(db, batch);
    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(documents[0].id, care);
    EXPECT_EQ(documents[1].id, items);
    EXPECT_EQ(documents[2].id, empty);

    const json first = json::parse(to_json(documents[0]));
    EXPECT_EQ(first.size(), 31u);
    EXPECT_THAT(first, Has({{"batchId", batch},
                            {"sentenceType", "A"},
                            {"patientName", "Dvořák Jan"},
                            {"primaryDiagnosisName", "Hypertenze"},
                            {"requestDate", ""},
                            {"transportFlatKc", "0.00"},
                            {"registrationYear", 2026},
                            {"registrationMonth", nullptr},
                            {"totalPriceKc", "0.00"},
                            {"secondaryDiagnoses", {"E11", "E11"}},
                            {"procedures",
                             {{{"date", ""}, {"code", "99999"}, {"name", ""}, {"count", 2}, {"points", 0}},
                              {{"date", "02.03.2026"}, {"name", "Kontrola"}},
                              {{"date", "09.03.2026"}, {"points", 30}}}}}));
    EXPECT_EQ(first["procedures"].size(), 3u);

    EXPECT_EQ(documents[1].patient_name, "Dvořák Jan");
    EXPECT_THAT(json::parse(to_json(documents[1].zulp_items)),
                ElementsAre(Has({{"itemName", "Lék"}, {"groupCode", "3"}, {"quantity", "1.000"}}),
                            Has({{"itemName", "Obvaz"}, {"reimbursementKc", "12.50"}}),
                            Has({{"itemName", ""}, {"quantity", "2.500"}})));

    // Its insured number "1" belongs to no patient, so the name is empty, but the document is
    // still returned.
    const json last = json::parse(to_json(documents[2]));
    EXPECT_EQ(last["patientName"], "");
    for (const char* list : {"procedures", "secondaryDiagnoses", "zulpItems", "transportRows", "registrationRows"}) {
        EXPECT_THAT(last[list], IsEmpty()) << list;
    }
}

TEST_F(BatchReadingTest, AFailedLineReadFailsTheLoad) {
    const auto batch = add_batch({});
    add_document(batch, {{"typ_vety", "A"}});
    // The document has no registration lines, but the table is read all the same, so dropping it
    // makes the load fail instead of returning documents with an empty list.
    db.execute("DROP TABLE davka_registrace");
    const auto failure = failure_of([&] { load_batch_documents(db, batch); });
    EXPECT_THAT(failure.value_or(""), StartsWith("Chyba čtení dokladů dávky: "));
}

}  // namespace
}  // namespace talvoran::test
