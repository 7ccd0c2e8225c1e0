/*
 * Lends out database connections up to a limit and takes them back for reuse. A place is first
 * counted in `in_use_` under `mutex_`; only then, outside the mutex, is an idle connection tested
 * or a new one opened. The `Db` handed out holds a shared pointer whose deleter gives the place
 * back, so a lent connection also keeps the pool alive. `read_beside` uses a spare place to read
 * on a second thread.
 */
#include "db/pool.h"

#include <algorithm>
#include <system_error>

#include "db/connection.h"

namespace talvoran {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::minutes max_lifetime{30};

bool is_fit(Connection& connection) {
    // Age is tested first, so a connection past its lifetime is replaced without being asked.
    return std::chrono::steady_clock::now() - connection.opened_at() < max_lifetime && connection.answers();
}

}  // namespace

Pool::Pool(ServerLogin login, PoolLimits limits) : login_(std::move(login)), limits_(limits) {}

Pool::~Pool() = default;

std::shared_ptr<Pool> Pool::open(ServerLogin login, PoolLimits limits) {
    std::shared_ptr<Pool> pool(new Pool(std::move(login), limits));
    // The `Db` is let go at once: a connection that cannot be made throws here, not in the first
    // command.
    pool->acquire();
    return pool;
}

Db Pool::acquire() {
    return hand_out(take_place(true));
}

Db Pool::acquire_new() {
    return hand_out(take_place(false));
}

// The caller must have counted the place already.
Db Pool::hand_out(std::unique_ptr<Connection> connection) {
    try {
        if (!connection || !is_fit(*connection))
            connection = std::make_unique<Connection>(login_, limits_.wait, limits_.several_a_query);
    } catch (...) {
        // Without this the count would stay one too high, and after enough failed logins nobody
        // would get a place.
        give_place_back(nullptr);
        throw;
    }
    const auto pool = shared_from_this();
    const auto give_back = [pool](Connection* used) { pool->give_place_back(std::unique_ptr<Connection>(used)); };
    return {pool, std::shared_ptr<Connection>(connection.release(), give_back)};
}

std::unique_ptr<Connection> Pool::take_place(bool reuse) {
    std::unique_lock lock(mutex_);
    if (!place_freed_.wait_for(lock, limits_.wait, [&] { return in_use_ < limits_.connections; })) {
        throw DbError("vypršel čas čekání na volné spojení s databází");
    }
    ++in_use_;
    close_stale_idle();
    return reuse ? idle_connection() : nullptr;
}

std::unique_ptr<Connection> Pool::idle_connection() {
    if (idle_.empty()) return nullptr;
    auto connection = std::move(idle_.back().connection);
    idle_.pop_back();
    return connection;
}

std::optional<Db> Pool::acquire_if_free() {
    std::unique_ptr<Connection> connection;
    if (!take_place_if_free(connection)) return std::nullopt;
    return hand_out(std::move(connection));
}

bool Pool::take_place_if_free(std::unique_ptr<Connection>& idle) {
    const std::lock_guard lock(mutex_);
    if (in_use_ >= limits_.connections) return false;
    ++in_use_;
    close_stale_idle();
    idle = idle_connection();
    return true;
}

void Pool::observe_transaction_begins(std::function<void()> observer) {
    const std::lock_guard lock(mutex_);
    begin_observer_ = observer ? std::make_shared<const std::function<void()>>(std::move(observer)) : nullptr;
    observed_ = begin_observer_ != nullptr;
}

void Pool::transaction_begins() {
    if (!observed_) return;
    std::shared_ptr<const std::function<void()>> observer;
    {
        const std::lock_guard lock(mutex_);
        observer = begin_observer_;
    }
    // Called on a copy and without the mutex, so the observer may use the pool or be replaced
    // while it runs.
    if (observer) (*observer)();
}

void Pool::give_place_back(std::unique_ptr<Connection> connection) {
    const std::lock_guard lock(mutex_);
    close_stale_idle();
    // A null connection frees only its place.
    if (connection && connection->is_reusable()) idle_.push_back({std::move(connection), Clock::now()});
    --in_use_;
    place_freed_.notify_one();
}

void Pool::close_stale_idle() {
    // The most recently used are at the back.
    const auto stale_before = Clock::now() - limits_.idle;
    // Connections join at the back as they are returned, so all before the first fresh one are
    // stale: with a limit of 5 minutes, idle times of 9, 6 and 1 close the first two.
    const auto fresh = std::ranges::find_if(idle_, [&](const Idle& idle) { return idle.since >= stale_before; });
    idle_.erase(idle_.begin(), fresh);
}

std::future<void> read_beside(const Db& db, std::function<void(const Db&)> work) {
    const std::shared_ptr<Pool> pool = db.pool().shared_from_this();
    std::unique_ptr<Connection> idle;
    if (pool->take_place_if_free(idle)) {
        // The thread opens the connection where none waits idle, so that a login goes beside the command's own
        // reads, not before them. One that cannot be opened leaves the reads to `db`, when the caller waits for them.
        try {
            std::future<bool> beside =
                std::async(std::launch::async, [pool, connection = std::move(idle), work]() mutable {
                    std::optional<Db> on;
                    try {
                        on = pool->hand_out(std::move(connection));
                    } catch (const DbError&) {
                        // Only a failed connection falls back to `db`; a failure of `work` itself
                        // reaches the caller through the future.
                        return false;
                    }
                    work(*on);
                    return true;
                });
            // Deferred, so the fallback runs on the caller's thread when it waits for the future;
            // if it never does, those reads are never made.
            return std::async(std::launch::deferred, [beside = std::move(beside), work, db]() mutable {
                if (!beside.get()) work(db);
            });
        } catch (const std::system_error&) {
            // No thread: the place goes back, and the reads run on `db`.
            pool->give_place_back(nullptr);
        }
    }
    std::promise<void> done;
    try {
        work(db);
        done.set_value();
    } catch (...) {
        // Kept for `get()`, so that the caller meets a failure in the same place as with a thread.
        done.set_exception(std::current_exception());
    }
    return done.get_future();
}

}  // namespace talvoran
