#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "records/record.h"

namespace talvoran::vaccinations {

struct VaccineCodebookSyncResult {
    std::string codebook_key;
    std::string endpoint_url;
    std::string erp_mode;
    std::uint64_t fetched_count = 0;
    std::int64_t total_in_db = 0;
    std::string message;

    void describe(Fields& f);
};

/// The drug agency's codes to fetch for the given codes, which may be the register's: without repeats, valid
/// ones first, and a code of digits that the codebook lacks as it is.
std::vector<std::string> batch_codes(const Db& db, std::string_view code_text);

VaccineCodebookSyncResult sync_sukl_vaccine_batches(Call& call, std::optional<std::string> sukl_code,
                                                    std::optional<std::string> mode_override,
                                                    std::optional<std::string> actor_username);

}  // namespace talvoran::vaccinations
