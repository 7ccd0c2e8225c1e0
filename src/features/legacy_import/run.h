#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "commands/call.h"
#include "features/legacy_import/mapping.h"
#include "records/record.h"

namespace talvoran::legacy_import {

struct FmImportResult {
    std::string folder_path;
    std::int64_t patients_count = 0;
    std::int64_t visits_count = 0;
    std::int64_t procedures_count = 0;
    std::int64_t zulp_count = 0;
    std::int64_t prescriptions_count = 0;
    std::int64_t diagnoses_count = 0;
    std::int64_t documents_count = 0;
    std::int64_t documents_with_binary_count = 0;
    std::int64_t batches_count = 0;
    std::int64_t invoices_count = 0;
    std::string summary_message;
    /// What was not taken, or taken with a field left empty, kind by kind.
    std::vector<Omission> omissions;

    void describe(Fields& f) {
        f.record("FmImportResult");
        f.required("folderPath", folder_path);
        f.required("patientsCount", patients_count);
        f.required("visitsCount", visits_count);
        f.required("proceduresCount", procedures_count);
        f.required("zulpCount", zulp_count);
        f.required("prescriptionsCount", prescriptions_count);
        f.required("diagnosesCount", diagnoses_count);
        f.required("documentsCount", documents_count);
        f.required("documentsWithBinaryCount", documents_with_binary_count);
        f.required("batchesCount", batches_count);
        f.required("invoicesCount", invoices_count);
        f.required("summaryMessage", summary_message);
        f.required("omissions", omissions);
    }
};

/// Replaces the practice's data by the export in the folder: the schema's additions first, then every row change in
/// one transaction, so that a failure leaves the database as it was.
FmImportResult import_fm_export(Call& call, const std::string& folder_path, bool allow_overwrite);

}  // namespace talvoran::legacy_import
