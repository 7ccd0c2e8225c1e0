#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/call.h"
#include "features/billing/batch_rows.h"
#include "records/record.h"

namespace talvoran::billing {

struct CreateCorrectiveBatchFromDocsInput {
    std::int64_t source_batch_id = 0;
    std::vector<std::int64_t> document_ids;
    bool remove_from_source_batch = false;
    std::string notes;
    /// The numbers that the screen showed for the documents, in their order, so that a refusal names one as shown.
    std::vector<std::int64_t> document_numbers;

    void describe(Fields& f) {
        f.record("CreateCorrectiveBatchFromDocsInput");
        f.required("sourceBatchId", source_batch_id);
        f.required("documentIds", document_ids);
        f.defaulted("removeFromSourceBatch", remove_from_source_batch);
        f.defaulted("notes", notes);
        // Last, so that the array form keeps its order.
        f.defaulted("documentNumbers", document_numbers);
    }
};

/// Moves the chosen documents, with their lines and the care they bill, into a new corrective batch.
BillingBatch create_corrective_batch_from_documents(Call& call, const CreateCorrectiveBatchFromDocsInput& input);

}  // namespace talvoran::billing
