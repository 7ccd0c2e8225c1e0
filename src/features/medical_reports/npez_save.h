#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "features/medical_reports/npez_document.h"
#include "records/record.h"

namespace talvoran::medical_reports {

struct SavePatientNpezDocumentInput {
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    std::optional<std::int64_t> workplace_id;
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
    std::optional<std::int64_t> replaces_id;
    std::string metadata_json;
    bool send_to_npez_now = false;
    std::optional<std::string> actor_username;

    void describe(Fields& f);
};

/// Stores the document and, when asked, sends it at once; answers it as read afterwards. A document sent and valid
/// takes only its internal note, and is verified instead.
NpezDocument save_patient_npez_document(Call& call, const SavePatientNpezDocumentInput& input);

}  // namespace talvoran::medical_reports
