#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "features/billing/batch_forming.h"
#include "records/record.h"

// Due trips in, transport documents out: the part of a transport batch that needs no database.
namespace talvoran::billing {

/// A trip of the home-visit service, with what its document and line need of its patient and workplace.
struct DueTrip {
    std::int64_t id = 0;
    std::optional<std::int64_t> workplace_id;
    std::string insurer;
    std::string date;  // ISO
    std::string time;
    std::int32_t km = 0;
    bool has_patient = false;
    std::string insurance_type;
    std::string birth_number;
    std::string from_city;
    std::string from_street;
    std::string from_zip;
    std::string to_city;
    std::string to_street;
    std::string to_zip;
    bool workplace_found = false;
    std::string workplace_icp;
    std::string workplace_specialty;
    std::string workplace_vs;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("workplaceId", workplace_id);
        f.field("insurer", insurer);
        f.field("date", date);
        f.field("time", time);
        f.field("km", km);
        f.field("hasPatient", has_patient);
        f.field("insuranceType", insurance_type);
        f.field("birthNumber", birth_number);
        f.field("fromCity", from_city);
        f.field("fromStreet", from_street);
        f.field("fromZip", from_zip);
        f.field("toCity", to_city);
        f.field("toStreet", to_street);
        f.field("toZip", to_zip);
        f.field("workplaceFound", workplace_found);
        f.field("workplaceIcp", workplace_icp);
        f.field("workplaceSpecialty", workplace_specialty);
        f.field("workplaceVs", workplace_vs);
    }
};

/// The kind of insurance a trip is billed under; one without a patient counts as public insurance.
std::string trip_insurance_kind(const DueTrip& trip);

/// An insurer's transport settings and its code's codebook row, each number as the database writes it.
struct InsurerTransport {
    std::string code;
    std::optional<std::string> rate_kc;
    std::optional<std::string> points;
    std::optional<std::string> home_visit_point_value;
    std::string point_value;
    bool other_insurers_trips = false;
    bool in_codebook = false;
    std::optional<std::string> codebook_points;
    std::string codebook_point_rate;

    void describe(Fields& f) {
        f.field("code", code);
        f.field("rateKc", rate_kc);
        f.field("points", points);
        f.field("homeVisitPointValue", home_visit_point_value);
        f.field("pointValue", point_value);
        f.field("otherInsurersTrips", other_insurers_trips);
        f.field("inCodebook", in_codebook);
        f.field("codebookPoints", codebook_points);
        f.field("codebookPointRate", codebook_point_rate);
    }
};

struct TransportTariff {
    std::string code;
    /// Per visit for code 06, per month for 08, per kilometre for the others.
    Decimal rate;
    /// Beside a tariff by distance, other insurers' trips of the same days show the route, unpriced.
    bool lists_other_insurers = false;
};

/// Nothing when no batch can be formed: no code, a code missing from the codebook, or no rate above 0.
std::optional<TransportTariff> settle_transport_tariff(const InsurerTransport& insurer);

/// One document per workplace in workplace order, one line per trip in date, time and id order; for the monthly
/// flat rate one document with one line that bills all the trips. `other_insurers` may hold trips of any day and
/// workplace: only those of a document's days and workplace are listed.
std::vector<FormedDocument> form_transport_documents(const std::vector<DueTrip>& due,
                                                     const std::vector<DueTrip>& other_insurers,
                                                     const TransportTariff& tariff,
                                                     const BatchWorkplace& batch_workplace);

}  // namespace talvoran::billing
