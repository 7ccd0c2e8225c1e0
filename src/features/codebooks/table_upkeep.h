#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "db/db.h"

// Codebook tables that other areas read, kept usable on every database. None of these fails: each step that cannot
// run is passed over, and its caller meets its own error if a table is missing. Their DDL runs once per connected
// database; the counts and seeds run on every call.
namespace talvoran::codebooks {

/// The number that the statement counts, or nothing when it fails.
std::optional<std::int64_t> try_count(const Db& db, std::string_view sql);

/// The full transport codebook, its three home-visit codes and the insurers' points for code 10.
void ensure_transport_codebook(const Db& db);
/// The valid workplace identifiers, filled once from the legacy export while empty.
void ensure_valid_icp_codebook(const Db& db);
/// The vaccines, their batches and the register's three small codebooks.
void ensure_vaccination_codebooks(const Db& db);

}  // namespace talvoran::codebooks
