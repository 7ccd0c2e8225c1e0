#pragma once

#include <cstdint>
#include <string>

#include "db/db.h"

namespace talvoran {

/// Sends rows many to a statement. Rows still waiting when it goes out of scope without `flush` are dropped.
///
///     BulkInsert rows(db, "INSERT INTO cis_obce (kod, nazev)", "ON DUPLICATE KEY UPDATE nazev = VALUES(nazev)");
///     for (const auto& town : towns) rows.add({town.code, town.name});
///     rows.flush();
class BulkInsert {
public:
    /// `head` is what comes before "VALUES", `tail` what follows the rows.
    BulkInsert(Db db, std::string head, std::string tail = {});

    void add(Params row);
    /// Gives the rows that the server has counted so far.
    std::int64_t flush();

private:
    Db db_;
    std::string head_;
    std::string tail_;
    Params waiting_;
    std::size_t waiting_rows_ = 0;
    std::size_t waiting_bytes_ = 0;
    std::int64_t written_ = 0;
};

}  // namespace talvoran
