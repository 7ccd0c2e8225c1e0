/*
 * Runs the invoice commands against a test database and checks both the replies and the stored
 * rows. add_batch puts billing batches straight into davky, invoice builds the input a form would
 * send, and save passes it to the save command; a batch belongs to an invoice through its
 * faktura_id. Where a command must fail without a trace, checksums taken before it are compared
 * with those after. The tests about several stations read the invoice first and save afterwards,
 * so that later saves work from an old read.
 */
#include <gmock/gmock.h>

#include "core/decimal.h"
#include "core/text.h"
#include "platform/files.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class InvoicesTest : public CommandTest {
protected:
    // Goes around the commands, so the batch starts without an invoice and its amount need not
    // agree with its points. The amount has to be a readable decimal, since the parse result is
    // dereferenced unchecked.
    std::int64_t add_batch(std::int64_t number, int month, std::string_view amount, std::int64_t points = 100,
                           std::string_view insurer = "111") const {
        return db.insert("davky", {{"pojistovna_kod", insurer},
                                   {"typ_davky", "98"},
                                   {"icz", "12345678"},
                                   {"rok", 2026},
                                   {"mesic", month},
                                   {"cislo_davky", number},
                                   {"celkem_bodu", points},
                                   {"celkem_fin_kc", *Decimal::parse(amount)}});
    }

    // Several values are untidy: spaces around the insurer, a decimal comma, and a capitation that
    // is no number, which comes back as 0.00. A key in changes replaces the whole value, lists
    // included, and may be a new one such as id.
    static json invoice(json changes = json::object()) {
        json input = {{"invoiceNumber", 15},
                      {"invoiceType", "Faktura ZP"},
                      {"insuranceCode", " 111 "},
                      {"icz", "12345678"},
                      {"ico", "12345678"},
                      {"recipientIco", "41197518"},
                      {"issueDate", "21. 12. 2026"},
                      {"dueDate", ""},
                      {"periodFrom", "1.11.2026"},
                      {"periodTo", ""},
                      {"batchesTotalKc", "1 234,50"},
                      {"capitationTotalKc", "abc"},
                      {"totalAmountKc", "1234.5"},
                      {"careType", "1"},
                      {"paymentType", "1"},
                      {"addressName", ""},
                      {"addressStreet", " Orlická 4 "},
                      {"addressZip", "13000"},
                      {"addressCity", "Praha 3"},
                      {"headerText", ""},
                      {"footerText", ""},
                      {"signatureText", ""},
                      {"insurerNote", "Za listopad"},
                      {"internalNotes", ""},
                      {"attachedBatchIds", json::array()}};
        input.update(changes);
        return input;
    }

    json save(const json& input) { return call("save_billing_invoice", {{"input", input}}); }

    std::vector<std::string> invoice_of_batches() const {
        return rows("SELECT id, COALESCE(faktura_id, 0) FROM davky ORDER BY id");
    }
};

