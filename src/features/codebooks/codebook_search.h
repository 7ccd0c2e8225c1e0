#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/db.h"
#include "features/codebooks/records.h"

namespace talvoran::codebooks {

/// Any external codebook, or one of the practice's own lists, as seven captioned columns and a badge. The count is
/// the size of the list, whatever the query.
CodebookSearchResult search_external_codebook(const Db& db, const std::string& codebook_key, const std::string& query,
                                              std::int64_t limit);

/// The list's select, with the parameters q, the pattern three times and the limit; for measurements.
std::string codebook_search_statement(std::string_view codebook_key);

}  // namespace talvoran::codebooks
