#pragma once

#include <string_view>
#include <vector>

#include "db/db.h"
#include "features/codebooks/records.h"

namespace talvoran::codebooks {

/// Every codebook of the register, the most rows first, with the insurer's checker counted in files.
std::vector<CodebookVersion> list_external_codebook_versions(const Db& db);

/// The version row that an import leaves: an existing row keeps its first validity date.
void record_codebook_version(const Db& db, std::string_view code, std::string_view version,
                             std::string_view source_url);

void update_external_codebook_version(const Db& db, const UpdateCodebookVersionInput& input);

}  // namespace talvoran::codebooks