TEST_F(InvoicesTest, SavesAnInvoiceAndTheBatchesItCovers) {
    const auto first = add_batch(1, 11, "1000.50");
    const auto second = add_batch(2, 11, "234.00");
    const auto other = add_batch(3, 10, "50.00");

    // first is sent twice yet counts once, hence a batchCount of 2. The empty due date takes the
    // issue date, while the empty end of the period stays empty.
    const json saved = save(invoice({{"attachedBatchIds", {first, first, second}}}));
    EXPECT_THAT(saved, Has({{"invoiceNumber", 15},
                            {"insuranceCode", "111"},
                            {"insuranceName", "VZP ČR"},
                            {"issueDate", "21.12.2026"},
                            {"dueDate", "21.12.2026"},
                            {"periodFrom", "01.11.2026"},
                            {"periodTo", ""},
                            {"batchesTotalKc", "1234.50"},
                            {"capitationTotalKc", "0.00"},
                            {"totalAmountKc", "1234.50"},
                            {"addressName", ""},
                            {"addressStreet", "Orlická 4"},
                            {"batchCount", 2}}));
    const auto id = saved["id"].get<std::int64_t>();

    // The list sent is the full new state: with other alone in it, first and second are released.
    // Day 32 does not refuse the save; the date becomes 01.01.2026.
    const json changed = save(invoice({{"id", id}, {"issueDate", "32.1.2026"}, {"attachedBatchIds", {other}}}));
    EXPECT_THAT(changed, Has({{"id", id}, {"issueDate", "01.01.2026"}, {"batchCount", 1}}));
    EXPECT_THAT(invoice_of_batches(),
                ElementsAre(fmt::format("{}|0", first), fmt::format("{}|0", second), fmt::format("{}|{}", other, id)));
    EXPECT_EQ(save(invoice({{"id", nullptr}}))["batchCount"], 0);
    EXPECT_EQ(count("faktury"), 2);

    // Taken after the good saves, so the comparison at the end covers the three refusals: an
    // invoice that is not there, a number sent as a string, and two missing fields, of which icz
    // is the one named.
    const auto before = checksums();
    EXPECT_EQ(error_of("save_billing_invoice", {{"input", invoice({{"id", 999999}, {"attachedBatchIds", {first}}})}}),
              "Záznam mezitím smazala jiná stanice; nic se neuložilo.");
    EXPECT_THAT(error_of("save_billing_invoice", {{"input", invoice({{"invoiceNumber", "15"}})}}),
                StartsWith("invalid args `input` for command `save_billing_invoice`: invalid type"));
    json incomplete = invoice();
    incomplete.erase("icz");
    incomplete.erase("ico");
    EXPECT_THAT(error_of("save_billing_invoice", {{"input", incomplete}}), HasSubstr("missing field `icz`"));
    EXPECT_EQ(checksums(), before);
}

TEST_F(InvoicesTest, AFieldChangedElsewhereSinceTheInvoiceWasReadIsRefusedAndOtherFieldsMerge) {
    const auto id = save(invoice())["id"].get<std::int64_t>();
    // The detail keeps the batches beside the invoice, but a save wants their ids inside it. This
    // invoice has none, so the list is empty.
    const auto read_invoice = [&](Workstation& station) {
        json read = station.call("get_billing_invoice_detail", {{"invoiceId", id}})["invoice"];
        read["attachedBatchIds"] = json::array();
        return read;
    };
    // Reads three columns as one string, with the date in its stored form. CONCAT_WS leaves out a
    // NULL column together with its separator, so the number of bars also tells whether all three
    // are set.
    const auto stored_now = [&] {
        return rows(
            fmt::format("SELECT CONCAT_WS('|', poznamka_pro_zp, datum_splatnosti, poznamky_interni) FROM "
                        "faktury WHERE id = {}",
                        id));
    };
    // In each case the first change is saved at one station, the second is then tried from the
    // older read, and the text is the refusal that names the value now stored.
    expect_refused_where_changed_elsewhere(
        "save_billing_invoice", read_invoice, stored_now,
        {{{{"insurerNote", "Za listopad, opraveno"}},
          {{"insurerNote", "Za listopad 2026"}},
          "Pole „Poznámka pro pojišťovnu“ mezitím změnila jiná stanice: nyní obsahuje „Za listopad, opraveno“."},
         // The form gives dates back as the program takes them, the list shows them the Czech way.
         {{{"dueDate", "2027-01-04"}},
          {{"dueDate", "2027-01-11"}},
          "Pole „Datum splatnosti“ mezitím změnila jiná stanice: nyní obsahuje „04.01.2027“."}});

    // A date left alone, written the other way, is no change; another field from the old read goes in.
    const json seen_here = read_invoice(workstation);
    ASSERT_TRUE(save_over(*another_workstation(), "save_billing_invoice", seen_here, {{"insurerNote", "Prosinec"}}).ok);
    json now = read_invoice(workstation);
    // The internal note alone comes from the older read; the rest, including the note the other
    // station has just saved, is fresh. The due date then goes in as 2027-01-04, the form in which
    // it is already stored.
    now["internalNotes"] = seen_here["internalNotes"];
    EXPECT_TRUE(save_over(workstation, "save_billing_invoice", now,
                          {{"internalNotes", "Zkontrolovat"}, {"dueDate", "2027-01-04"}})
                    .ok);
    EXPECT_THAT(stored_now(), ElementsAre("Prosinec|2027-01-04|Zkontrolovat"));
}

