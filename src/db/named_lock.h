#pragma once

#include <chrono>
#include <string>

#include "db/db.h"

namespace talvoran {

/// How long a command waits for a record's lock that another station holds. A save holds one for milliseconds; one
/// held for longer is held by a station that is stuck or waits for its person, and the person here is told at once.
inline constexpr std::chrono::seconds record_lock_wait{5};
/// How long a backup, a restore or a take-over waits for the whole database, which other long work may hold.
inline constexpr std::chrono::seconds whole_database_lock_wait{60};

/// A lock on the server, so it holds across all workstations of one database. A connection may take it again.
/// Declare it before the `Transaction` that it guards, so that it is released after the commit. Not granted within
/// `wait`, it fails as held by another station.
class NamedLock {
public:
    NamedLock(Db db, std::string name, std::chrono::seconds wait = record_lock_wait);
    /// The same, where the lock's own statement reads `also` beside it ("(SELECT …), …", without values) and hands
    /// `visit` its row, the lock's answer first: a command's first statement takes the lock and reads what the
    /// command checks first, in one round trip.
    NamedLock(Db db, std::string name, std::string_view also, const RowVisitor& visit,
              std::chrono::seconds wait = record_lock_wait);
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;
    ~NamedLock();

private:
    void take(std::string_view also, const RowVisitor& visit, std::chrono::seconds wait);

    Db db_;
    std::string name_;
    /// Where the connection keeps the lock's name, hashed.
    int slot_;
};

}  // namespace talvoran
