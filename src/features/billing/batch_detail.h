#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/call.h"
#include "features/billing/batch_documents.h"
#include "features/billing/batch_rows.h"

namespace talvoran::billing {

struct BillingBatchDetail {
    BillingBatch batch;
    std::vector<BillingBatchDocument> documents;
    std::string kdavka_export_text;
    // The folder beneath which a batch's file goes, in a folder of its own, until the person chooses another place;
    // the screen names it before the first save.
    std::string export_folder;

    void describe(Fields& f) {
        f.field("batch", batch);
        f.field("documents", documents);
        f.field("kdavkaExportText", kdavka_export_text);
        f.field("exportFolder", export_folder);
    }
};

/// The header, the documents with their lines and the batch file, as read after the upkeep.
BillingBatchDetail load_batch_detail(const Db& db, std::int64_t batch_id);
BillingBatchDetail get_billing_batch_detail(Call& call, std::int64_t batch_id);

}  // namespace talvoran::billing