// Each station attaches or takes off batches, or changes a field, from one read of the invoice: every change stays,
// whichever station saves last.
TEST_F(InvoicesTest, BatchesAndFieldsChangedAtSeveralStationsFromOneReadAllStay) {
    const auto first = add_batch(1, 11, "100.00");
    const auto second = add_batch(2, 11, "200.00");
    // Unlike the reader in the test before, this one fills in the ids of the attached batches. The
    // save weighs the list sent against the list read, so with an empty list here a batch taken
    // off would go unnoticed.
    const auto read_invoice = [&](Workstation& station, std::int64_t id) {
        const json detail = station.call("get_billing_invoice_detail", {{"invoiceId", id}});
        json read = detail["invoice"];
        read["attachedBatchIds"] = json::array();
        for (const json& batch : detail["batches"]) read["attachedBatchIds"].push_back(batch["id"]);
        return read;
    };
    // changes holds one entry per station, in saving order. What counts is the difference between
    // the list sent and the list read: in "taken off at both" the read has first and second, one
    // station sends second, the other first, and each thereby drops one batch, so none is left.
    struct Case {
        std::string_view name;
        std::vector<std::int64_t> attached_before;
        std::vector<json> changes;
        std::vector<std::string> attached_after;
        std::string note;
    };
    const auto batch = [](std::int64_t id) { return std::to_string(id); };
    for (const Case& each : {
             Case{"attached at one, a field at the other",
                  {},
                  {{{"attachedBatchIds", {first}}}, {{"insurerNote", "Opraveno"}}},
                  {batch(first)},
                  "Opraveno"},
             Case{"one batch attached at each",
                  {},
                  {{{"attachedBatchIds", {first}}}, {{"attachedBatchIds", {second}}}},
                  {batch(first), batch(second)},
                  "Za listopad"},
             Case{"taken off at one, a field at the other",
                  {first, second},
                  {{{"attachedBatchIds", {second}}}, {{"insurerNote", "Opraveno"}}},
                  {batch(second)},
                  "Opraveno"},
             Case{"taken off at both",
                  {first, second},
                  {{{"attachedBatchIds", {second}}}, {{"attachedBatchIds", {first}}}},
                  {},
                  "Za listopad"},
             Case{"three stations",
                  {},
                  {{{"attachedBatchIds", {first}}}, {{"attachedBatchIds", {second}}}, {{"insurerNote", "Opraveno"}}},
                  {batch(first), batch(second)},
                  "Opraveno"},
         }) {
        // Frees the batches the last case left on its invoice, so attached_before alone decides
        // where they start.
        db.execute("UPDATE davky SET faktura_id = NULL");
        const auto id = save(invoice({{"attachedBatchIds", each.attached_before}}))["id"].get<std::int64_t>();
        std::vector<std::unique_ptr<Workstation>> stations;
        std::vector<json> reads;
        // All stations read before the first one saves. With reading and saving in one loop the
        // second station would see the first one's change, and no read would be stale.
        for (std::size_t i = 0; i < each.changes.size(); ++i) {
            stations.push_back(another_workstation());
            reads.push_back(read_invoice(*stations.back(), id));
        }
        for (std::size_t i = 0; i < each.changes.size(); ++i) {
            const Reply reply = save_over(*stations[i], "save_billing_invoice", reads[i], each.changes[i]);
            EXPECT_TRUE(reply.ok) << each.name << ": " << reply.text;
        }
        EXPECT_EQ(rows(fmt::format("SELECT id FROM davky WHERE faktura_id = {} ORDER BY id", id)), each.attached_after)
            << each.name;
        EXPECT_THAT(rows(fmt::format("SELECT poznamka_pro_zp FROM faktury WHERE id = {}", id)), ElementsAre(each.note))
            << each.name;
    }

    // A batch that another station invoiced meanwhile is not moved to this invoice.
    db.execute("UPDATE davky SET faktura_id = NULL");
    const auto there = save(invoice())["id"].get<std::int64_t>();
    const auto here = save(invoice({{"invoiceNumber", 16}}))["id"].get<std::int64_t>();
    // Read while the batch is still free; invoice 15 takes it just after, which makes this read
    // out of date.
    const json read_here = read_invoice(workstation, here);
    ASSERT_TRUE(save_over(*another_workstation(), "save_billing_invoice", read_invoice(workstation, there),
                          {{"attachedBatchIds", {first}}})
                    .ok);
    const auto before = checksums();
    // A changed note alone would merge, as the cases above show, but the refused batch takes the
    // note down with it: a save goes in whole or not at all.
    const Reply refused = save_over(workstation, "save_billing_invoice", read_here,
                                    {{"attachedBatchIds", {first}}, {"insurerNote", "Opraveno"}});
    EXPECT_EQ(refused.text,
              "Dávku č. 1 mezitím jiná stanice vyúčtovala fakturou č. 15. Nic nebylo uloženo a co jste zapsali, "
              "zůstalo ve formuláři: odeberte ji z faktury, nebo formulář zavřete a otevřete znovu.");
    EXPECT_EQ(checksums(), before);
    // Beside the sentence, the batch by its key in the list, and the invoice that bills it now.
    EXPECT_EQ(refused.refusal.kind, RefusalKind::changed_elsewhere);
    ASSERT_EQ(refused.refusal.fields.size(), 1u);
    // The key carries the row's id, while the label and the sentence show the batch number, 1.
    EXPECT_EQ(refused.refusal.fields[0].key, fmt::format("attachedBatchIds.{}", first));
    EXPECT_EQ(refused.refusal.fields[0].label, "Dávka č. 1");
    EXPECT_EQ(refused.refusal.fields[0].stored, "faktura č. 15");
}

