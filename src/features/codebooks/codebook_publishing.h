#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/db.h"
#include "records/record.h"

namespace talvoran::codebooks {

struct FtpPublishResult {
    std::vector<std::string> uploaded_files;
    std::uint64_t skipped_count = 0;
    std::string summary_message;

    void describe(Fields& f) {
        f.field("uploadedFiles", uploaded_files);
        f.field("skippedCount", skipped_count);
        f.field("summaryMessage", summary_message);
    }
};

/// Uploads the changed files of the local codebook folder, and then its manifest, to the file server. Without a
/// database the folder is published with the version that it states.
FtpPublishResult publish_codebooks_to_ftp(const std::optional<Db>& db, bool force_all);

}  // namespace talvoran::codebooks
