#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/db.h"
#include "features/medical_reports/npez_content.h"
#include "records/record.h"

namespace talvoran::medical_reports {

/// One medical report, assessment or request of a patient.
struct NpezDocument : NpezContent {
    std::int64_t id = 0;
    std::int64_t patient_id = 0;
    std::int64_t workplace_id = 1;
    std::string status_npez;
    bool sent_to_npez = false;
    std::string npez_sent_at;
    std::string npez_invalidated_at;
    std::string invalidation_reason;
    std::int64_t replaces_id = 0;
    std::string metadata_json;
    std::string communication_log;

    void describe(Fields& f);
};

/// "SELECT … FROM npez_posudky_zadanky" of a document as the card reads it, dates as "%d.%m.%Y".
std::string npez_card_select();
/// Newest issue date first, dates as "%d.%m.%Y".
std::vector<NpezDocument> load_npez_documents(const Db& db, std::int64_t patient_id);
/// One document, its dates as "%Y-%m-%d" or as "%d.%m.%Y".
std::optional<NpezDocument> find_npez_document(const Db& db, std::int64_t id, bool iso_dates);

}  // namespace talvoran::medical_reports
