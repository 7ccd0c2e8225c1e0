/*
 * Settles an insurer's transport tariff and turns due trips into priced documents, all in memory.
 * form_transport_documents works with the code, rate and flag that settle_transport_tariff
 * returns. The monthly code goes to flat_rate_document; for the others, trips are grouped by
 * workplace, document_for fills the head from the first trip and line_of makes the lines. A
 * missing workplace id counts as 1 throughout, so grouping, sorting and the document head agree.
 */
#include "features/billing/transport_forming.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "core/care_codes.h"
#include "core/text.h"
#include "features/billing/transport_rate.h"

namespace talvoran::billing {
namespace {

constexpr std::string_view per_visit = "06";
constexpr std::string_view per_month = "08";
// The insured number that the monthly flat rate is billed under.
constexpr std::string_view flat_rate_insured = "9999999999";

// Codes are not checked against a list here: whatever is neither 06 nor 08 is charged by the
// kilometre.
bool is_paid_by_distance(std::string_view code) {
    return code != per_visit && code != per_month;
}

std::optional<Decimal> number_of(const std::optional<std::string>& text) {
    return text ? Decimal::parse(trim(*text)) : std::nullopt;
}

// Zero and negative numbers count as not set, the same as a missing one.
bool above_zero(const std::optional<Decimal>& number) {
    return number && *number > Decimal();
}

// ISO dates sort correctly as text, and the id settles the order of trips with the same date and
// time.
bool in_order(const DueTrip* a, const DueTrip* b) {
    return std::tie(a->date, a->time, a->id) < std::tie(b->date, b->time, b->id);
}

std::string address(std::string_view text) {
    return truncate_chars(trim_view(text), 30);
}

std::string postcode(std::string_view text) {
    return truncate_chars(remove_whitespace(text), 5);
}

// A line carries either the patient's number or the other insurer's code, never both.
FormedTrip line_of(const DueTrip& trip, std::int32_t km, Decimal price, bool own) {
    return {.date = trip.date,
            .km = km,
            .insured_number = own ? remove_whitespace_and_slashes(trip.birth_number) : std::string(),
            .other_insurer = own ? std::string() : trip.insurer,
            .from_city = address(trip.from_city),
            .from_street = address(trip.from_street),
            .from_zip = postcode(trip.from_zip),
            .to_city = address(trip.to_city),
            .to_street = address(trip.to_street),
            .to_zip = postcode(trip.to_zip),
            .price = price};
}

FormedDocument document_for(const DueTrip& first, const TransportTariff& tariff, const BatchWorkplace& fallback) {
    FormedDocument document;
    document.sentence_type = "J";
    document.workplace = first.workplace_id.value_or(1);
    // The found workplace or the fallback supplies the ICP, specialty and variable symbol as a
    // set; a blank value in a found workplace is not filled from the fallback.
    document.icp = first.workplace_found ? first.workplace_icp : fallback.icp;
    document.specialty = first.workplace_found ? first.workplace_specialty : fallback.specialty;
    document.variable_symbol = truncate_chars(first.workplace_found ? first.workplace_vs : fallback.variable_symbol, 6);
    document.transport_code = tariff.code;
    document.first_date = first.date;
    return document;
}

FormedDocument flat_rate_document(std::vector<const DueTrip*> due, const TransportTariff& tariff,
                                  const BatchWorkplace& fallback) {
    // Workplace comes before date, so the document takes the lowest workplace id and that
    // workplace's earliest trip. With trips on the 3rd at workplace 2 and on the 5th at workplace
    // 1, first_date is the 5th.
    std::ranges::sort(due, [](const DueTrip* a, const DueTrip* b) {
        return std::tuple(a->workplace_id.value_or(1), a->date, a->time, a->id) <
               std::tuple(b->workplace_id.value_or(1), b->date, b->time, b->id);
    });
    FormedDocument document = document_for(*due.front(), tariff, fallback);
    document.price = tariff.rate;
    document.transport_flat_price = tariff.rate;
    document.trips.push_back({.insured_number = std::string(flat_rate_insured), .price = tariff.rate});
    for (const DueTrip* trip : due) document.billed_trips.push_back(trip->id);
    return document;
}

}  // namespace

std::string trip_insurance_kind(const DueTrip& trip) {
    return trip.has_patient ? insurance_kind_code(trip.insurance_type) : "1";
}

std::optional<TransportTariff> settle_transport_tariff(const InsurerTransport& insurer) {
    const std::string code = trim(insurer.code);
    if (code.empty() || !insurer.in_codebook) return std::nullopt;
    TransportTariff tariff{.code = code,
                           .lists_other_insurers = insurer.other_insurers_trips && is_paid_by_distance(code)};
    // A rate_kc above zero wins for every code; 06 and 08 have no other source and get no tariff
    // without it.
    if (const auto rate = number_of(insurer.rate_kc); above_zero(rate)) {
        tariff.rate = *rate;
        return tariff;
    }
    // As the insurer form derives it: a code whose contract counts points per kilometre.
    const bool points_per_km = code == "10" || equals_ignore_case(trim(insurer.codebook_point_rate), "A");
    if (!is_paid_by_distance(code) || !points_per_km) return std::nullopt;
    auto points = number_of(insurer.points);
    if (const auto codebook = number_of(insurer.codebook_points); !above_zero(points) && above_zero(codebook)) {
        points = codebook;
    }
    // Points missing from both the insurer and the codebook arrive empty and become 16.49 in
    // home_visit_km_rate. At a point value of 1.10 that makes 18.139, rounded to 18.14.
    tariff.rate = home_visit_km_rate(points, number_of(insurer.home_visit_point_value),
                                     number_of(insurer.point_value).value_or(Decimal(1)));
    if (tariff.rate <= Decimal()) return std::nullopt;
    return tariff;
}

std::vector<FormedDocument> form_transport_documents(const std::vector<DueTrip>& due,
                                                     const std::vector<DueTrip>& other_insurers,
                                                     const TransportTariff& tariff,
                                                     const BatchWorkplace& batch_workplace) {
    if (due.empty()) return {};
    if (tariff.code == per_month) {
        std::vector<const DueTrip*> all;
        for (const DueTrip& trip : due) all.push_back(&trip);
        return {flat_rate_document(std::move(all), tariff, batch_workplace)};
    }
    std::map<std::int64_t, std::vector<const DueTrip*>> by_workplace;
    for (const DueTrip& trip : due) by_workplace[trip.workplace_id.value_or(1)].push_back(&trip);

    std::vector<FormedDocument> documents;
    for (auto& [workplace, trips] : by_workplace) {
        std::ranges::sort(trips, in_order);
        FormedDocument document = document_for(*trips.front(), tariff, batch_workplace);
        std::vector<std::pair<const DueTrip*, FormedTrip>> lines;
        std::set<std::string> days;
        for (const DueTrip* trip : trips) {
            const std::int32_t km = tariff.code == per_visit ? 0 : trip->km;
            // At 18.14 per kilometre, 12 km cost 217.68; under 06 the distance plays no part and
            // the line shows 0 km.
            const Decimal price = tariff.code == per_visit ? tariff.rate : tariff.rate * Decimal(trip->km);
            lines.emplace_back(trip, line_of(*trip, km, price, true));
            document.billed_trips.push_back(trip->id);
            days.insert(trip->date);
        }
        if (tariff.lists_other_insurers) {
            for (const DueTrip& other : other_insurers) {
                // The set of days holds the dates of this workplace's own trips, so another
                // insurer's trip on a different day is dropped.
                if (other.workplace_id.value_or(1) != workplace || !days.contains(other.date)) continue;
                // Priced at zero and kept out of billed_trips, so the line changes neither the
                // document's price nor the list of trips it bills.
                lines.emplace_back(&other, line_of(other, other.km, Decimal(), false));
            }
        }
        // Sorting goes by the source trips, since line_of passes on neither time nor id.
        std::ranges::stable_sort(lines, [](const auto& a, const auto& b) { return in_order(a.first, b.first); });
        for (auto& [trip, line] : lines) {
            document.price += line.price;
            document.trips.push_back(std::move(line));
        }
        documents.push_back(std::move(document));
    }
    return documents;
}

}  // namespace talvoran::billing
