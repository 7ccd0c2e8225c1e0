#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/db.h"

// The drug agency's released batches of each vaccine.
namespace talvoran::codebooks {

struct SuklVaccineBatch {
    std::string kod_sukl;
    std::string sarze;
    std::string nazev;
    std::optional<std::string> propusteno_dne;
    std::optional<std::string> expirace;
};

/// A reply that is JSON but holds no list of batches.
struct NoBatchList {};
/// A reply that is no JSON, with the fault.
struct BatchReplyFault {
    std::string text;
};
using BatchReplyOutcome = std::variant<std::vector<SuklVaccineBatch>, NoBatchList, BatchReplyFault>;

/// `queried_code` stands in for a batch without a product code; empty when all vaccines were asked about.
BatchReplyOutcome parse_sukl_vaccine_batches(std::string_view reply, std::string_view source,
                                             std::string_view queried_code);
/// "31.5.2024", "31/05/2024" or "2024-05-31T00:00:00+02:00" as "2024-05-31".
std::optional<std::string> normalize_sukl_batch_date(std::string_view text);

/// One reply of the service, or the transport failure that came in its place.
struct BatchReply {
    std::string queried_code;
    std::string source;
    std::optional<std::string> transport_error;
    std::string text;
};

/// Writes the batches of every reply that holds a list and records the version. Fails with the last error only
/// when no reply held a list. Gives the number of batches written.
std::uint64_t store_sukl_vaccine_batches(const Db& db, const std::vector<BatchReply>& replies,
                                         std::string_view service_mode, std::string_view base_address,
                                         const std::vector<std::string>& queried_codes);

}  // namespace talvoran::codebooks
