/*
 * Checks the forming of transport documents in memory: settle_transport_tariff turns an insurer's
 * settings into a rate or into nothing, and form_transport_documents groups the due trips into
 * documents priced at such a rate. The tariff's code decides the shape, which is a row per ride
 * with its kilometres, a row per visit, or one row for the whole month. The fixture supplies trips
 * out of order, and the formed rows are compared as short text lines. trip_insurance_kind is
 * checked separately at the end.
 */
#include "features/billing/transport_forming.h"

#include <gmock/gmock.h>

namespace talvoran::test {
namespace {

using namespace billing;
using testing::ElementsAre;

// A case without a rate expects settling to fail, whatever the other settings offer. Rates are
// compared as text with two decimals, which includes the rounding in the check.
TEST(TransportTariff, RateFromTheInsurersSettingsOrNone) {
    struct Case {
        InsurerTransport insurer;
        std::optional<const char*> rate;  // none: no batch can be formed
        bool lists_other_insurers = false;
    };
    // No rate, no points of the insurer's own and no home-visit value are set, so the codebook's
    // points and the general point value are used: 16.49 * 1.0200 = 16.8198, rounded to 16.82.
    const InsurerTransport by_km{.code = "10",
                                 .point_value = "1.0200",
                                 .other_insurers_trips = true,
                                 .in_codebook = true,
                                 .codebook_points = "16.49",
                                 .codebook_point_rate = "A"};
    // Each case changes a copy, so by_km is the same starting point for all of them.
    const auto with = [&](auto change) {
        InsurerTransport insurer = by_km;
        change(insurer);
        return insurer;
    };
    const Case cases[] = {
        {with([](auto&) {}), "16.82", true},
        {with([](auto& i) { i.rate_kc = "15.00"; }), "15.00", true},
        {with([](auto& i) {
             // A rate of 0.00 counts as not set. The home-visit value goes before the general one,
             // which gives 16.49 * 1.12 = 18.4688, rounded to 18.47.
             i.rate_kc = "0.00";
             i.home_visit_point_value = "1.1200";
         }),
         "18.47", true},
        {with([](auto& i) {
             // The insurer's own points go before the codebook's 16.49: 20.00 * 1.12 = 22.40.
             i.points = "20.00";
             i.home_visit_point_value = "1.1200";
         }),
         "22.40", true},
        {with([](auto& i) {
             // Zero points give no rate, and with the codebook's figure gone there is nothing left
             // to derive one from.
             i.points = "0.00";
             i.codebook_points = std::nullopt;
         }),
         std::nullopt},
        {with([](auto& i) {
             // A code of blanks counts as no code, even with a rate set.
             i.code = " ";
             i.rate_kc = "15.00";
         }),
         std::nullopt},
        {with([](auto& i) {
             i.code = "77";
             i.rate_kc = "15.00";
             i.in_codebook = false;
         }),
         std::nullopt},
        // By the visit or the month, the rate must be set; other insurers' trips are not listed beside them.
        {with([](auto& i) {
             // Codebook points and a point value are still present from by_km, yet no rate is
             // derived from them for this code.
             i.code = "06";
             i.codebook_point_rate = "N";
         }),
         std::nullopt},
        {with([](auto& i) {
             i.code = "06";
             i.rate_kc = "30.00";
         }),
         "30.00", false},
        {with([](auto& i) {
             i.code = "08";
             i.rate_kc = "450.00";
         }),
         "450.00", false},
        // Another code by distance is derived only when its contract counts points.
        {with([](auto& i) {
             // The lower-case a is accepted like A, and the rate is 5.00 * 2.0000 = 10.00.
             i.code = "12";
             i.codebook_point_rate = "a";
             i.codebook_points = "5.00";
             i.point_value = "2.0000";
         }),
         "10.00", true},
        {with([](auto& i) {
             i.code = "12";
             i.codebook_point_rate = "N";
         }),
         std::nullopt},
    };
    for (const Case& c : cases) {
        const auto tariff = settle_transport_tariff(c.insurer);
        // Asserted first because the lines after the check read both optionals. When both are
        // empty, the case is complete and the loop moves on.
        ASSERT_EQ(tariff.has_value(), c.rate.has_value()) << c.insurer.code << " " << c.insurer.rate_kc.value_or("");
        if (!tariff) continue;
        EXPECT_EQ(tariff->rate.to_string(2), *c.rate) << c.insurer.code;
        EXPECT_EQ(tariff->lists_other_insurers, c.lists_other_insurers) << c.insurer.code;
    }
}

// Several values need tidying on the way out: the street has 32 characters, the postcodes contain
// spaces and the variable symbol has seven digits. to_street is left empty.
DueTrip trip(std::int64_t id, std::int64_t workplace, const char* date, const char* time, std::int32_t km) {
    return {.id = id,
            .workplace_id = workplace,
            .insurer = "111",
            .date = date,
            .time = time,
            .km = km,
            .has_patient = true,
            .birth_number = "780121/1234",
            .from_city = "Třebíč",
            .from_street = "Karlovo náměstí 1234/56, vchod B",
            .from_zip = "674 01",
            .to_city = "Okříšky",
            .to_zip = " 675 21 ",
            .workplace_found = true,
            .workplace_icp = "21345002",
            .workplace_specialty = "002",
            .workplace_vs = "7654321"};
}

// A billed trip has no other insurer, which leaves two spaces before its price in the line. Route
// fields are left out and have to be compared separately.
std::vector<std::string> lines_of(const FormedDocument& document) {
    std::vector<std::string> lines;
    for (const FormedTrip& t : document.trips) {
        lines.push_back(t.date + " " + std::to_string(t.km) + " " + t.insured_number + " " + t.other_insurer + " " +
                        t.price.to_string(2));
    }
    return lines;
}

class TransportDocuments : public testing::Test {
protected:
    TransportDocuments() {
        // The ids come in as 5, 3, 4, 6. Sorted by workplace, then date, then time, they must come
        // out as 3 and then 4, 6, 5.
        due = {trip(5, 2, "2026-03-04", "08:00:00", 12), trip(3, 1, "2026-03-02", "", 7),
               trip(4, 2, "2026-03-02", "10:00:00", 5), trip(6, 2, "2026-03-04", "07:00:00", 3)};
        // Trip 3 has no workplace row, so its document has to take its icp, specialty and symbol
        // from batch_workplace.
        due[1].workplace_found = false;
        due[1].birth_number = "600101 1234";
        auto other = [](std::int64_t id, std::int64_t workplace, const char* date, const char* time) {
            DueTrip one = trip(id, workplace, date, time, 4);
            one.insurer = "201";
            return one;
        };
        // Only trip 9 shares both workplace and day with a due trip. Trip 10 falls on a day
        // without one, and trip 11 is on 4 March at workplace 1, where the only due trip is on 2
        // March.
        others = {other(9, 2, "2026-03-04", "07:30:00"), other(10, 2, "2026-03-05", "07:30:00"),
                  other(11, 1, "2026-03-04", "07:30:00")};
    }

