#pragma once

#include <chrono>
#include <string>
#include <vector>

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
    /// Where the command took a lock of `name` ahead (`LocksAhead`), the lock takes it over without asking the server,
    /// and gives it back at its end: it is let go with the others taken ahead.
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;
    ~NamedLock();

private:
    void take(std::string_view also, const RowVisitor& visit, std::chrono::seconds wait);

    Db db_;
    std::string name_;
    /// Where the connection keeps the lock's name, hashed.
    int slot_;
    /// Taken over from the locks that the command took ahead.
    bool taken_over_ = false;
};

/// The named locks that a command's first statement takes, in their order, with what it reads beside them ("(SELECT
/// …), …", without values, handed to `visit` with the number of locks taken first): each `NamedLock` of one of their
/// names takes its lock over without a round trip. All of them are let go together, in one statement that nothing
/// waits for, when this ends. They come in the order that every command takes them in, so that two stations never
/// wait for each other. One of the first `own`, which the command needs before anything, not granted within `wait`
/// lets go of those taken before it and fails as held by another station; one after them is refused where the
/// command asks for it, in its words, and those after it are taken then. Take them before any transaction.
class LocksAhead {
public:
    LocksAhead(Db db, const std::vector<std::string>& names, std::size_t own, std::string_view also,
               const RowVisitor& visit, std::chrono::seconds wait = record_lock_wait);
    LocksAhead(const LocksAhead&) = delete;
    LocksAhead& operator=(const LocksAhead&) = delete;
    ~LocksAhead();

private:
    Db db_;
};

}  // namespace talvoran
