/*
 * Runs transport batches through the application's commands and a database, from trips in cesty to
 * the rows of davky, davka_doklady and davka_doprava and on to the exported bytes. The fixture
 * gives insurer 111 a rate per kilometre; the tests add trips, send create_billing_batch and read
 * back both the reply and the tables. A trip's link columns tell whether it has been billed, so
 * they are checked beside the totals. Further tests cover refused batches, the monthly flat rate,
 * failed writes and several workstations working at once.
 */
#include <thread>

#include "features/billing/export_encoding.h"

#include "support/command_test.h"

namespace talvoran::test {
namespace {

// A field of the batch file, already in its code page: one byte per character.
std::string padded(std::string bytes, std::size_t width) {
    // resize cuts as well as pads, so a text longer than its field is shortened to fit. It counts
    // bytes, which matches the columns only after the text has been encoded.
    bytes.resize(width, ' ');
    return bytes;
}

class TransportBatchTest : public CommandTest {
protected:
    // With neither a fixed rate nor points of the insurer's own, the rate has to be derived: 16.49
    // * 1.12 = 18.4688. It is rounded to 18.47 before the kilometres are applied, so 12 km cost
    // 221.64 and not 221.63. The variable symbol has seven digits, of which the document keeps the
    // first six.
    TransportBatchTest() {
        db.execute(
            "UPDATE pracoviste SET icz = '21345678', icp = '21345001', variabilni_symbol = '7654321' WHERE id = 1");
        // Paid by the kilometre at the codebook's 16.49 points and the home-visit point value of 1.12: 18.47.
        db.execute(
            "UPDATE pojistovny SET kod_dopravy = '10', kc_dopravy = NULL, body_od = NULL, hodnota_bodu_ns = 1.12, "
            "jine_pojistovny_cesty = 1 WHERE kod = '111'");
    }

    // An empty time goes in as an empty Param and not as an empty string. A trip starts from the
    // same place unless the caller says otherwise.
    std::int64_t add_trip(std::optional<std::int64_t> patient, std::string_view date, std::string_view time,
                          std::int32_t km, const Assignments& more = {}) const {
        const auto id = db.insert("cesty", {{"pacient_id", patient},
                                            {"datum", date},
                                            {"cas", time.empty() ? Param() : Param(time)},
                                            {"km", km},
                                            {"odkud_obec", "Třebíč"},
                                            {"odkud_adresa", "Karlovo náměstí 1"},
                                            {"odkud_psc", "674 01"}});
        // The extra columns are written by a second statement after the insert, so they can
        // replace a default such as odkud_adresa as well as fill a column not set above.
        if (!more.empty()) db.update("cesty", more, "id = ?", id);
        return id;
    }

    // Keys in more replace the defaults of the same name before the input goes to batch_request.
    // With no insurer or month given, the batch is for insurer 111 and March 2026, as the results
    // below show.
    static json request(const json& more = json::object()) {
        json input = {{"batchType", "36"}, {"icz", "21345678"}};
        input.update(more);
        return batch_request(input);
    }

