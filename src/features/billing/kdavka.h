#pragma once

#include <string>
#include <vector>

#include "features/billing/batch_documents.h"
#include "features/billing/batch_rows.h"

namespace talvoran::billing {

/// The insurers' batch file as text: a header line, then each document with its lines, each line ended by CR LF.
/// Every record is a table of fixed-width fields; see kdavka.cpp.
std::string build_kdavka_text(const BillingBatch& batch, const std::vector<BillingBatchDocument>& documents);

}  // namespace talvoran::billing
