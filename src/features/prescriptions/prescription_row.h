#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "features/prescriptions/epoukaz_metadata.h"
#include "features/prescriptions/prescription_fields.h"
#include "records/record.h"

namespace talvoran::prescriptions {

/// One line of a prescription.
struct PrescriptionItemRow : PrescriptionItemFields {
    std::int64_t id = 0;
    std::int64_t recept_id = 0;

    void describe(Fields& f);
};

/// One prescription or voucher with its lines.
struct PrescriptionRow : PrescriptionFields {
    std::int64_t id = 0;
    std::string status_sukl;
    std::string sukl_sent_at;
    std::string sukl_last_check;
    std::string dispensed_at;
    std::string dispensed_pharmacy;
    std::string cancel_reason;
    std::string sukl_cancelled_at;
    std::string sukl_communication_log;
    std::optional<EpoukazMetadata> epoukaz;
    std::vector<PrescriptionItemRow> items;
    std::string epoukaz_json;

    void describe(Fields& f);
};

/// The validity as a number of days: "365" for anything with "rok", else its first digits, else the default of the
/// document's kind.
std::string normalize_validity_days(std::string_view stored, std::string_view doc_type);
/// Gives each prescription its items, its validity in days and its voucher data.
void normalize_period_days(std::vector<PrescriptionRow>& prescriptions, const std::vector<PrescriptionItemRow>& items);

/// The select lists that `PrescriptionRow` and `PrescriptionItemRow` read by alias.
extern const std::string_view prescription_columns;
extern const std::string_view prescription_item_columns;

/// Newest first, each with its items.
std::vector<PrescriptionRow> load_patient_prescriptions(const Db& db, std::int64_t patient_id);

}  // namespace talvoran::prescriptions
