/*
 * Checks the whole path of a receipt's save: how input values are settled, how a number is chosen,
 * what is refused, and how saves from several workstations meet. The tests send the save command
 * and then read the stored row, because the total, the summary and the state are worked out during
 * the save. Where a refusal must leave nothing behind, checksums of the database from before and
 * after are compared. The merge tests hand each save the read that its station started from, and
 * what counts as a change is judged against that read.
 */
#include <cmath>
#include <tuple>

#include "cash_fixture.h"
#include "core/dates.h"
#include "core/text.h"
#include "records/json.h"

namespace talvoran::test {
namespace {

using ReceiptSaveTest = CashTest;

TEST_F(ReceiptSaveTest, StoresANewReceiptWithItsSettledValues) {
    // The line with a blank purpose and a zero amount is dropped, leaving 100 + 50.5 = 150.50.
    // Workplace 0 is stored as 1, a blank payment method as Hotově, the payer type in capitals,
    // and names without their outer blanks. The summary shows whole crowns with halves rounded to
    // the even number, so 50.5 appears as 50 there while the total keeps the exact sum.
    const json overview = save({{"items",
                                 {{{"purpose", " A "}, {"amount", 100}},
                                  {{"purpose", " "}, {"amount", 0}},
                                  {{"purpose", "B"}, {"amount", 50.5}}}},
                                {"workplaceId", 0},
                                {"paymentMethod", " "},
                                {"payerType", " employer "},
                                {"payerName", " Firma s.r.o. "},
                                {"receivedByName", " Sestra "}});
    const std::int64_t id = last_receipt_id();
    EXPECT_EQ(stored(id,
                     "CONCAT_WS('|', cislo_dokladu, pracoviste_id, ico_pracoviste, datum_vystaveni, "
                     "cas_vystaveni, castka_celkem, ucel_souhrn, zpusob_uhrady, platce_typ, platce_nazev, "
                     "prijal_jmeno, eet_stav, storno)"),
              "2026-1-0001|1|11111111|2026-01-05|10:20|150.50|A (100 Kč); B (50 Kč)|Hotově|EMPLOYER|Firma s.r.o.|"
              "Sestra|MIMO_EET|0");
    // Keys are given by place among the lines that remain, so B, third in the input, gets 2. Later
    // saves match lines by these keys.
    EXPECT_EQ(stored(id, "polozky_json"),
              R"([{"purpose":"A","amount":100.0,"id":1},{"purpose":"B","amount":50.5,"id":2}])");
    EXPECT_THAT(overview, Has({{"receipts",
                                {{{"id", id},
                                  {"receiptNumber", "2026-1-0001"},
                                  {"patientName", "Dvořák Jan"},
                                  {"items", {{{"purpose", "A"}}, {{"purpose", "B"}}}}}}}}));
}

TEST_F(ReceiptSaveTest, SettlesSummaryDateTimeAndIco) {
    struct Case {
        json changes;
        std::string column;
        std::string expected;
    };
    const std::string today = local_today().iso();
    // Workplace 2 is left without a number of its own, so the case that saves there has to take
    // the one from the settings.
    db.execute("UPDATE pracoviste SET ico = ' ' WHERE id = 2");
    db.execute(
        "INSERT INTO parametry (klic, hodnota) VALUES ('ico', ' 99999999 ') ON DUPLICATE KEY UPDATE hodnota = ' "
        "99999999 '");
    // A single line gives its bare purpose as the summary; several lines add their amounts, and
    // 51.5 is shown as 52. The summary is cut at 500 characters, but the lines keep the full
    // purpose: 600 characters plus 36 of JSON around it make 636. A date that does not exist, such
    // as 30 February, or one with a time attached is replaced by today, while 2026-1-5 and
    // 05.01.2026 are both understood. An unknown payer type becomes PATIENT.
    for (const auto& [changes, column, expected] : std::initializer_list<Case>{
             {{{"items", {{{"purpose", " Vyšetření "}, {"amount", 500}}}}}, "ucel_souhrn", "Vyšetření"},
             {{{"items", {{{"purpose", "A"}, {"amount", 100}}, {{"purpose", "B"}, {"amount", 51.5}}}}},
              "ucel_souhrn",
              "A (100 Kč); B (52 Kč)"},
             {{{"items", {{{"amount", 200}}}}}, "CONCAT_WS('|', ucel_souhrn, castka_celkem)", "|200.00"},
             {{{"items", {{{"purpose", "Potvrzení"}, {"amount", 0}}}}}, "castka_celkem", "0.00"},
             {{{"items", {{{"purpose", std::string(600, 'x')}, {"amount", 1}}}}},
              "CONCAT(CHAR_LENGTH(ucel_souhrn), '|', CHAR_LENGTH(polozky_json))",
              "500|636"},
             {{{"issueDate", "2026-1-5"}}, "datum_vystaveni", "2026-01-05"},
             {{{"issueDate", " 05.01.2026 "}}, "datum_vystaveni", "2026-01-05"},
             {{{"issueDate", "2026-02-30"}}, "datum_vystaveni", today},
             {{{"issueDate", "2026-01-05T10:00"}}, "datum_vystaveni", today},
             {{{"issueTime", " 9:05 "}}, "cas_vystaveni", "9:05"},
             {{{"workplaceIco", " 12345678 "}}, "ico_pracoviste", "12345678"},
             {{{"workplaceId", 2}}, "ico_pracoviste", "99999999"},
             {{{"payerType", "Firma"}}, "platce_typ", "PATIENT"},
             {{{"paymentMethod", "QR platba"}}, "zpusob_uhrady", "QR platba"},
             {{{"isCancelled", true}, {"cancelledReceiptId", 7}},
              "CONCAT_WS('|', eet_stav, storno, storno_doklad_id)",
              "STORNO|1|7"},
             {{{"eetStatus", " VLASTNI "}}, "eet_stav", "VLASTNI"},
         }) {
        // No case carries an id, so each save adds a receipt and the last id belongs to the case
        // just saved.
        save(changes);
        EXPECT_EQ(stored(last_receipt_id(), column), expected) << changes.dump();
    }
    // Without a time the save fills one in with seconds; a given time is only trimmed, as 9:05
    // above, which gets no leading zero.
    save({{"issueTime", nullptr}});
    EXPECT_THAT(stored(last_receipt_id(), "cas_vystaveni"), testing::MatchesRegex("[0-9]{2}:[0-9]{2}:[0-9]{2}"));
}

TEST_F(ReceiptSaveTest, ATakenNumberIsReplacedOnlyForANewReceiptOfTheSameWorkplace) {
    save({{"receiptNumber", " R-1 "}});
    const std::int64_t first = last_receipt_id();
    // R-1 is already used at this workplace, so the new receipt gets a counted number instead. R-1
    // itself does not fit the counted form and does not move the counter, which starts at 0001.
    save({{"receiptNumber", "R-1"}});
    EXPECT_EQ(stored(last_receipt_id(), "cislo_dokladu"), "2026-1-0001");
    // Numbers have to be distinct only within a workplace, so workplace 2 may store R-1 as well.
    save({{"receiptNumber", "R-1"}, {"workplaceId", 2}});
    EXPECT_EQ(stored(last_receipt_id(), "cislo_dokladu"), "R-1");
    // A stored receipt keeps its own number, and one saved without a number gets the next.
    save({{"id", first}, {"receiptNumber", "R-1"}});
    EXPECT_EQ(stored(first, "cislo_dokladu"), "R-1");
    // A blank number gives up the receipt's own R-1. The next free one is 0002, as the second
    // receipt above already holds 0001.
    save({{"id", first}, {"receiptNumber", " "}});
    EXPECT_EQ(stored(first, "cislo_dokladu"), "2026-1-0002");
    // The year of the number follows the issue date and not the clock, and 2025 has a counter of
    // its own.
    save({{"issueDate", "2025-12-31"}});
    EXPECT_EQ(stored(last_receipt_id(), "cislo_dokladu"), "2025-1-0001");
}

TEST_F(ReceiptSaveTest, RefusesAReceiptWithoutLinesAndReportsFailedWrites) {
    save();  // the first save brings the registration columns of the workplaces
    db.execute("DELETE FROM pokladni_doklady");
    // Taken after the first save and the clean-up, so that the columns which that save adds do not
    // show up as a difference. The comparison below covers both the refused input and the failed
    // INSERT.
    const auto before = checksums();
    EXPECT_EQ(error_of("save_patient_cash_receipt",
                       {{"input", receipt_input({{"items", {{{"purpose", " "}, {"amount", 0}}}}})}}),
              "Zadejte prosím alespoň jednu položku pokladního dokladu (účel a částku).");
    fail_on("INSERT ON pokladni_doklady");
    EXPECT_THAT(error_of("save_patient_cash_receipt", {{"input", receipt_input()}}),
                forced_failure("Chyba při ukládání pokladního dokladu: "));
    stop_failing();
    EXPECT_EQ(checksums(), before);

    save();
    const std::int64_t id = last_receipt_id();
    fail_on("UPDATE ON pokladni_doklady");
    // The time differs from the stored 10:20, so there is a new value to write and the save
    // reaches the UPDATE that is made to fail.
    EXPECT_THAT(error_of("save_patient_cash_receipt", {{"input", receipt_input({{"id", id}, {"issueTime", "11:00"}})}}),
                forced_failure("Chyba při aktualizaci pokladního dokladu: "));
    stop_failing();
    // An id that is no longer stored is answered as a receipt deleted elsewhere. It must not turn
    // into a new receipt, which the count of 1 below confirms.
    EXPECT_EQ(error_of("save_patient_cash_receipt", {{"input", receipt_input({{"id", 999}})}}), deleted_elsewhere);
    EXPECT_EQ(count("pokladni_doklady"), 1);

    Workstation offline;
    EXPECT_EQ(offline.error_of("save_patient_cash_receipt", {{"input", receipt_input()}}),
              "MariaDB databáze není připojena.");
}

// A line's amount that the stored total cannot hold, alone or added to the others, is refused as the server refuses
// the total, but naming the line: a stored one by its key, one that the save adds by its place among those added.
TEST_F(ReceiptSaveTest, AnAmountBeyondTheStoredTotalIsRefusedAtItsLine) {
    save();
    const std::int64_t id = last_receipt_id();
    // The limits are read from the column's own definition, so the test follows the column if its
    // precision changes.
    const auto [digits, decimals] = db.one<std::tuple<std::int64_t, std::int64_t>>(
        "SELECT CAST(NUMERIC_PRECISION AS SIGNED), CAST(NUMERIC_SCALE AS SIGNED) FROM information_schema.COLUMNS "
        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'pokladni_doklady' AND COLUMN_NAME = 'castka_celkem'");
    // With a precision of 10 and a scale of 2, for example, this gives 99999999.99 as the largest
    // value held, and the first power of ten beyond it is 100000000.
    const std::string most = std::string(static_cast<std::size_t>(digits - decimals), '9') + "." +
                             std::string(static_cast<std::size_t>(decimals), '9');
    const double held = std::stod(most);
    const double beyond = std::pow(10.0, static_cast<double>(digits - decimals));
    // A line without a key counts as one that the save adds; a line with a key stands for the
    // stored line of that key.
    const auto line = [](double amount, std::int64_t key = 0) {
        json item = {{"purpose", "Výpis"}, {"amount", amount}};
        if (key > 0) item["id"] = key;
        return item;
    };
    struct Case {
        json changes;
        std::string lead;
        std::string key;
    };
    for (const auto& [changes, lead, key] : std::initializer_list<Case>{
             {{{"items", {line(100), line(beyond)}}}, "ukládání", "items.-2.amount"},
             {{{"items", {line(-beyond)}}}, "ukládání", "items.-1.amount"},
             // Each line held, the total not: the line with which it left the range.
             {{{"items", {line(held), line(0.02), line(-0.01)}}}, "ukládání", "items.-2.amount"},
             {{{"id", id}, {"items", {line(300, 1), line(beyond + 0.5)}}}, "aktualizaci", "items.-1.amount"},
             {{{"id", id}, {"items", {line(beyond, 1)}}}, "aktualizaci", "items.1.amount"}}) {
        SCOPED_TRACE(changes.dump());
        const auto before = checksums();
        const Reply reply = workstation.run("save_patient_cash_receipt", {{"input", receipt_input(changes)}});
        EXPECT_EQ(reply.text, "Chyba při " + lead +
                                  " pokladního dokladu: Hodnota v poli „Částka“ je mimo rozsah, který databáze "
                                  "dovolí; nic se neuložilo.");
        // Callers find the field by the kind and the key, not by the sentence, so these are
        // checked apart from the text.
        EXPECT_EQ(reply.refusal.kind, RefusalKind::value_refused);
        ASSERT_EQ(reply.refusal.fields.size(), 1u);
        EXPECT_EQ(reply.refusal.fields[0].key, key);
        EXPECT_EQ(reply.refusal.fields[0].label, "Částka");
        EXPECT_EQ(checksums(), before);
    }
    // The most that the column holds is stored.
    save({{"id", id}, {"items", {line(held, 1)}}});
    // Compared as text, so the largest amount has to survive its way through a double to the last
    // decimal place.
    EXPECT_EQ(stored(id, "castka_celkem"), most);
}

TEST_F(ReceiptSaveTest, AFiscalisedReceiptCanOnlyBeCancelledUnchanged) {
    save({{"payerType", "patient"}});
    const std::int64_t id = last_receipt_id();
    // The receipt is turned into a registered one directly in the table. Its payer type is stored
    // in lower case, while a save settles the type in capitals; the cancellation further down must
    // still pass, so letter case alone does not count as a changed payer.
    db.execute("UPDATE pokladni_doklady SET fik = 'f-1', eet_stav = 'ODESLANO', platce_typ = 'patient' WHERE id = ?",
               id);
    const std::string number = stored(id, "cislo_dokladu");
    // The time differs from the stored 10:20 on purpose. The cancellation is accepted with it, but
    // the stored time stays as it was.
    const json same = {{"id", id}, {"receiptNumber", number}, {"issueTime", "12:00"}};
    const std::string refusal =
        "Fiskalizovaný pokladní doklad s FIK/BKP nelze za žádných okolností upravovat ani obnovovat ze storna. Pro "
        "opravu vystavte nový doklad.";
    json changed_amount = same;
    changed_amount["items"] = {{{"purpose", "Výpis ze zdravotní dokumentace"}, {"amount", 301}}};
    changed_amount["isCancelled"] = true;
    json changed_payer = same;
    changed_payer["payerName"] = "Jiný";
    changed_payer["isCancelled"] = true;
    const auto before = checksums();
    // The first two do cancel, but change an amount or the payer along the way; the third changes
    // neither and does not cancel. Only a cancellation that leaves these values alone is let
    // through.
    for (const json& changes : {changed_amount, changed_payer, same})
        EXPECT_EQ(error_of("save_patient_cash_receipt", {{"input", receipt_input(changes)}}), refusal)
            << changes.dump();
    EXPECT_EQ(checksums(), before);

    json cancel = same;
    cancel["isCancelled"] = true;
    save(cancel);
    // Cancelling sets the flag and the state and keeps the fiscal code. That code is why both
    // taking the cancellation back and deleting the receipt are still refused afterwards.
    EXPECT_EQ(stored(id, "CONCAT_WS('|', storno, eet_stav, fik, cas_vystaveni)"), "1|STORNO|f-1|10:20");
    cancel["isCancelled"] = false;
    EXPECT_EQ(error_of("save_patient_cash_receipt", {{"input", receipt_input(cancel)}}), refusal);
    EXPECT_EQ(error_of("delete_patient_cash_receipt", {{"patientId", patient}, {"receiptId", id}}),
              "Fiskalizovaný pokladní doklad (s FIK/BKP) nelze z evidence smazat. Pro zrušení použijte Storno.");
}

TEST_F(ReceiptSaveTest, AFieldChangedElsewhereSinceTheReceiptWasReadIsRefusedAndOtherFieldsMerge) {
    const auto read_receipt = [&](Workstation& station) {
        json read =
            with_id(station.call("get_patient_cash_receipts", {{"patientId", patient}})["receipts"], last_receipt_id());
        read["patientId"] = patient;
        return read;
    };
    // Payment method, lines and payer name are read together, so that an unwanted write to one of
    // them shows up even where the refusal concerns another.
    const auto stored_now = [&] {
        return std::vector{stored(last_receipt_id(), "CONCAT_WS('|', zpusob_uhrady, polozky_json, platce_nazev)")};
    };
    const json lines = {{{"purpose", "Výpis ze zdravotní dokumentace"}, {"amount", 350}}};
    // Each case gives the change saved first, the conflicting change from the same earlier read,
    // and the sentence expected for the second. Values are quoted as the user sees them: 350.5 as
    // 350,5 and the date as 06.01.2026. In the payer case both stations enter the same payerIco,
    // so only the name is reported.
    expect_refused_where_changed_elsewhere(
        "save_patient_cash_receipt", read_receipt, stored_now,
        {{{{"paymentMethod", "Platební kartou"}},
          {{"paymentMethod", "QR platba"}},
          "Pole „Způsob úhrady“ mezitím změnila jiná stanice: nyní obsahuje „Platební kartou“."},
         // Both stations change the same line.
         {{{"items", {{{"purpose", "Výpis ze zdravotní dokumentace"}, {"amount", 350.5}, {"id", 1}}}}},
          {{"items", {{{"purpose", "Výpis ze zdravotní dokumentace"}, {"amount", 320}, {"id", 1}}}}},
          "U položky „Výpis ze zdravotní dokumentace“: pole „Částka“ mezitím změnila jiná stanice: nyní obsahuje "
          "„350,5“."},
         {{{"payerType", "EMPLOYER"}, {"payerName", "Firma a.s."}, {"payerIco", "12345678"}},
          {{"payerType", "EMPLOYER"}, {"payerName", "Jiná s.r.o."}, {"payerIco", "12345678"}},
          "Pole „Název“ mezitím změnila jiná stanice: nyní obsahuje „Firma a.s.“."},
         {{{"issueDate", "2026-01-06"}},
          {{"issueDate", "2026-01-07"}},
          "Pole „Datum vystavení“ mezitím změnila jiná stanice: nyní obsahuje „06.01.2026“."}},
        [&] { save(); });

    // Beside its sentence, a line's refusal names the line by its list and key, and the field.
    save();
    // Read before the other station stores 355, so the save with 325 below starts from an outdated
    // amount.
    const json seen_line = read_receipt(workstation);
    ASSERT_TRUE(save_over(*another_workstation(), "save_patient_cash_receipt", seen_line,
                          {{"items", {{{"purpose", "Výpis ze zdravotní dokumentace"}, {"amount", 355}, {"id", 1}}}}})
                    .ok);
    const Reply line_refused =
        save_over(workstation, "save_patient_cash_receipt", seen_line,
                  {{"items", {{{"purpose", "Výpis ze zdravotní dokumentace"}, {"amount", 325}, {"id", 1}}}}});
    EXPECT_EQ(line_refused.refusal.kind, RefusalKind::changed_elsewhere) << line_refused.text;
    ASSERT_EQ(line_refused.refusal.fields.size(), 1u) << line_refused.text;
    EXPECT_EQ(line_refused.refusal.fields[0].key, "items.1.amount");
    EXPECT_EQ(line_refused.refusal.fields[0].label, "Částka");
    // The stored value is text for display, whereas as_read, checked next, is JSON that parses
    // back to the number 355.
    EXPECT_EQ(line_refused.refusal.fields[0].stored, "355");
    // As the receipt's read gives it, for the next save to overwrite it.
    EXPECT_EQ(parse_json(line_refused.refusal.fields[0].as_read).number(), 355.0);

    // Another field from the old read goes in over the receipt as stored now, as the page sends it.
    save();
    const json seen_here = read_receipt(workstation);
    ASSERT_TRUE(save_over(*another_workstation(), "save_patient_cash_receipt", seen_here, {{"items", lines}}).ok);
    // The base is a fresh read in which only the edited field is put back to what the page showed.
    // The payment method is thus compared with what the user saw, and the other station's lines
    // count as already known, so the total stays at 350.00.
    json now = read_receipt(workstation);
    now["paymentMethod"] = seen_here["paymentMethod"];
    EXPECT_TRUE(save_over(workstation, "save_patient_cash_receipt", now, {{"paymentMethod", "QR platba"}}).ok);
    EXPECT_EQ(stored(last_receipt_id(), "CONCAT_WS('|', zpusob_uhrady, castka_celkem)"), "QR platba|350.00");
}

// From the read that the screen showed before the other station's save, as a save lands that the page did not merge.
TEST_F(ReceiptSaveTest, LinesAndAFieldChangedAtTwoStationsFromOneReadBothStay) {
    save();
    json seen_here =
        with_id(call("get_patient_cash_receipts", {{"patientId", patient}})["receipts"], last_receipt_id());
    seen_here["patientId"] = patient;
    const json lines = {{{"purpose", "Kopie"}, {"amount", 150}}};
    ASSERT_TRUE(save_over(*another_workstation(), "save_patient_cash_receipt", seen_here, {{"items", lines}}).ok);

    // The input still carries the old line of 300, but it equals the read and so counts as
    // untouched. The other station's line stays, and the total and the summary have to follow it
    // instead of the lines sent here.
    ASSERT_TRUE(save_over(workstation, "save_patient_cash_receipt", seen_here, {{"paymentMethod", "QR platba"}}).ok);
    EXPECT_EQ(stored(last_receipt_id(), "CONCAT_WS('|', zpusob_uhrady, castka_celkem, ucel_souhrn)"),
              "QR platba|150.00|Kopie");
}

// Each station changes, adds or removes lines, or changes a field, from one read of the receipt: every change stays.
TEST_F(ReceiptSaveTest, LinesChangedAtSeveralStationsFromOneReadAllStay) {
    using Change = std::function<void(json&)>;
    // The returned function runs after this call has ended, so it keeps copies of the place and
    // the value; references to the parameters would dangle by then.
    const auto amount = [](std::size_t at, double value) -> Change {
        return [at, value](json& input) { input["items"][at]["amount"] = value; };
    };
    const auto add = [](std::string purpose, double value) -> Change {
        return [purpose, value](json& input) { input["items"].push_back({{"purpose", purpose}, {"amount", value}}); };
    };
    const auto remove = [](std::size_t at) -> Change { return [at](json& input) { input["items"].erase(at); }; };
    const Change paid_by_card = [](json& input) { input["paymentMethod"] = "Platební kartou"; };
    struct Case {
        std::string_view name;
        std::vector<Change> changes;
        std::string after;
    };
    // In the second case the later station still sends Kopie, unchanged from its read, and that
    // must not bring the removed line back: only Výpis with 320 remains. In the third, three saves
    // from one read touch a new line, an old line and the payment method, and all of them stay.
    for (const Case& each : {
             Case{"a line added at one, another changed at the other",
                  {add("Poplatek", 90), amount(0, 320)},
                  "Hotově|Výpis 320,00 Kč; Kopie 50,00 Kč; Poplatek 90,00 Kč"},
             Case{"a line removed at one, another changed at the other",
                  {remove(1), amount(0, 320)},
                  "Hotově|Výpis 320,00 Kč"},
             Case{"three stations",
                  {add("Poplatek", 90), amount(1, 60), paid_by_card},
                  "Platební kartou|Výpis 300,00 Kč; Kopie 60,00 Kč; Poplatek 90,00 Kč"},
             Case{"a line added at each",
                  {add("Poplatek", 90), add("Razítko", 10)},
                  // The later save's own lines first, then those that another station added.
                  "Hotově|Výpis 300,00 Kč; Kopie 50,00 Kč; Razítko 10,00 Kč; Poplatek 90,00 Kč"},
         }) {
        save({{"items", {{{"purpose", "Výpis"}, {"amount", 300}}, {{"purpose", "Kopie"}, {"amount", 50}}}}});
        const std::int64_t id = last_receipt_id();
        std::vector<std::unique_ptr<Workstation>> stations;
        std::vector<json> reads;
        // All stations read before the first one saves, which is why reading and saving are
        // separate loops. In a single loop the second station would already see the first one's
        // change and nothing would need merging.
        for (std::size_t i = 0; i < each.changes.size(); ++i) {
            stations.push_back(another_workstation());
            json read =
                with_id(stations.back()->call("get_patient_cash_receipts", {{"patientId", patient}})["receipts"], id);
            read["patientId"] = patient;
            reads.push_back(read);
        }
        for (std::size_t i = 0; i < each.changes.size(); ++i) {
            json input = reads[i];
            each.changes[i](input);
            // Input and read travel together: a value equal in both is no change by this station,
            // and only the differences are applied to the stored receipt.
            const Reply reply = stations[i]->run("save_patient_cash_receipt", {{"input", input}, {"read", reads[i]}});
            EXPECT_TRUE(reply.ok) << each.name << ": " << reply.text;
        }
        // The result is read back through the overview, so the merged lines are checked in the
        // order and form in which a station receives them.
        const json stored = with_id(call("get_patient_cash_receipts", {{"patientId", patient}})["receipts"], id);
        std::vector<std::string> lines;
        for (const json& line : stored["items"])
            lines.push_back(
                fmt::format("{} {:.2f} Kč", line["purpose"].get<std::string>(), line["amount"].get<double>()));
        EXPECT_EQ(
            fmt::format("{}|{}", stored["paymentMethod"].get<std::string>(), replace_all(join(lines, "; "), ".", ",")),
            each.after)
            << each.name;
    }

    // Lines stored without their keys, as an older program wrote them, meet by the keys that every read gives them.
    save({{"items", {{{"purpose", "Výpis"}, {"amount", 300}}, {{"purpose", "Kopie"}, {"amount", 50}}}}});
    const std::int64_t unkeyed = last_receipt_id();
    // Replaces the lines just saved, which have keys, with the same two lines without them.
    db.execute("UPDATE pokladni_doklady SET polozky_json = ? WHERE id = ?",
               std::string(R"([{"purpose":"Výpis","amount":300},{"purpose":"Kopie","amount":50}])"), unkeyed);
    json as_read = with_id(call("get_patient_cash_receipts", {{"patientId", patient}})["receipts"], unkeyed);
    as_read["patientId"] = patient;
    json added = as_read;
    added["items"].push_back({{"purpose", "Poplatek"}, {"amount", 90}});
    ASSERT_TRUE(another_workstation()->run("save_patient_cash_receipt", {{"input", added}, {"read", as_read}}).ok);
    json changed = as_read;
    // The second line is Kopie. It is matched by the key that the read supplied, even though the
    // other station has saved a third line in the meantime.
    changed["items"][1]["amount"] = 60;
    const Reply both = workstation.run("save_patient_cash_receipt", {{"input", changed}, {"read", as_read}});
    EXPECT_TRUE(both.ok) << both.text;
    // 300 + 60 + 90 = 450: the total and the summary are worked out from the merged lines, not
    // from the two lines that this station sent.
    EXPECT_EQ(stored(unkeyed, "CONCAT_WS('|', castka_celkem, ucel_souhrn)"),
              "450.00|Výpis (300 Kč); Kopie (60 Kč); Poplatek (90 Kč)");

    // A caller that reads the lines without their keys has them compared whole, as before.
    save();
    const std::int64_t id = last_receipt_id();
    json read = with_id(call("get_patient_cash_receipts", {{"patientId", patient}})["receipts"], id);
    read["patientId"] = patient;
    // Without keys in the read, lines cannot be paired one by one. The list then counts as one
    // field, and two different changes to it conflict even if they concern different lines.
    for (json& line : read["items"]) line.erase("id");
    ASSERT_TRUE(save_over(*another_workstation(), "save_patient_cash_receipt", read,
                          {{"items", {{{"purpose", "Kopie"}, {"amount", 50}}}}})
                    .ok);
    const Reply refused = save_over(workstation, "save_patient_cash_receipt", read,
                                    {{"items", {{{"purpose", "Potvrzení"}, {"amount", 300}}}}});
    EXPECT_THAT(refused.text,
                StartsWith("Pole „Položky“ mezitím změnila jiná stanice: nyní obsahuje „Kopie 50,00 Kč“."));
    EXPECT_EQ(refused.refusal.kind, RefusalKind::changed_elsewhere);
    ASSERT_EQ(refused.refusal.fields.size(), 1u);
    // The key names the list alone, without a line or a field in it, unlike items.1.amount above.
    EXPECT_EQ(refused.refusal.fields[0].key, "items");
    EXPECT_EQ(refused.refusal.fields[0].label, "Položky");
}

TEST_F(ReceiptSaveTest, AReceiptIsCancelledOnceWhenTwoStationsCancelItAtOnce) {
    save();
    const std::int64_t cancelled = last_receipt_id();
    // The input has no id, so a cancellation is a receipt of its own that points to the one it
    // cancels.
    const json cancelling = {{"input", receipt_input({{"isCancelled", true}, {"cancelledReceiptId", cancelled}})}};
    const auto other = another_workstation();
    other->call("save_patient_cash_receipt", cancelling);
    // This is the number of the cancelling receipt, not of the cancelled one. The refusal has to
    // quote it, so that the second station can find the document that already exists.
    const std::string number = stored(last_receipt_id(), "cislo_dokladu");
    EXPECT_EQ(error_of("save_patient_cash_receipt", cancelling),
              fmt::format("Doklad už mezitím stornovala jiná stanice stornovacím dokladem {}; druhý stornovací doklad "
                          "nebyl vystaven.",
                          number));
    EXPECT_EQ(count(fmt::format("pokladni_doklady WHERE storno_doklad_id = {}", cancelled)), 1);
}

TEST_F(ReceiptSaveTest, AWorkplaceWithRegistrationOnCompletesTheIdentifiers) {
    call("get_patient_cash_receipts", {{"patientId", patient}});
    save();  // the registration columns of the workplaces come with the first save
    // The till's identifier is blank, so the save makes one from the workplace, AMBULANCE-2, while
    // the tax number is taken over as set.
    db.execute(
        "UPDATE pracoviste SET eet_aktivni = 1, eet_dic_poplatnika = 'CZ00000019', eet_id_pokladny = '' "
        "WHERE id = 2");
    save({{"workplaceId", 2}});
    EXPECT_EQ(stored(last_receipt_id(), "CONCAT_WS('|', dic_poplatnika, id_provozovny, id_pokladny, eet_stav)"),
              "CZ00000019|11|AMBULANCE-2|MIMO_EET");
    // Values sent with the receipt win over those of the workplace, and the till's identifier is
    // trimmed to P1.
    save({{"workplaceId", 2}, {"idPokladny", " P1 "}, {"dicPoplatnika", "CZ1"}});
    EXPECT_EQ(stored(last_receipt_id(), "CONCAT_WS('|', dic_poplatnika, id_pokladny)"), "CZ1|P1");
}

TEST_F(ReceiptSaveTest, ASaleThatEetCannotRegisterSaysAtOnceWhatIsMissing) {
    save();  // the registration columns of the workplaces
    struct Case {
        std::string certificate;
        std::string password;
        std::string dic;
        std::string notice;
    };
    // Each of the first three cases lacks one thing, the last lacks all three, which also shows
    // how the missing things are listed: commas between them and "a" before the last.
    for (const auto& [certificate, password, dic, notice] : std::initializer_list<Case>{
             {"", "heslo", "CZ00000019", "Doklad vystaven mimo EET: chybí certifikát pokladny."},
             {"MIIC", "", "CZ00000019", "Doklad vystaven mimo EET: chybí heslo certifikátu pokladny."},
             {"MIIC", "heslo", "", "Doklad vystaven mimo EET: chybí DIČ poplatníka."},
             {"", "", "",
              "Doklad vystaven mimo EET: chybí certifikát pokladny, heslo certifikátu pokladny a DIČ poplatníka."},
         }) {
        // All three settings are written for every case, so nothing is carried over from the one
        // before.
        db.execute(
            "UPDATE pracoviste SET eet_aktivni = 1, eet_cert_base64 = ?, eet_cert_heslo = ?, eet_dic_poplatnika = ? "
            "WHERE id = 2",
            certificate, password, dic);
        // A missing setting does not stop the sale. The receipt is stored as MIMO_EET and the
        // notice comes back with the result of the save.
        EXPECT_EQ(save({{"workplaceId", 2}}).at("eetNotice"), notice) << notice;
        EXPECT_EQ(stored(last_receipt_id(), "eet_stav"), "MIMO_EET");
    }
    // With the switch off there is nothing to tell.
    db.execute("UPDATE pracoviste SET eet_aktivni = 0 WHERE id = 2");
    EXPECT_EQ(save({{"workplaceId", 2}}).at("eetNotice"), "");
    EXPECT_EQ(call("get_patient_cash_receipts", {{"patientId", patient}}).at("eetNotice"), "");
}

TEST_F(ReceiptSaveTest, ASecondSaveRunsNoDdl) {
    const auto ddl = [&] {
        // These counters cover the whole server and only grow, so the test compares two readings
        // instead of expecting a fixed value. The sum is cast because the server keeps the values
        // as text, which it adds up as floating point.
        return db.one<std::int64_t>(
            "SELECT CAST(SUM(VARIABLE_VALUE) AS SIGNED) FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME IN "
            "('COM_ALTER_TABLE', 'COM_CREATE_TABLE', 'COM_CREATE_INDEX', 'COM_DROP_TABLE')");
    };
    // The first save may still add columns, so the counters are read only after it. From then on,
    // another save, the overview and the list of facilities must leave them unchanged.
    save();
    const std::int64_t before = ddl();
    save();
    call("get_patient_cash_receipts", {{"patientId", patient}});
    call("get_clinic_facilities");
    EXPECT_EQ(ddl(), before);
}

}  // namespace
}  // namespace talvoran::test
