/*
 * Checks the upkeep that rewrites stored batches: renumbering, the clean-up of links between care
 * and batches, and the repairs of headers and invoice totals. Tests build rows in an untidy state,
 * run the routine and read the rows back as text joined with "|", or compare checksums of the
 * database where nothing may change. The link upkeep and the repairs leave a mark in parametry,
 * which keeps a later run from doing the work again, even on another connection.
 */
#include "db/transaction.h"
#include "features/billing/billing_repairs.h"
#include "features/billing/link_upkeep.h"
#include "features/billing/renumbering.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using billing::ensure_billing_composite_keys;
using billing::renumber_batch_documents;
using billing::repair_billing_batch_headers;
using billing::repair_invoice_totals;

/// The given columns, and each default that they do not name.
Assignments with_defaults(const Assignments& given, const Assignments& defaults) {
    Assignments all = given;
    for (const Assignment& value : defaults) {
        // A column named with NULL counts as named, so a test can keep a default out: davka_rok
        // given as an empty optional stays without a year instead of getting 2026.
        if (std::ranges::none_of(given, [&](const Assignment& one) { return one.column == value.column; })) {
            all.push_back(value);
        }
    }
    return all;
}

class BatchUpkeepTest : public CommandTest {
protected:
    std::int64_t add_batch(std::string_view type, const Assignments& more = {}) const {
        return db.insert("davky", with_defaults(more, {{"pojistovna_kod", "111"},
                                                       {"typ_davky", type},
                                                       {"icz", "12345678"},
                                                       {"rok", 2026},
                                                       {"mesic", 3},
                                                       {"cislo_davky", 12}}));
    }
    // Position and number are separate: renumber_batch_documents rewrites the position and keeps
    // the number, while the link upkeep below renews both.
    std::int64_t add_document(std::int64_t batch, std::string_view kind, int position, std::int64_t number,
                              std::int64_t points = 0, double price = 0) const {
        return db.insert("davka_doklady", {{"davka_id", batch},
                                           {"typ_vety", kind},
                                           {"poradi_v_davce", position},
                                           {"cislo_dokladu", number},
                                           {"celkem_body", points},
                                           {"celkem_cena_kc", price}});
    }
    std::vector<std::string> documents_of(std::int64_t batch) const {
        return rows(fmt::format(
            "SELECT typ_vety, poradi_v_davce, cislo_dokladu, celkem_body, celkem_cena_kc FROM davka_doklady "
            "WHERE davka_id = {} ORDER BY poradi_v_davce",
            batch));
    }
    std::vector<std::string> totals_of(std::int64_t batch) const {
        return rows(fmt::format("SELECT pocet_dokladu, celkem_bodu, celkem_fin_kc FROM davky WHERE id = {}", batch));
    }
};

// Kinds priced from points are priced; transport, capitation and items keep their price but count.
TEST_F(BatchUpkeepTest, RenumberingOrdersPricesAndTotalsTheBatch) {
    // With zero at the insurer and on the batch, the point value falls to 1.02: 10 points cost
    // 10.20 and 5 cost 5.10.
    db.execute("UPDATE pojistovny SET hodnota_bodu = 0 WHERE kod = '111'");
    const auto batch = add_batch("98", {{"hodnota_bodu", 0}});
    // Inserted out of order and with ties. Position decides first, then the number: Z with 3 goes
    // before E with 9. J and P tie on both and keep the order they were inserted in.
    add_document(batch, "A", 7, 1, 5);
    add_document(batch, "J", 3, 2, 0, 80);
    add_document(batch, "E", 1, 9, 10);
    add_document(batch, "Z", 1, 3, 0, 12.5);
    add_document(batch, "P", 3, 2, 0, 4);
    renumber_batch_documents(db, batch);
    EXPECT_THAT(documents_of(batch),
                ElementsAre("Z|1|3|0|12.50", "E|2|9|10|10.20", "J|3|2|0|80.00", "P|4|2|0|4.00", "A|5|1|5|5.10"));
    EXPECT_THAT(totals_of(batch), ElementsAre("5|15|111.80"));

    db.execute("UPDATE davky SET hodnota_bodu = 1.0230 WHERE id = ?", batch);
    renumber_batch_documents(db, batch);
    // 5 × 1.0230 is 5.115, which rounds half up to 5.12.
    EXPECT_THAT(documents_of(batch)[4], EndsWith("|5.12"));

    // Stale totals must be written back to zero, not left, when there is nothing to sum.
    const auto empty = add_batch("98", {{"celkem_bodu", 9}, {"pocet_dokladu", 2}, {"celkem_fin_kc", 3}});
    renumber_batch_documents(db, empty);
    EXPECT_THAT(totals_of(empty), ElementsAre("0|0|0.00"));
    const auto before = checksums();
    renumber_batch_documents(db, empty + 100);
    EXPECT_EQ(checksums(), before);
}

