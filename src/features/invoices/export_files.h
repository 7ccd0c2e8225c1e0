#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/call.h"
#include "platform/folders.h"
#include "records/record.h"

namespace talvoran::invoices {

/// A file of a batch or of an invoice names its record, which must still be there when the file is written; a file of
/// neither (a price list) names none.
struct SaveBillingExportInput {
    std::string filename;
    std::string content;
    std::optional<std::string> target_dir;
    bool use_dialog = false;
    std::optional<std::string> encoding;
    std::optional<std::string> dialog_title;
    std::optional<std::string> dialog_filter;
    std::optional<std::int64_t> batch_id;
    std::optional<std::int64_t> invoice_id;

    void describe(Fields& f) {
        f.record("SaveBillingExportInput");
        f.required("filename", filename);
        f.required("content", content);
        f.defaulted("targetDir", target_dir);
        f.defaulted("useDialog", use_dialog);
        f.defaulted("encoding", encoding);
        f.defaulted("dialogTitle", dialog_title);
        f.defaulted("dialogFilter", dialog_filter);
        // Last, so that the array form keeps its order.
        f.defaulted("batchId", batch_id);
        f.defaulted("invoiceId", invoice_id);
    }
};

struct SaveBillingExportResult {
    bool saved = false;
    std::string full_path;
    std::string directory;
    std::string filename;
    std::string encoding;

    void describe(Fields& f) {
        f.field("saved", saved);
        f.field("fullPath", full_path);
        f.field("directory", directory);
        f.field("filename", filename);
        f.field("encoding", encoding);
    }
};

SaveBillingExportResult save_billing_export_file(Call& call, const SaveBillingExportInput& input);
bool reveal_export_file_in_explorer(Call& call, const std::string& file_path);

}  // namespace talvoran::invoices
