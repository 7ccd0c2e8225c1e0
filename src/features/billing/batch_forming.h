#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "records/record.h"

// Due care in, documents and lines out: the part of building a batch that needs no database.
namespace talvoran::billing {

/// A procedure or an item that is due, with what its documents need of its visit, patient and workplace.
struct DueCare {
    std::int64_t id = 0;
    bool is_item = false;
    std::int64_t patient_id = 0;
    std::int64_t visit_id = 0;
    std::optional<std::int64_t> workplace_id;
    std::string date;  // ISO
    std::string insurance_type;
    std::string birth_number;
    bool irregular_care = false;
    bool workplace_found = false;
    std::string workplace_type;
    std::string workplace_specialty;
    std::string workplace_icp;
    std::string workplace_vs;
    std::string requester_icz;
    std::string requester_specialty;
    std::string request_date;  // ISO or empty
    std::string visit_diagnosis;
    std::string visit_secondary_diagnoses;
    std::string patient_main_diagnosis;
    // A procedure's
    std::string code;
    std::int32_t count = 1;
    std::string diagnosis;
    std::string specialty;
    std::string quadrant;
    std::string tooth;
    std::int64_t unit_points = 0;
    std::string day_care_price;  // the unit price at a day-care workplace
    // An item's
    std::string group;
    std::string quantity;
    std::string price_kc;
    std::string increased_reimbursement;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("isItem", is_item);
        f.field("patientId", patient_id);
        f.field("visitId", visit_id);
        f.field("workplaceId", workplace_id);
        f.field("date", date);
        f.field("insuranceType", insurance_type);
        f.field("birthNumber", birth_number);
        f.field("irregularCare", irregular_care);
        f.field("workplaceFound", workplace_found);
        f.field("workplaceType", workplace_type);
        f.field("workplaceSpecialty", workplace_specialty);
        f.field("workplaceIcp", workplace_icp);
        f.field("workplaceVs", workplace_vs);
        f.field("requesterIcz", requester_icz);
        f.field("requesterSpecialty", requester_specialty);
        f.field("requestDate", request_date);
        f.field("visitDiagnosis", visit_diagnosis);
        f.field("visitSecondaryDiagnoses", visit_secondary_diagnoses);
        f.field("patientMainDiagnosis", patient_main_diagnosis);
        f.field("code", code);
        f.field("count", count);
        f.field("diagnosis", diagnosis);
        f.field("specialty", specialty);
        f.field("quadrant", quadrant);
        f.field("tooth", tooth);
        f.field("unitPoints", unit_points);
        f.field("dayCarePrice", day_care_price);
        f.field("group", group);
        f.field("quantity", quantity);
        f.field("priceKc", price_kc);
        f.field("increasedReimbursement", increased_reimbursement);
    }
};

/// Which batch a procedure or item goes to: the first that fits, so no two batch types compete.
enum class CareRow { day_care, dental, irregular, ordinary };
CareRow care_row_of(const DueCare& care, std::optional<std::int64_t> dental_workplace_id);

struct FormedProcedure {
    std::int64_t care_id = 0;
    std::string date;
    std::string code;
    std::int32_t count = 1;
    std::string specialty;
    std::int64_t points = 0;
    std::string diagnosis;
    std::string insured_number;
    std::string quadrant;
    std::string tooth;
};

struct FormedItem {
    std::int64_t care_id = 0;
    std::string date;
    std::string group;
    std::string code;
    std::string quantity;
    Decimal price;
    std::string increased_reimbursement;
    std::string diagnosis;
    std::string quadrant;
    std::string tooth;
};

/// One ride on a transport document; one that bills nothing still shows the route.
struct FormedTrip {
    std::string date;  // ISO, empty for the monthly flat rate
    std::int32_t km = 0;
    std::string insured_number;
    std::string other_insurer;
    std::string from_city;
    std::string from_street;
    std::string from_zip;
    std::string to_city;
    std::string to_street;
    std::string to_zip;
    Decimal price;
};

struct FormedDocument {
    std::string sentence_type;
    /// The index of its parent among the formed documents, for a Z document that has one.
    std::optional<std::size_t> parent;
    std::int64_t workplace = 1;
    std::string insured_number;
    std::string icp;
    std::string specialty;
    std::string variable_symbol;
    std::string primary_diagnosis;
    std::string requester_icp;
    std::string requester_specialty;
    std::string request_date;
    std::string first_date;
    std::int64_t points = 0;
    Decimal price;
    std::vector<FormedProcedure> procedures;
    std::vector<std::string> secondary_diagnoses;
    std::vector<FormedItem> items;
    std::string transport_code;
    std::optional<Decimal> transport_flat_price;
    std::vector<FormedTrip> trips;
    /// The trips that the document bills, which its lines need not name one by one.
    std::vector<std::int64_t> billed_trips;
};

struct BatchWorkplace {
    std::string icp;
    std::string specialty;
    std::string variable_symbol;
};

/// Documents in batch order, each Z right after its parent. `batch_type` decides A, E or P.
std::vector<FormedDocument> form_documents(const std::vector<DueCare>& care, std::string_view batch_type,
                                           const BatchWorkplace& batch_workplace);

/// Splits documents into batches of at most `limit`, keeping a Z with its parent.
std::vector<std::vector<FormedDocument>> split_into_batches(std::vector<FormedDocument> documents,
                                                            std::size_t limit = 999);

}  // namespace talvoran::billing