TEST_F(BatchUpkeepTest, DentalDocumentsAddTheirMaterial) {
    db.execute("INSERT INTO cis_vykony (kod, nazev, pma_kc) VALUES ('00901', 'Výplň', 12.50)");
    const auto batch = add_batch("81", {{"hodnota_bodu", 1}});
    const auto with_lines = add_document(batch, "A", 1, 1, 10);
    add_document(batch, "A", 2, 2, 10, 3);
    add_document(batch, "E", 3, 3, 10, 3);
    // A count of 0 is charged as one piece, so the two lines make 1 + 2 pieces of 12.50, and 10
    // points at 1 bring the price to 47.50. The unknown code 99999 adds nothing. The documents
    // without lines keep their 3.00.
    for (const int count : {0, 2}) {
        db.insert("davka_vykony", {{"doklad_id", with_lines}, {"kod_vykonu", "00901"}, {"pocet", count}});
    }
    db.insert("davka_vykony", {{"doklad_id", with_lines}, {"kod_vykonu", "99999"}});
    renumber_batch_documents(db, batch);
    EXPECT_THAT(documents_of(batch), ElementsAre("A|1|1|10|47.50", "A|2|2|10|3.00", "E|3|3|10|3.00"));
}

TEST_F(BatchUpkeepTest, AFailedTotalFailsAndTheCallersTransactionKeepsNothing) {
    const auto batch = add_batch("98", {{"hodnota_bodu", 1}});
    add_document(batch, "A", 4, 1, 5);
    const auto before = checksums();
    fail_on("UPDATE ON davky");
    const auto failure = failure_of([&] {
        // The transaction belongs to the caller: the failure leaves this scope before commit,
        // which undoes whatever renumbering had already written, such as a new position for the
        // document.
        Transaction transaction(db);
        renumber_batch_documents(db, batch);
        transaction.commit();
    });
    EXPECT_THAT(failure.value_or(""), StartsWith("Chyba přepočtu součtů dávky: "));
    stop_failing();
    EXPECT_EQ(checksums(), before);
}