// Each station sends the amounts of the batches it sends: where another station's batches stay, the amounts follow
// them.
TEST_F(InvoicesTest, AmountsFollowTheBatchesKeptFromAnotherStation) {
    const auto first = add_batch(1, 11, "100.00");
    const auto second = add_batch(2, 11, "200.00");
    const auto amounts = [](std::string_view total) {
        return json{{"batchesTotalKc", total}, {"capitationTotalKc", "0.00"}, {"totalAmountKc", total}};
    };
    // here is saved first and there second, both from the same read. In the first case here sends
    // both batches with 300.00, and there sends a note with the 100.00 it had read; the late
    // 100.00 must not win, since both batches are still attached.
    struct Case {
        std::string_view name;
        std::vector<std::int64_t> attached_before;
        json here;
        json there;
        std::string totals;
    };
    for (const Case& each : {
             Case{"attached at one, a field at the other",
                  {first},
                  {{"attachedBatchIds", {first, second}}},
                  {{"insurerNote", "Opraveno"}},
                  "300.00|0.00|300.00"},
             Case{"taken off at one, a field at the other",
                  {first, second},
                  {{"attachedBatchIds", {second}}},
                  {{"insurerNote", "Opraveno"}},
                  "200.00|0.00|200.00"},
         }) {
        db.execute("UPDATE davky SET faktura_id = NULL");
        std::int64_t sum = 0;
        for (const auto id : each.attached_before) sum += id == first ? 100 : 200;
        const std::string before = fmt::format("{}.00", sum);
        json read = save(invoice({{"attachedBatchIds", each.attached_before}}));
        // The reply carries the amounts that the invoice helper sends, 1234.50. They are replaced
        // so that the read states what its batches add up to.
        read.update(amounts(before));
        read["attachedBatchIds"] = each.attached_before;
        json here = each.here;
        here.update(amounts(each.totals.substr(0, each.totals.find('|'))));
        json there = each.there;
        there.update(amounts(before));
        ASSERT_TRUE(save_over(*another_workstation(), "save_billing_invoice", read, here).ok) << each.name;
        ASSERT_TRUE(save_over(*another_workstation(), "save_billing_invoice", read, there).ok) << each.name;
        EXPECT_THAT(rows(fmt::format("SELECT CONCAT_WS('|', celkem_za_davky, celkem_za_kapitaci, castka_celkem) FROM "
                                     "faktury WHERE id = {}",
                                     read["id"].get<std::int64_t>())),
                    ElementsAre(each.totals))
            << each.name;
    }
}

