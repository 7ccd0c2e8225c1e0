#pragma once

#include <chrono>
#include <string>

#include "db/db.h"

namespace talvoran {

/// How long a command waits for a lock that another holds, unless it says otherwise.
inline constexpr std::chrono::seconds named_lock_wait{60};

/// A lock on the server, so it holds across all workstations of one database. A connection may take it again.
/// Declare it before the `Transaction` that it guards, so that it is released after the commit.
class NamedLock {
public:
    NamedLock(Db db, std::string name, std::chrono::seconds wait = named_lock_wait);
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;
    ~NamedLock();

private:
    Db db_;
    std::string name_;
    /// Where the connection keeps the lock's name, hashed.
    int slot_;
};

}  // namespace talvoran