// A regular March batch that took care of February: the line goes, the care behind it is free again, the document
// left empty goes, and the rest is numbered afresh with its care following.
TEST_F(BatchUpkeepTest, LinkUpkeepCleansRegularBatchesOnceAndMarksItself) {
    db.execute("INSERT INTO cis_vykony (kod, nazev, body) VALUES ('09543', 'Kontrola', 30), ('09511', 'Jiný', 20)");
    const auto patient = add_patient();
    // Care points to its document by year, batch number and document number, not by an id, so
    // renumbering documents has to rewrite these rows as well.
    const auto procedure = [&](std::string_view date, std::int64_t number, std::int64_t document,
                               const Assignments& more = {}) {
        return db.insert("ambulantni_vykony", with_defaults(more, {{"pacient_id", patient},
                                                                   {"kod_vykonu", "09543"},
                                                                   {"datum", date},
                                                                   {"stav_vyuctovani", "U"},
                                                                   {"davka_rok", 2026},
                                                                   {"davka_cislo", number},
                                                                   {"doklad_cislo", document}}));
    };
    const auto batch = add_batch("98");
    const auto february_document = add_document(batch, "A", 1, 12001, 30);
    const auto march_document = add_document(batch, "A", 2, 12002, 30);
    db.insert(
        "davka_vykony",
        {{"doklad_id", february_document}, {"kod_vykonu", "09543"}, {"datum_vykonu", "2026-02-28"}, {"body", 30}});
    db.insert("davka_diagnozy", {{"doklad_id", february_document}, {"kod_diagnozy", "I10"}});
    // This line's body equals the codebook's 30, so it is multiplied by the count: 3 × 30 = 90.
    // The next line's 7 differs from the codebook's 20 and is taken as the line's total, which
    // makes 97 points together.
    db.insert("davka_vykony", {{"doklad_id", march_document},
                               {"kod_vykonu", "09543"},
                               {"datum_vykonu", "2026-03-02"},
                               {"pocet", 3},
                               {"body", 30}});
    db.insert("davka_vykony", {{"doklad_id", march_document},
                               {"kod_vykonu", "09511"},
                               {"datum_vykonu", "2026-03-03"},
                               {"pocet", 2},
                               {"body", 7}});
    const auto february = procedure("2026-02-28", 12, 12001);
    // Same link as the row above, but its davka_legacy_id keeps it out of the clean-up, so it
    // stays billed.
    const auto legacy = procedure("2026-02-28", 12, 12001, {{"davka_legacy_id", "X1"}});
    // Batch number 12 of another year: matching on the number alone would pull it in.
    const auto other_year = procedure("2025-02-28", 12, 12005, {{"davka_rok", 2025}});
    const auto march = procedure("2026-03-02", 12, 12002);
    // Has a batch number but no year. The upkeep fills in 2026 and moves it from 12002 to 12001
    // with the March care. The row after it has no date either and is left as it is.
    const auto unlinked = procedure("2026-03-05", 12, 12002, {{"davka_rok", std::optional<int>()}});
    const auto undated =
        procedure("", 3, 1, {{"datum", std::optional<std::string>()}, {"davka_rok", std::optional<int>()}});
    // Character O sets it apart from the regular batches, so its January care may stay in a March
    // batch.
    const auto corrective = add_batch("98", {{"charakter_davky", "O"}, {"cislo_davky", 13}});
    add_document(corrective, "A", 1, 13001, 30);
    db.execute(
        "INSERT INTO davka_vykony (doklad_id, kod_vykonu, datum_vykonu, body) "
        "SELECT id, '09543', '2026-01-05', 30 FROM davka_doklady WHERE davka_id = ?",
        corrective);

    ensure_billing_composite_keys(db);
    // The March document moves up to position 1 and number 12001; its price is 97 × 1.12 = 108.64.
    EXPECT_THAT(documents_of(batch), ElementsAre("A|1|12001|97|108.64"));
    EXPECT_THAT(totals_of(batch), ElementsAre("1|97|108.64"));
    EXPECT_EQ(count("davka_diagnozy"), 0);
    const auto link = [&](std::int64_t id) {
        return rows(fmt::format(
            "SELECT stav_vyuctovani, davka_rok, davka_cislo, doklad_cislo FROM ambulantni_vykony WHERE id = {}",
            id))[0];
    };
    EXPECT_EQ(link(february), "NULL|NULL|NULL|NULL");
    EXPECT_EQ(link(legacy), "U|2026|12|12001");
    EXPECT_EQ(link(other_year), "U|2025|12|12005");
    EXPECT_EQ(link(march), "U|2026|12|12001");
    EXPECT_EQ(link(unlinked), "U|2026|12|12001");
    EXPECT_EQ(link(undated), "U|NULL|3|1");
    EXPECT_EQ(count(fmt::format("davka_doklady WHERE davka_id = {}", corrective)), 1);
    EXPECT_THAT(rows("SELECT hodnota, datovy_typ FROM parametry WHERE klic = 'sys_billing_composite_keys_ver'"),
                ElementsAre("2026-12-14|VARCHAR"));

    // Done for this database: neither this workstation nor another one runs it again.
    db.execute("UPDATE davka_vykony SET datum_vykonu = '2026-01-01'");
    ensure_billing_composite_keys(db);
    ensure_billing_composite_keys(server.connect(database));
    EXPECT_EQ(count("davka_vykony"), 3);
}

