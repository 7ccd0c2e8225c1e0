#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "db/db.h"
#include "db/server_login.h"
#include "db/upkeep_marks.h"

namespace talvoran {

struct PoolLimits {
    /// A year's statistics asks for its twelve months at once.
    std::size_t connections = 12;
    std::chrono::seconds wait{20};
    /// A connection unused for longer is closed, so that a quiet workstation holds none of the server's.
    std::chrono::seconds idle{600};
    /// Whether the program's own statements without values may go several in one packet (connection.h); not for a
    /// connection that sends statements made from outside text.
    bool several_a_query = true;
};

class Pool : public std::enable_shared_from_this<Pool> {
public:
    /// Connects at once, so that a refused login or an absent server shows here.
    static std::shared_ptr<Pool> open(ServerLogin login, PoolLimits limits = {});
    ~Pool();

    /// A connection that has just answered, or a `DbError`.
    Db acquire();
    /// A connection opened now, not one that waited idle: the server hands some settings, such as the packet size,
    /// only to connections that open after they change.
    Db acquire_new();
    /// A connection only where a place is free now, never waiting: a command that reads on a second connection
    /// beside its own must not wait for one, or two such commands could each hold a place and wait for the other's.
    std::optional<Db> acquire_if_free();
    const ServerLogin& login() const { return login_; }
    UpkeepMarks& upkeep() { return upkeep_; }

    /// Runs `observer` wherever a connection of this pool is about to begin a transaction (not a savepoint), so that
    /// a test can write at another station at each point between a command's transactions. Empty, it stops.
    void observe_transaction_begins(std::function<void()> observer);
    void transaction_begins();

private:
    Pool(ServerLogin login, PoolLimits limits);

    friend std::future<void> read_beside(const Db& db, std::function<void(const Db&)> work);

    /// Takes one of the places, with the idle connection that comes with it, if any and if wanted.
    std::unique_ptr<Connection> take_place(bool reuse);
    /// Takes a place only where one is free now, with its idle connection, if any, in `idle`.
    bool take_place_if_free(std::unique_ptr<Connection>& idle);
    /// The idle connection that comes with a place, if any; call with the mutex held and a place taken.
    std::unique_ptr<Connection> idle_connection();
    Db hand_out(std::unique_ptr<Connection> connection);
    void give_place_back(std::unique_ptr<Connection> connection);

    const ServerLogin login_;
    const PoolLimits limits_;
    UpkeepMarks upkeep_;
    std::mutex mutex_;
    std::condition_variable place_freed_;
    struct Idle {
        std::unique_ptr<Connection> connection;
        std::chrono::steady_clock::time_point since;
    };
    /// Closes the connections that have been idle too long. Call with the mutex held.
    void close_stale_idle();

    std::vector<Idle> idle_;
    std::shared_ptr<const std::function<void()>> begin_observer_;
    std::atomic<bool> observed_ = false;
    std::size_t in_use_ = 0;
};

/// Runs `work` on a second connection of `db`'s pool, on a thread of its own, where the pool has one free at once, and
/// otherwise on `db` before it returns; the future gives its end or its failure. For reads that need no snapshot
/// shared with those on `db`, so that a screen's long reads run together rather than one after another.
std::future<void> read_beside(const Db& db, std::function<void(const Db&)> work);

}  // namespace talvoran