TEST_F(InvoicesTest, AFailedAttachLeavesNothingBehind) {
    const auto batch = add_batch(1, 11, "100.00");
    const auto kept = add_batch(2, 11, "200.00");
    const auto id = save(invoice({{"attachedBatchIds", {kept}}}))["id"].get<std::int64_t>();
    const auto before = checksums();

    // The failure is tied to this one batch, so an update that releases kept can go through before
    // it and then has to be undone too. Neither the new invoice nor the changed number of the old
    // one may remain.
    fail_on("UPDATE ON davky", fmt::format("NEW.id = {}", batch));
    EXPECT_THAT(error_of("save_billing_invoice", {{"input", invoice({{"attachedBatchIds", {batch}}})}}),
                StartsWith("Chyba při vytváření faktury: "));
    EXPECT_THAT(error_of("save_billing_invoice",
                         {{"input", invoice({{"id", id}, {"invoiceNumber", 16}, {"attachedBatchIds", {batch}}})}}),
                AllOf(StartsWith("Chyba při úpravě faktury: "), HasSubstr("forced failure")));
    EXPECT_EQ(checksums(), before);
    stop_failing();

    // Fails at the invoice row itself; the batches must come out of it still attached.
    fail_on("DELETE ON faktury");
    EXPECT_THAT(error_of("delete_billing_invoice", {{"invoiceId", id}}), StartsWith("Chyba při mazání faktury: "));
    EXPECT_EQ(checksums(), before);
    stop_failing();

    // A successful delete answers null. It frees kept but leaves the batch's own row in place, as
    // the last check shows.
    EXPECT_EQ(call("delete_billing_invoice", {{"invoiceId", id}}), nullptr);
    EXPECT_EQ(error_of("delete_billing_invoice", {{"invoiceId", id}}),
              "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.");
    EXPECT_THAT(invoice_of_batches(), ElementsAre(fmt::format("{}|0", batch), fmt::format("{}|0", kept)));
}

TEST_F(InvoicesTest, PagesThroughTheFilteredInvoices) {
    // Even numbers fall in 2024 and odd ones in 2025, the day is one more than the number, and the
    // first three have another insurer. That gives 13 invoices in 2025 and 12 in 2024.
    for (int i = 1; i <= 25; ++i) {
        save(invoice({{"invoiceNumber", i},
                      {"insuranceCode", i <= 3 ? "211" : "111"},
                      {"issueDate", fmt::format("{}.3.{}", 1 + i % 28, i % 2 == 0 ? 2024 : 2025)}}));
    }
    const auto page = [&](const json& input) { return call("get_billing_invoices_page", {{"input", input}}); };

    // An empty input means page 1 of 200 rows and no filter. The sum of the amounts comes as a
    // number, not as text like the amounts of a single invoice.
    const json all = page(json::object());
    EXPECT_THAT(all, Has({{"totalCount", 25},
                          {"totalAllCount", 25},
                          {"totalAmountKc", 25 * 1234.5},
                          {"maxInvoiceNumber", 25},
                          {"availableYears", {2025, 2024}},
                          {"appliedYear", nullptr},
                          {"page", 1},
                          {"pageSize", 200}}));
    EXPECT_EQ(all["rows"].size(), 25u);

    // A page size of 5 is raised to 10, so 25 rows make three pages; page 9 is brought back to
    // page 3, which holds the last 5.
    const json last = page({{"page", 9}, {"pageSize", 5}});
    EXPECT_THAT(last, Has({{"page", 3}, {"pageSize", 10}}));
    EXPECT_EQ(last["rows"].size(), 5u);
    EXPECT_EQ(page({{"pageSize", 1000}})["pageSize"], 500);

    // Year -1 asks for the newest year that has invoices, and All, even with spaces around it, for
    // no insurer filter. A real year is used as given, even one without invoices, as 2023 shows
    // below.
    const json newest = page({{"year", -1}, {"insurerCode", " All "}});
    EXPECT_THAT(newest, Has({{"totalCount", 13}, {"appliedYear", 2025}}));
    // Newest first, then by number: 25 is 26.3.2025, 23 is 24.3.2025.
    EXPECT_EQ(newest["rows"][0]["invoiceNumber"], 25);
    EXPECT_EQ(newest["rows"][1]["invoiceNumber"], 23);
    EXPECT_THAT(page({{"year", 2023}}),
                Has({{"totalCount", 0}, {"appliedYear", 2023}, {"page", 1}, {"rows", json::array()}}));
    EXPECT_EQ(page({{"insurerCode", "211"}})["totalCount"], 3);
    EXPECT_EQ(page({{"search", "%"}})["totalCount"], 25);
    // Comparing the rows with an array made of their first one proves there is exactly one hit.
    // Day 5 in an even year is invoice 4.
    EXPECT_EQ(page({{"search", "05.03.2024"}})["rows"], json::array({page({{"search", "05.03.2024"}})["rows"][0]}));
    EXPECT_EQ(page({{"search", "05.03.2024"}})["rows"][0]["invoiceNumber"], 4);
    EXPECT_THAT(error_of("get_billing_invoices_page", {{"input", {{"page", -1}}}}), HasSubstr("invalid"));
    // By position every field may be left off the end.
    EXPECT_EQ(page(json::array({3, 10}))["rows"], last["rows"]);
    EXPECT_EQ(page(json::array({1, 10, "211"}))["totalCount"], 3);
    EXPECT_EQ(page(json::array())["totalCount"], 25);

    EXPECT_EQ(call("get_billing_invoices").size(), 25u);
    EXPECT_EQ(call("get_billing_invoices")[0]["invoiceNumber"], 25);
}