TEST_F(BatchUpkeepTest, AFailedLinkUpkeepLeavesNoMarkAndRunsAgain) {
    const auto batch = add_batch("98");
    const auto document = add_document(batch, "A", 1, 12001, 30);
    db.insert("davka_vykony", {{"doklad_id", document}, {"kod_vykonu", "09543"}, {"datum_vykonu", "2026-02-28"}});
    fail_on("DELETE ON davka_vykony");
    const auto before = checksums();
    // The failure does not reach the caller: the call returns normally, and the checksums show
    // that neither cleaning nor mark was kept. With no mark, the same connection tries again and
    // succeeds.
    ensure_billing_composite_keys(db);
    EXPECT_EQ(checksums(), before);
    stop_failing();
    ensure_billing_composite_keys(db);
    EXPECT_EQ(count("davka_vykony"), 0);
    EXPECT_EQ(count("parametry WHERE klic = 'sys_billing_composite_keys_ver'"), 1);
}

TEST_F(BatchUpkeepTest, HeaderRepairsRunOncePerDatabase) {
    // The word icp in icz_smluvni sends the repair to the documents' own icp, here 31234001, while
    // insurer 902 names a fixed code. The branches follow from the result: 3100 and 5500.
    db.insert("pojistovny", {{"kod", "901"}, {"nazev", "První"}, {"hodnota_bodu", 1.02}, {"icz_smluvni", "icp"}});
    db.insert("pojistovny", {{"kod", "902"}, {"nazev", "Druhá"}, {"hodnota_bodu", 1.05}, {"icz_smluvni", "55555555"}});
    // The 1.12 gives way to the insurer's 1.02, which reprices both documents to 10 × 1.02,
    // whereas the 1.15 of the next batch stays.
    const auto icp_batch = add_batch(
        "98", {{"pojistovna_kod", "901"}, {"icz", "00000000"}, {"hodnota_bodu", 1.12}, {"pobocka_kod", "12"}});
    const auto document = add_document(icp_batch, "A", 1, 12001, 10, 100.004);
    db.execute("UPDATE davka_doklady SET icp = '31234001' WHERE id = ?", document);
    add_document(icp_batch, "A", 2, 12002, 10, 3);
    const auto fixed_batch = add_batch("98", {{"pojistovna_kod", "902"}, {"icz", "?"}, {"hodnota_bodu", 1.15}});
    // No such insurer: ICZ, branch and point value stay unfilled, but the total is still worked
    // out from the stored points, 10 × 1.02.
    const auto unknown = add_batch("98", {{"pojistovna_kod", "999"}, {"icz", ""}, {"celkem_bodu", 10}});
    const auto invoice = db.insert("faktury", {{"cislo_faktury", 1},
                                               {"pojistovna_kod", "201"},
                                               {"icz", "1"},
                                               {"datum_vystaveni", "2026-04-01"},
                                               {"datum_splatnosti", "2026-04-15"},
                                               {"celkem_za_kapitaci", 5}});
    db.execute("UPDATE davky SET faktura_id = ? WHERE id = ?", invoice, icp_batch);

    repair_billing_batch_headers(db);
    const auto header = [&](std::int64_t id) {
        return rows(
            fmt::format("SELECT icz, pobocka_kod, hodnota_bodu, celkem_fin_kc FROM davky WHERE id = {}", id))[0];
    };
    EXPECT_EQ(header(icp_batch), "31234001|3100|1.0200|20.40");
    EXPECT_THAT(documents_of(icp_batch), ElementsAre("A|1|12001|10|10.20", "A|2|12002|10|10.20"));
    EXPECT_EQ(header(fixed_batch), "55555555|5500|1.1500|0.00");
    EXPECT_EQ(header(unknown), "|NULL|NULL|10.20");
    // Runs after the header repair because it sums the repaired batches: 20.40 plus 5 for
    // capitation is 25.40. The invoice names a different insurer from its batch, so faktura_id
    // alone ties them.
    repair_invoice_totals(db);
    EXPECT_THAT(rows(fmt::format("SELECT celkem_za_davky, castka_celkem FROM faktury WHERE id = {}", invoice)),
                ElementsAre("20.40|25.40"));

    // Marked done: another workstation changes nothing.
    db.execute("UPDATE davky SET icz = '' WHERE id = ?", fixed_batch);
    repair_billing_batch_headers(server.connect(database));
    EXPECT_EQ(header(fixed_batch), "|5500|1.1500|0.00");
    EXPECT_EQ(count("parametry WHERE klic IN ('sys_billing_batches_repaired_ver', 'sys_billing_invoices_repaired_ver') "
                    "AND hodnota = '2026-12-14'"),
              2);
}

}  // namespace
}  // namespace talvoran::test
