#pragma once

#include <cstdint>
#include <string>

#include "db/db.h"

namespace talvoran::cash {

/// The form of a receipt number: "2026-1-0001", the counter of at least four digits.
std::string format_cash_receipt_number(int year, std::int64_t workplace_id, std::int64_t counter);

/// The next number of a workplace in a year, from the largest one stored. It reserves nothing: take it under
/// `receipt_numbering_lock` when it is to be stored. Fails with the query's error.
std::string next_cash_receipt_number(const Db& db, std::int64_t workplace_id, int year);

/// The name of the lock under which a number is chosen and stored.
inline constexpr const char* receipt_numbering_lock = "cash_receipt_numbering";

/// The name of the lock that one receipt's sending to the tax office holds until its code is stored.
inline std::string receipt_sending_lock(std::int64_t receipt_id) {
    return "cash_receipt_sending_" + std::to_string(receipt_id);
}

}  // namespace talvoran::cash