TEST_F(InvoicesTest, RepairsTheStoredTotalsOnce) {
    const auto batch = add_batch(1, 11, "300.00");
    const auto id =
        save(invoice({{"batchesTotalKc", "100"}, {"capitationTotalKc", "62"}, {"attachedBatchIds", {batch}}}))["id"]
            .get<std::int64_t>();
    // The parameter marks the repair as done; without it, a newly opened workstation repairs the
    // invoices. The batches' total becomes their real 300.00, capitation stays 62, and the total
    // follows as 362.00.
    db.execute("DELETE FROM parametry WHERE klic = 'sys_billing_invoices_repaired_ver'");
    const auto computer = another_workstation();
    EXPECT_THAT(computer->call("get_billing_invoices")[0],
                Has({{"id", id}, {"batchesTotalKc", "300.00"}, {"totalAmountKc", "362.00"}}));
    EXPECT_THAT(rows("SELECT hodnota, datovy_typ FROM parametry WHERE klic = 'sys_billing_invoices_repaired_ver'"),
                ElementsAre("2026-12-14|VARCHAR"));
    // The mark is back, so this new wrong total survives a read by yet another station.
    db.execute("UPDATE faktury SET celkem_za_davky = 1");
    EXPECT_EQ(another_workstation()->call("get_billing_invoices")[0]["batchesTotalKc"], "1.00");
}

