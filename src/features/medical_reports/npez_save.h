#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "db/compared_save.h"
#include "features/medical_reports/npez_document.h"
#include "records/record.h"

namespace talvoran::medical_reports {

struct SavePatientNpezDocumentInput : NpezContent {
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    std::optional<std::int64_t> workplace_id;
    std::optional<std::int64_t> replaces_id;
    std::string metadata_json;
    bool send_to_npez_now = false;
    std::optional<std::string> actor_username;

    void describe(Fields& f);
};

/// Stores the document and, when asked, sends it at once; answers it as read afterwards. A document sent and valid
/// takes only its internal note, and is verified instead.
/// `read` is the document as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
NpezDocument save_patient_npez_document(Call& call, const SavePatientNpezDocumentInput& input,
                                        const std::optional<SavePatientNpezDocumentInput>& read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& npez_compared_fields();

}  // namespace talvoran::medical_reports
