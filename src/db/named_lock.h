#pragma once

#include <chrono>
#include <string>

#include "db/db.h"

namespace talvoran {

/// A lock on the server, so it holds across all workstations of one database. A connection may take it again.
/// Declare it before the `Transaction` that it guards, so that it is released after the commit.
class NamedLock {
public:
    NamedLock(Db db, std::string name, std::chrono::seconds wait = std::chrono::seconds(60));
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