TEST_F(InvoicesTest, OpensAnInvoiceWithItsBatchesAndFile) {
    EXPECT_EQ(error_of("get_billing_invoice_detail", {{"invoiceId", 42}}),
              "Faktura už v databázi není (mezitím ji smazala jiná stanice).");

    // The account has its bank code after the slash and kod_banky is empty, so 5100 has to come
    // from the account. The ico here differs from the invoice's, whose 12345678 goes into the
    // file.
    db.execute(
        "REPLACE INTO parametry (klic, hodnota) VALUES ('cislo_uctu', ' 19-123456/5100 '), ('kod_banky', ''), "
        "('specificky_symbol', '77'), ('penezni_ustav', 'Banka'), ('ico', '11111111')");
    db.execute(
        "INSERT INTO pracoviste (id, icz, icp, odbornost_kod, ico, nazev) VALUES (7, '12345678', '12345001', "
        "'001', '', 'Ordinace')");
    const auto older = add_batch(3, 10, "50.00", 10);
    const auto newer = add_batch(4, 11, "1000.50", 1500);
    // A blank version is not handed on as blank: the detail puts a default in its place.
    db.execute("UPDATE davky SET verze_dr = ' ' WHERE id = ?", newer);
    const auto other = add_batch(5, 11, "1.00", 1, "999");
    // 50.00 and 1000.50 make 1050.50. With the helper's 1234.50 the invoice would contradict its
    // batches, and the detail would give no file text.
    const json amounts = {{"batchesTotalKc", "1050.50"}, {"totalAmountKc", "1050.50"}};
    json covering = invoice({{"attachedBatchIds", {older, newer}}, {"insuranceCode", "211"}});
    covering.update(amounts);
    const auto id = save(covering)["id"];
    const auto bare = save(invoice({{"invoiceNumber", 16}, {"attachedBatchIds", {other}}}))["id"];

    const json detail = call("get_billing_invoice_detail", {{"invoiceId", id}});
    EXPECT_THAT(detail, Has({{"invoice", {{"id", id}, {"batchCount", 2}}},
                             {"batches", {{{"id", newer}, {"vzpDrVersion", "6.2.48"}}, {{"id", older}}}},
                             {"bankName", "Banka"},
                             {"accountNumber", "19-123456"},
                             {"bankCode", "5100"},
                             {"specificSymbol", "77"}}));
    const std::string text = detail["fdavkaExportText"];
    // The specific symbol is padded with zeros to 10 digits, the two parts of the account to 6 and
    // 10.
    EXPECT_THAT(text, StartsWith("F2.00"
                                 "12345678"
                                 "12345678"
                                 "  "
                                 "211"
                                 "1200"
                                 " 1"
                                 " 0"
                                 "5100"
                                 "0000000077"
                                 "000019"
                                 "0000123456"
                                 "     \r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nD     41120261            1500           1000.50\r\n"));
    EXPECT_EQ(call("get_billing_invoice_detail", {{"invoiceId", bare}})["batches"][0]["pointValue"], "1.00");

    // Saved in the insurers' code page, every line keeps its width in bytes.
    covering.update({{"id", id}, {"insurerNote", "Péče za říjen a listopad"}});
    save(covering);
    const json file = call("save_billing_export_file",
                           {{"input",
                             {{"filename", "FDAVKA.211"},
                              {"content", call("get_billing_invoice_detail", {{"invoiceId", id}})["fdavkaExportText"]},
                              {"targetDir", sandbox.home().string()},
                              {"encoding", "CP852"}}}});
    const std::string bytes = platform::read_file(file["fullPath"].get<std::string>());
    std::vector<std::size_t> widths;
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        widths.push_back(end - start);
    }
    // In UTF-8 the second line would be 172 bytes, four more, because é, č, ř and í take two each.
    // In CP852 each takes one, so bytes and columns agree.
    EXPECT_THAT(widths, ElementsAre(69, 168, 48, 48));
    // The literal is split after \x9F because the e behind it is a hex digit and would join the
    // escape; the j after \xA1 is not one.
    EXPECT_THAT(bytes, HasSubstr("P\x82\x9F"
                                 "e za \xFD\xA1jen a listopad"));
    EXPECT_THAT(error_of("get_billing_invoice_detail", {{"invoiceId", "x"}}), HasSubstr("invoiceId"));
}

