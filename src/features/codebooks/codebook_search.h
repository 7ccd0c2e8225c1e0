#pragma once

#include <cstdint>
#include <string>

#include "db/db.h"
#include "features/codebooks/records.h"

namespace talvoran::codebooks {

/// Any external codebook, or one of the practice's own lists, as seven captioned columns and a badge. The count is
/// the size of the list, whatever the query.
CodebookSearchResult search_external_codebook(const Db& db, const std::string& codebook_key, const std::string& query,
                                              std::int64_t limit);

}  // namespace talvoran::codebooks
