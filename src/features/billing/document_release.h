/*
 * Declares the commands that take billed care back from a document or from a single item, with
 * their inputs. The two document commands answer the batch's refreshed detail, while the one for a
 * single item answers nothing, so its caller has to reload what it shows.
 */
#pragma once

#include <cstdint>
#include <string>

#include "commands/call.h"
#include "features/billing/batch_detail.h"
#include "records/record.h"

// Giving billed care back: for correction ("O", billed again beside new care) or for good (unbilled again).
namespace talvoran::billing {

struct ReleaseBillingDocumentInput {
    std::int64_t document_id = 0;
    bool remove_from_batch = false;

    void describe(Fields& f) {
        f.record("ReleaseBillingDocumentInput");
        f.required("documentId", document_id);
        f.defaulted("removeFromBatch", remove_from_batch);
    }
};

// The type is needed beside the id because procedures, items and trips live in separate tables,
// each with its own ids.
struct ReleasePatientItemForCorrectionInput {
    std::string item_type;
    std::int64_t item_id = 0;

    void describe(Fields& f) {
        f.record("ReleasePatientItemForCorrectionInput");
        f.required("itemType", item_type);
        f.required("itemId", item_id);
    }
};

BillingBatchDetail release_billing_document_for_correction(Call& call, const ReleaseBillingDocumentInput& input);
void release_patient_item_for_correction(Call& call, const ReleasePatientItemForCorrectionInput& input);
BillingBatchDetail delete_billing_document_from_batch(Call& call, std::int64_t document_id);

}  // namespace talvoran::billing