    // Joins the four link columns with a bar. NULL in all four means that the trip is still free
    // to be billed; U|2026|1|1001 means that it belongs to document 1001 of batch 1 of 2026. A
    // trip id that does not exist makes at(0) throw.
    std::string link_of(std::int64_t trip) const {
        return rows(fmt::format("SELECT stav_vyuctovani, davka_rok, davka_cislo, doklad_cislo FROM cesty WHERE id = {}",
                                trip))
            .at(0);
    }
};

// The whole road of a trip: the trip log, the batch, and the batch file's bytes as the insurer receives them.
TEST_F(TransportBatchTest, TripsOfTheMonthReachTheInsurersFileByTheKilometre) {
    // One birth number is entered with a slash and one without; both must end up as ten plain
    // digits.
    const auto stastny = add_patient("Šťastný", "780121/1234");
    const auto dvorak = add_patient("Dvořák", "6001011234");
    const auto self_payer = add_patient("Samoplátce", "6001021234", {{"typ_pojisteni", "9"}});
    // Inserted first but driven at 09:15, after the 08:00 trip: the rows must follow the time and
    // not the id. The address has 32 characters, so the 30-column field drops the final B and the
    // space before it.
    const auto far = add_trip(stastny, "2026-03-05", "09:15:00", 12,
                              {{"odkud_adresa", "Karlovo náměstí 1234/56, vchod B"},
                               {"kam_obec", "Okříšky"},
                               {"kam_adresa", "Jihlavská 7"},
                               {"kam_psc", "675 21"}});
    const auto near = add_trip(dvorak, "2026-03-05", "08:00:00", 3,
                               {{"kam_obec", "Třebíč"}, {"kam_adresa", "Žižkova 5"}, {"kam_psc", "67401"}});
    // Another insurer's trip of the same day shows the route, unpriced; one of another day does not.
    const auto other_insurer =
        add_trip(dvorak, "2026-03-05", "10:00:00", 4,
                 {{"pojistovna_kod", "201"}, {"kam_obec", "Třebíč"}, {"kam_adresa", "Žižkova 5"}});
    const auto other_day = add_trip(dvorak, "2026-03-07", "10:00:00", 4, {{"pojistovna_kod", "201"}});
    // Each trip from here on fails one condition: already billed, in April, not to be charged to
    // an insurer, made for a self-payer, or at workplace 2 while the request names workplace 1.
    // Billing one of them would change the total below.
    const auto billed = add_trip(stastny, "2026-03-06", "", 5, {{"stav_vyuctovani", "U"}, {"davka_cislo", 9}});
    const auto april = add_trip(stastny, "2026-04-01", "", 5);
    const auto not_billable = add_trip(stastny, "2026-03-06", "", 5, {{"uctovat_pojistovne", false}});
    const auto self_paid = add_trip(self_payer, "2026-03-06", "", 5);
    const auto elsewhere = add_trip(stastny, "2026-03-06", "", 5, {{"pracoviste_id", 2}});

    const json batch = call("create_billing_batch", request({{"workplaceIds", {1}}}));
    // Only the two trips of insurer 111 are priced: 3 * 18.47 = 55.41 and 12 * 18.47 = 221.64,
    // together 277.05. Points stay at 0, since kilometres are turned straight into money.
    EXPECT_THAT(batch, Has({{"batchNumber", 1},
                            {"batchType", "36"},
                            {"documentCount", 1},
                            {"totalPoints", 0},
                            {"totalAmountKc", "277.05"}}));
    EXPECT_THAT(rows("SELECT typ_vety, cislo_dokladu, cislo_pojistence, icp, variabilni_symbol, odbornost_kod, "
                     "kod_druhu_dopravy, pausal_doprava_kc, celkem_cena_kc, celkem_body FROM davka_doklady"),
                ElementsAre("J|1001|NULL|21345001|765432|001|10|NULL|277.05|0"));
    // The row of the other insurer holds its code 201 and no insured number, while the billed rows
    // hold the number and leave the code NULL. It comes last because of its time, 10:00.
    EXPECT_THAT(rows("SELECT DATE_FORMAT(datum, '%d.%m.'), km, cislo_pojistence, pojistovna_kod, odkud_ulice, "
                     "kam_psc, cena_kc, davka_id IS NOT NULL FROM davka_doprava ORDER BY id"),
                ElementsAre("05.03.|3|6001011234|NULL|Karlovo náměstí 1|67401|55.41|1",
                            "05.03.|12|7801211234|NULL|Karlovo náměstí 1234/56, vchod|67521|221.64|1",
                            "05.03.|4|NULL|201|Karlovo náměstí 1|NULL|0.00|1"));
    EXPECT_EQ(link_of(far), "U|2026|1|1001");
    EXPECT_EQ(link_of(near), "U|2026|1|1001");
    EXPECT_EQ(link_of(billed), "U|2026|9|NULL");
    // The other insurer's trip of the same day is among the free ones: being listed in this file
    // does not bill it, so its own insurer can still be charged.
    for (const auto free : {other_insurer, other_day, april, not_billable, self_paid, elsewhere}) {
        EXPECT_EQ(link_of(free), "NULL|NULL|NULL|NULL") << free;
    }

    const json detail = call("get_billing_batch_detail", {{"batchId", batch["id"]}});
    EXPECT_THAT(detail["documents"][0], Has({{"transportCode", "10"}, {"totalPriceKc", "277.05"}}));
    // The command returns the text in UTF-8. Only after this conversion is one byte one column,
    // which the comparison and the offsets below depend on.
    const std::string bytes = billing::encode_cp852(detail["kdavkaExportText"].get<std::string>());
    // The literal is split after \xFD because a hex escape takes in all hex digits that follow,
    // and the e of the next part would be read as one of them.
    const std::string trebic =
        "T\xFD"
        "eb\xA1\x9F";
    const std::string square = "Karlovo n\xA0m\xD8st\xA1 1";
    // Compares the whole output at once, line ends included. Neighbouring literals join before +
    // is applied, so each + puts a padded field between the fixed ones. The second ride's street
    // is the 17 characters of square plus 13 more, which fills its 30 columns exactly.
    EXPECT_EQ(bytes,
              // D CHAR DTYP DICO DPOB DROK DMES DCID DPOC DBODY DFIN DDPP DVDR1 DVDR2
              "D"
              "P"
              "36"
              "21345678"
              "2100"
              "2026"
              "03"
              "     1"
              "  1"
              "           "
              "            277.05"
              "1"
              "36:6.2.48    "
              "             "
              " "
              "\r\n"
              // J HCID HCPO HICO HVAR HODB price points order HKOD blanks VKC
              "J"
              "   1001"
              "111"
              "21345001"
              "765432"
              "001"
              "    277.05"
              "       "
              "  1"
              "10"
              "         "
              "         "
              "\r\n"
              // V VDAT VROD VKM VKN blanks 0 ODKUD1 ODKUD2 OPSC blanks 0 KAM1 KAM2 KPSC blank VCPO
              "V"
              "05032026"
              "6001011234"
              "   3"
              " "
              "        "
              "0" +
                  padded(trebic, 30) + padded(square, 30) +
                  "67401"
                  "        "
                  "0" +
                  padded(trebic, 30) + padded("\xA6i\xA7kova 5", 30) +
                  "67401"
                  " "
                  "   "
                  "\r\n"
                  "V"
                  "05032026"
                  "7801211234"
                  "  12"
                  " "
                  "        "
                  "0" +
                  padded(trebic, 30) + padded(square + "234/56, vchod", 30) +
                  "67401"
                  "        "
                  "0" +
                  padded("Ok\xFD\xA1\xE7ky", 30) + padded("Jihlavsk\xA0 7", 30) +
                  "67521"
                  " "
                  "   "
                  "\r\n"
                  "V"
                  "05032026"
                  "          "
                  "   4"
                  " "
                  "        "
                  "0" +
                  padded(trebic, 30) + padded(square, 30) +
                  "67401"
                  "        "
                  "0" +
                  padded(trebic, 30) + padded("\xA6i\xA7kova 5", 30) +
                  "     "
                  " "
                  "201"
                  "\r\n");
    // Measured from the line end before J to the line end before the first V: two bytes of CR LF
    // and the 68 bytes of the J record.
    EXPECT_EQ(bytes.find("\r\nV") - bytes.find("\r\nJ"), 2u + 68u);

    // Nothing is due twice.
    EXPECT_EQ(error_of("create_billing_batch", request({{"workplaceIds", {1}}, {"skipIfEmpty", true}})),
              "EMPTY_BATCH_SKIPPED");
    // The skipped attempt adds no rows to the three of the first batch.
    EXPECT_EQ(count("davka_doprava"), 3);

    // An edit of the document keeps the price of its rides, which no points give.
    const json edited = call("update_billing_document", {{"input",
                                                          {{"documentId", detail["documents"][0]["id"]},
                                                           {"insuredNumber", ""},
                                                           {"primaryDiagnosis", ""},
                                                           {"icp", "21345009"},
                                                           {"specialtyCode", "001"}}}});
    // A price worked out again from 0 points would be 0.00, so the stored 277.05 must survive
    // while the icp changes.
    EXPECT_THAT(edited, Has({{"batch", {{"totalAmountKc", "277.05"}}},
                             {"documents", {{{"icp", "21345009"}, {"totalPriceKc", "277.05"}, {"totalPoints", 0}}}}}));
    // Three rows include the unpriced one of insurer 201, which must not be lost in the edit.
    EXPECT_EQ(edited["documents"][0]["transportRows"].size(), 3u);
}

// Without a code, with a code that the codebook lacks, or without a rate, no transport batch is formed.
TEST_F(TransportBatchTest, ABatchThatCannotBeFormedIsNeverStored) {
    db.execute("UPDATE pojistovny SET kod_dopravy = NULL WHERE kod = '201'");
    // The rate of 15 does not help this insurer: a code outside the codebook is refused even when
    // it has a price.
    db.execute("UPDATE pojistovny SET kod_dopravy = '77', kc_dopravy = 15 WHERE kod = '205'");
    // Code 06 is known but needs a rate of its own; without one nothing is derived from points.
    db.execute("UPDATE pojistovny SET kod_dopravy = '06', kc_dopravy = NULL WHERE kod = '207'");
    const auto patient = add_patient();
    for (const char* insurer : {"111", "201", "205", "207"})
        add_trip(patient, "2026-03-02", "", 10, {{"pojistovna_kod", insurer}});
    // Settles the upkeep and the data interface version, which the refusals below leave as they are.
    EXPECT_EQ(error_of("create_billing_batch", request({{"month", 2}, {"skipIfEmpty", true}})), "EMPTY_BATCH_SKIPPED");

    const auto before = checksums();
    for (const char* insurer : {"201", "205", "207"}) {
        EXPECT_EQ(error_of("create_billing_batch", request({{"insuranceCode", insurer}})),
                  fmt::format("Chyba při zakládání dávky: Pojišťovna {} nemá nastaven kód dopravy nebo jeho sazbu.",
                              insurer));
        // With skipIfEmpty the same insurer is reported as an empty batch and not as an error.
        EXPECT_EQ(error_of("create_billing_batch", request({{"insuranceCode", insurer}, {"skipIfEmpty", true}})),
                  "EMPTY_BATCH_SKIPPED");
        // Compared after both calls, so neither the refusal nor the skip may leave a trace in the
        // tables.
        EXPECT_EQ(checksums(), before) << insurer;
    }
    // Collecting nothing, there is nothing to price.
    EXPECT_THAT(call("create_billing_batch", request({{"insuranceCode", "201"}, {"collectUnbilledProcedures", false}})),
                Has({{"documentCount", 0}, {"totalAmountKc", "0.00"}}));

    // Two insurers with one type and one kind make two combinations, and 201 is skipped for want
    // of a code. The batch for 111 gets number 2 because the empty one for 201 just above was
    // stored and took number 1.
    const json bulk = {{"insurerCodes", {"111", "201"}},
                       {"batchTypes", {"36"}},
                       {"insuranceKinds", {"1"}},
                       {"workplaceIds", {1}},
                       {"year", 2026},
                       {"month", 3},
                       {"batchCharacter", ""}};
    EXPECT_THAT(call("generate_bulk_billing_batches", {{"input", bulk}}),
                Has({{"checkedCombinations", 2},
                     {"skippedEmptyCombinations", 1},
                     {"summaryMessage", "Vytvořené dávky: #2 (ZP 111, typ P36, DDPP 1, 1 dokl.)."}}));
    EXPECT_THAT(rows("SELECT pojistovna_kod, stav_vyuctovani FROM cesty ORDER BY id"),
                ElementsAre("111|U", "201|NULL", "205|NULL", "207|NULL"));
}

// The monthly flat rate: one line for all the month's trips, and once a month.
TEST_F(TransportBatchTest, TheMonthlyFlatRateIsBilledOnce) {
    db.execute("UPDATE pojistovny SET kod_dopravy = '08', kc_dopravy = 450 WHERE kod = '111'");
    const auto patient = add_patient();
    const auto first = add_trip(patient, "2026-03-02", "", 10);
    const auto second = add_trip(patient, "2026-03-20", "", 30);

    // Trips of 10 and 30 km cost 450.00 together, since under code 08 neither the distance nor the
    // number of trips matters.
    const json batch = call("create_billing_batch", request());
    EXPECT_THAT(batch, Has({{"documentCount", 1}, {"totalAmountKc", "450.00"}}));
    EXPECT_THAT(rows("SELECT kod_druhu_dopravy, pausal_doprava_kc, celkem_cena_kc FROM davka_doklady"),
                ElementsAre("08|450.00|450.00"));
    // The single row stands for the month and not for a ride, so it has no date, 0 km and
    // 9999999999 in place of an insured number.
    EXPECT_THAT(rows("SELECT datum, km, cislo_pojistence, cena_kc FROM davka_doprava"),
                ElementsAre("NULL|0|9999999999|450.00"));
    // Both trips point to document 1001 although neither has a row of its own; the link is what
    // marks them as billed.
    EXPECT_EQ(link_of(first), "U|2026|1|1001");
    EXPECT_EQ(link_of(second), "U|2026|1|1001");
    const std::string text = call("get_billing_batch_detail", {{"batchId", batch["id"]}})["kdavkaExportText"];
    // Order 1 and code 08 run together as 108. Nine blanks and a price right-aligned in nine
    // columns follow, which makes twelve blanks before 450.00. The V record then has eight blanks
    // for the date and four for the kilometres.
    EXPECT_THAT(text, HasSubstr("  108            450.00\r\nV        9999999999    "));

    // The rate for March has been billed already, so a trip entered later finds nothing to charge.
    // It stays free and is not attached to the earlier batch.
    const auto late = add_trip(patient, "2026-03-25", "", 5);
    EXPECT_EQ(error_of("create_billing_batch", request({{"skipIfEmpty", true}})), "EMPTY_BATCH_SKIPPED");
    EXPECT_EQ(link_of(late), "NULL|NULL|NULL|NULL");
    // A trip given back for correction is billed again all the same.
    call("release_patient_item_for_correction", {{"input", {{"itemType", "TRIP"}, {"itemId", first}}}});
    EXPECT_THAT(call("create_billing_batch", request({{"onlyCorrectionItems", true}})),
                Has({{"batchNumber", 2}, {"totalAmountKc", "450.00"}}));
    // Document 2001 is the first of batch 2, as 1001 was the first of batch 1. The late trip stays
    // free even now, because onlyCorrectionItems admits just the trip that was given back.
    EXPECT_EQ(link_of(first), "U|2026|2|2001");
    EXPECT_EQ(link_of(late), "NULL|NULL|NULL|NULL");
}

// Whichever write fails, the trips stay free and no batch is left behind.
TEST_F(TransportBatchTest, AFailedWriteLeavesEverythingAsItWas) {
    const auto patient = add_patient();
    add_trip(patient, "2026-03-02", "", 10);
    // Another insurer's trip on the same day adds an unpriced row, so the final count of 2 is the
    // billed trip and this one.
    add_trip(patient, "2026-03-02", "", 4, {{"pojistovna_kod", "201"}});
    // An attempt with nothing to bill, made before the checksums are taken, so that what a first
    // call changes is not mistaken for the remains of a failed one.
    EXPECT_EQ(error_of("create_billing_batch", request({{"month", 2}, {"skipIfEmpty", true}})), "EMPTY_BATCH_SKIPPED");
    const auto before = checksums();
    // Each entry makes one write of the batch fail. The expected error also shows that the command
    // does perform that write, and the equal checksums show that the writes done before it are
    // undone.
    for (const char* write : {"INSERT ON davky", "INSERT ON davka_doklady", "INSERT ON davka_doprava",
                              "UPDATE ON cesty", "UPDATE ON davka_doklady", "UPDATE ON davky"}) {
        fail_on(write);
        EXPECT_THAT(error_of("create_billing_batch", request()), StartsWith("Chyba při zakládání dávky: ")) << write;
        // Switched off before the next round, so that each round fails at its own write only.
        stop_failing();
        EXPECT_EQ(checksums(), before) << write;
    }
    // The failures must not block the trip: a normal call bills it at 10 * 18.47 = 184.70.
    EXPECT_THAT(call("create_billing_batch", request()), Has({{"documentCount", 1}, {"totalAmountKc", "184.70"}}));
    EXPECT_EQ(count("davka_doprava"), 2);
}

// Four workstations compete for the same twenty trips. One of them has to bill them all, and the
// others must find nothing due; skipIfEmpty makes those stop there, so a second batch would mean
// that trips were taken twice or divided up.
TEST_F(TransportBatchTest, WorkstationsCreatingAtOnceBillEachTripOnce) {
    // Trip i is 1 + i km long, so the twenty lengths differ and add up to 210 km. A trip left out
    // or billed twice would change the total.
    for (int i = 0; i < 20; ++i) {
        add_trip(add_patient(fmt::format("Pacient{}", i), fmt::format("80010{:04}", i)), "2026-03-02",
                 fmt::format("08:{:02}:00", i), 1 + i);
    }
    std::vector<std::unique_ptr<Workstation>> stations;
    for (int i = 0; i < 4; ++i) stations.push_back(another_workstation());
    std::vector<std::thread> threads;
    // station refers to the element inside stations, so the reference held by the thread stays
    // valid as long as that vector is not changed before the joins.
    for (auto& station : stations) {
        threads.emplace_back([&station] { station->run("create_billing_batch", request({{"skipIfEmpty", true}})); });
    }
    // Counting has to wait for all threads. A std::thread destroyed while still joinable would
    // also end the whole program.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(count("davky"), 1);
    EXPECT_EQ(count("davka_doprava"), 20);
    EXPECT_EQ(count("cesty WHERE stav_vyuctovani = 'U' AND davka_rok = 2026 AND davka_cislo = 1"), 20);
    // 210 km at 18.47
    EXPECT_THAT(rows("SELECT celkem_fin_kc FROM davky"), ElementsAre("3878.70"));
}

}  // namespace
}  // namespace talvoran::test