// A month billed as P98 and P36 on one invoice; then documents of P98 go into a corrective batch and leave it.
TEST_F(InvoicesTest, AnInvoiceWhoseBatchLostDocumentsSaysSoAndBuildsNoFileUntilRecalculated) {
    db.execute("INSERT INTO cis_vykony (kod, nazev, body) VALUES ('09543', 'Kontrola', 30)");
    db.execute(
        "UPDATE pojistovny SET kod_dopravy = '10', kc_dopravy = NULL, body_od = NULL, hodnota_bodu_ns = 1.12 "
        "WHERE kod = '111'");
    // The trip is booked to the first patient, so just one of the three has transport to bill.
    std::int64_t first_patient = 0;
    for (const char* birth_number : {"780121/1234", "6001011234", "7502021111"}) {
        const auto patient = add_patient("Novák", birth_number);
        if (first_patient == 0) first_patient = patient;
        db.insert(
            "ambulantni_vykony",
            {{"pacient_id", patient}, {"datum", "2026-03-02"}, {"kod_vykonu", "09543"}, {"pojistovna_kod", "111"}});
    }
    db.insert("cesty", {{"pacient_id", first_patient},
                        {"datum", "2026-03-05"},
                        {"cas", "09:15:00"},
                        {"km", 12},
                        {"odkud_obec", "Třebíč"},
                        {"odkud_adresa", "Karlovo náměstí 1"},
                        {"odkud_psc", "674 01"}});
    const auto bill = [&](std::string_view type) {
        return call("create_billing_batch", batch_request({{"batchType", type}}));
    };
    const json care = bill("98");
    const json transport = bill("36");
    ASSERT_EQ(care["documentCount"], 3);
    ASSERT_EQ(transport["documentCount"], 1);
    // The sums are made in Decimal, so the text written back with two places can be compared
    // exactly with the amounts in the replies.
    const auto kc = [](const json& batch) { return *Decimal::parse(batch["totalAmountKc"].get<std::string>()); };
    const std::string both = (kc(care) + kc(transport)).to_string(2);
    const auto id = save(invoice({{"batchesTotalKc", both},
                                  {"capitationTotalKc", "0"},
                                  {"totalAmountKc", both},
                                  {"attachedBatchIds", {care["id"], transport["id"]}}}))["id"];
    const auto detail = [&] { return call("get_billing_invoice_detail", {{"invoiceId", id}}); };
    EXPECT_THAT(detail(), Has({{"batchesSumKc", both}, {"matchesBatches", true}}));

    // Position 1 is the batch's first document; taking it out lowers what the batch adds up to.
    const auto split_off =
        db.one<std::int64_t>("SELECT CAST(id AS SIGNED) FROM davka_doklady WHERE davka_id = ? AND poradi_v_davce = 1",
                             care["id"].get<std::int64_t>());
    // removeFromSourceBatch takes the document out of its old batch as well, and so the batch
    // changes under an invoice that nobody has saved again.
    call("create_corrective_batch_from_documents",
         {{"input", {{"sourceBatchId", care["id"]}, {"documentIds", {split_off}}, {"removeFromSourceBatch", true}}}});
    const json after = detail();
    const std::string left =
        (kc(call("get_billing_batch_detail", {{"batchId", care["id"]}})["batch"]) + kc(transport)).to_string(2);
    // If the two sums were equal, the mismatch checked below could not arise.
    ASSERT_NE(left, both);
    // The invoice keeps what it states, says that its batches no longer have it, and hands out no file.
    EXPECT_THAT(after, Has({{"invoice", {{"batchesTotalKc", both}, {"totalAmountKc", both}}},
                            {"batchesSumKc", left},
                            {"matchesBatches", false},
                            {"fdavkaExportText", ""}}));

    json recalculated = invoice({{"id", id},
                                 {"batchesTotalKc", left},
                                 {"capitationTotalKc", "0"},
                                 {"totalAmountKc", left},
                                 {"attachedBatchIds", {care["id"], transport["id"]}}});
    save(recalculated);
    const json mended = detail();
    EXPECT_EQ(mended["matchesBatches"], true);
    // The invoice line's total and its batches' total are the batches' own.
    const std::string text = mended["fdavkaExportText"];
    // Skips the CR LF and takes the 168 columns of the V line. The note is plain ASCII here, so
    // bytes and columns agree, and the two right-aligned amounts begin at 33 and 67.
    const std::string line = text.substr(text.find("\r\nV") + 2, 168);
    EXPECT_EQ(trim(line.substr(33, 18)), left);
    EXPECT_EQ(trim(line.substr(67, 18)), left);
}

// Capitation kept apart from the batches, or as batches of its own, still agrees; a total beside its parts does not.
TEST_F(InvoicesTest, AnInvoiceAgreesWithItsBatchesInEitherWayOfCountingCapitation) {
    const auto batch = add_batch(1, 11, "300.00");
    struct Case {
        std::string_view care, capitation, total;
        bool matches;
    };
    // The batch makes 300. An invoice agrees when its total is the sum of its parts and either the
    // care alone or care and capitation together make 300. So 238 and 62 pass, 300 and 62 pass
    // with a total of 362 but not with 300, and 250 fails against the batch.
    for (const Case& c : {Case{"300", "0", "300", true}, Case{"300", "62", "362", true}, Case{"238", "62", "300", true},
                          Case{"300", "62", "300", false}, Case{"250", "0", "250", false}}) {
        // Nothing frees the batch between rounds: each new invoice takes it over from the one
        // before. Without a batch the false cases would come out true.
        const auto id = save(invoice({{"batchesTotalKc", c.care},
                                      {"capitationTotalKc", c.capitation},
                                      {"totalAmountKc", c.total},
                                      {"attachedBatchIds", {batch}}}))["id"];
        const json detail = call("get_billing_invoice_detail", {{"invoiceId", id}});
        EXPECT_EQ(detail["matchesBatches"], c.matches) << c.care << " " << c.capitation << " " << c.total;
        EXPECT_EQ(detail["fdavkaExportText"].get<std::string>().empty(), !c.matches);
    }
    // Without batches there is nothing to contradict.
    const auto bare = save(invoice())["id"];
    EXPECT_EQ(call("get_billing_invoice_detail", {{"invoiceId", bare}})["matchesBatches"], true);
}

}  // namespace
}  // namespace talvoran::test