    std::vector<DueTrip> due;
    std::vector<DueTrip> others;
    const BatchWorkplace batch_workplace{.icp = "21345001", .specialty = "001", .variable_symbol = "112233"};
};

TEST_F(TransportDocuments, ByDistanceOneDocumentPerWorkplaceWithOtherInsurersRoutesOfItsDays) {
    const TransportTariff tariff{.code = "10", .rate = *Decimal::parse("18.47"), .lists_other_insurers = true};
    const auto documents = form_transport_documents(due, others, tariff, batch_workplace);
    ASSERT_EQ(documents.size(), 2u);

    const FormedDocument& first = documents[0];
    EXPECT_EQ(first.sentence_type, "J");
    EXPECT_EQ(first.workplace, 1);
    EXPECT_EQ(std::tie(first.icp, first.specialty, first.variable_symbol),
              std::tie(batch_workplace.icp, batch_workplace.specialty, batch_workplace.variable_symbol));
    EXPECT_EQ(first.transport_code, "10");
    EXPECT_EQ(first.points, 0);
    EXPECT_FALSE(first.transport_flat_price);
    // 7 km * 18.47 = 129.29. The space in the birth number is dropped just as a slash would be.
    EXPECT_THAT(lines_of(first), ElementsAre("2026-03-02 7 6001011234  129.29"));
    EXPECT_EQ(first.price.to_string(2), "129.29");
    EXPECT_THAT(first.billed_trips, ElementsAre(3));

    const FormedDocument& second = documents[1];
    EXPECT_EQ(std::tie(second.icp, second.specialty, second.variable_symbol), std::tuple("21345002", "002", "765432"));
    // Trip 9 at 07:30 takes its place between the rides of 07:00 and 08:00, with no insured number
    // and at 0.00. The priced rows make 92.35 + 55.41 + 221.64 = 369.40.
    EXPECT_THAT(lines_of(second), ElementsAre("2026-03-02 5 7801211234  92.35", "2026-03-04 3 7801211234  55.41",
                                              "2026-03-04 4  201 0.00", "2026-03-04 12 7801211234  221.64"));
    EXPECT_EQ(second.price.to_string(2), "369.40");
    // Trip 9 is shown in the document but is missing from these ids, so it does not count as
    // billed.
    EXPECT_THAT(second.billed_trips, ElementsAre(4, 6, 5));
    const FormedTrip& line = second.trips[0];
    EXPECT_EQ(line.from_street, "Karlovo náměstí 1234/56, vchod");
    EXPECT_EQ(std::tie(line.from_city, line.from_zip, line.to_city, line.to_street, line.to_zip),
              std::tuple("Třebíč", "67401", "Okříšky", "", "67521"));

    // Without the insurer's flag no route of another insurer is shown.
    const auto alone = form_transport_documents(due, others, {.code = "10", .rate = Decimal(10)}, batch_workplace);
    EXPECT_EQ(alone[1].trips.size(), 3u);
    // Trips of other insurers form no document by themselves; there must be a due trip to list
    // them beside.
    EXPECT_TRUE(form_transport_documents({}, others, tariff, batch_workplace).empty());
}

TEST_F(TransportDocuments, PerVisitAndPerMonth) {
    // Each visit is charged, so the two on 4 March cost 30.00 apiece. Kilometres are given as 0
    // because they play no part in the price.
    const auto per_visit = form_transport_documents(due, others, {.code = "06", .rate = Decimal(30)}, batch_workplace);
    ASSERT_EQ(per_visit.size(), 2u);
    EXPECT_THAT(lines_of(per_visit[1]), ElementsAre("2026-03-02 0 7801211234  30.00", "2026-03-04 0 7801211234  30.00",
                                                    "2026-03-04 0 7801211234  30.00"));
    EXPECT_EQ(per_visit[1].price.to_string(2), "90.00");

    // Both workplaces merge into one document with a single undated row. billed_trips still names
    // all four trips, since the row itself no longer tells which ones it covers.
    const auto per_month = form_transport_documents(due, others, {.code = "08", .rate = Decimal(450)}, batch_workplace);
    ASSERT_EQ(per_month.size(), 1u);
    const FormedDocument& flat = per_month[0];
    EXPECT_THAT(lines_of(flat), ElementsAre(" 0 9999999999  450.00"));
    EXPECT_EQ(flat.price.to_string(2), "450.00");
    EXPECT_EQ(flat.transport_flat_price.value_or(Decimal()).to_string(2), "450.00");
    EXPECT_EQ(flat.icp, batch_workplace.icp);  // the first workplace's, whose row is missing
    EXPECT_THAT(flat.billed_trips, ElementsAre(3, 4, 6, 5));
}

TEST(TransportTrips, KindOfInsurance) {
    // The local variable hides the trip() helper above. Type 2 passes through, the word Samoplátce
    // becomes 9, and a trip without a patient counts as 1 even though its type says 2.
    DueTrip trip{.has_patient = true, .insurance_type = "2"};
    EXPECT_EQ(trip_insurance_kind(trip), "2");
    trip.insurance_type = "Samoplátce";
    EXPECT_EQ(trip_insurance_kind(trip), "9");
    EXPECT_EQ(trip_insurance_kind({.insurance_type = "2"}), "1");
}

}  // namespace
}  // namespace talvoran::test
