#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "features/codebooks/records.h"

namespace talvoran::codebooks {

// Every load of a codebook writes a new stamp for its table in the load's own transaction, so that what the program
// holds of a codebook is the stored codebook exactly while its stamp is the stored one, whichever workstation loaded.

/// The stamps' table. Call it before opening a transaction, as any upkeep.
void ensure_codebook_stamps(const Db& db);
/// Within the transaction that changed `table`.
void stamp_codebook(const Db& db, std::string_view table);

/// Reads the agency's list into the program ahead of the first search, when it is not held as stored.
void hold_agency_drugs(const Db& db);

/// The two searches of the prescription form over the agency's drug list (`recept_leky`, and `recept_modry_pruh` when
/// `blue_stripe`), answered from the list held by the program: loaded again whenever its stamps changed, in the
/// search's order as the server sorts it, and matched as the server's LIKE matches in the list's collation, character
/// by character by their weights. `display` is the select of a row's eight values up to "WHERE"; the rows found are
/// read with it by their codes. Nothing when the list is empty, so that the insurer's list stands in, or when the
/// query holds what only the server can match (a wildcard, an escape).
struct HeldDrugSearch {
    bool agency_list_empty = false;
    std::int64_t total_count = 0;
    std::vector<CodebookSearchRow> rows;
};
std::optional<HeldDrugSearch> search_held_drugs(const Db& db, bool blue_stripe, const std::string& query,
                                                std::int64_t limit, std::string_view display);

}  // namespace talvoran::codebooks
