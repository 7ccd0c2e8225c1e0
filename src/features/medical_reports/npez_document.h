#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/db.h"
#include "records/record.h"

namespace talvoran::medical_reports {

/// One medical report, assessment or request of a patient.
struct NpezDocument {
    std::int64_t id = 0;
    std::int64_t patient_id = 0;
    std::int64_t workplace_id = 1;
    std::string category;
    std::string doc_subtype;
    std::string doc_number;
    std::string npez_id;
    std::string issue_date;
    std::string issue_time;
    std::string valid_until;
    std::string exam_type;
    std::string driver_group_mode;
    std::string license_categories;
    std::string identity_doc_type;
    std::string identity_doc_number;
    bool specialist_exam_performed = false;
    std::string specialist_exam_detail;
    bool traffic_psych_exam_performed = false;
    std::string assessment_result;
    std::string harmonized_codes;
    std::string condition_text;
    std::string internal_note;
    std::string issued_by_doctor;
    std::string issued_by_icz;
    std::string issued_by_icp;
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

/// Newest issue date first, dates as "%d.%m.%Y".
std::vector<NpezDocument> load_npez_documents(const Db& db, std::int64_t patient_id);
/// One document, its dates as "%Y-%m-%d" or as "%d.%m.%Y".
std::optional<NpezDocument> find_npez_document(const Db& db, std::int64_t id, bool iso_dates);

}  // namespace talvoran::medical_reports
