#include <gmock/gmock.h>

#include <optional>
#include <thread>

#include "db/pool.h"
#include "support/database_server.h"
#include "support/timing.h"

namespace talvoran::test {
namespace {

using namespace std::chrono_literals;

class PoolTest : public testing::Test {
protected:
    /// The server's connections to the pool's database.
    std::int64_t connections() const {
        return observer.one<std::int64_t>("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = ?", database);
    }

    DatabaseServer& server = DatabaseServer::shared();
    const std::string database = server.create_empty_database();
    const Db observer = server.connect();
};

TEST_F(PoolTest, ReusesAConnectionAndClosesThoseLeftIdle) {
    constexpr auto idle = 1s;
    const auto pool = Pool::open(server.login(database), {.connections = 3, .wait = 5s, .idle = idle});
    {
        const Db first = pool->acquire(), second = pool->acquire(), third = pool->acquire();
        EXPECT_EQ(connections(), 3);
    }
    const auto id = [&] { return pool->acquire().one<std::int64_t>("SELECT CONNECTION_ID()"); };
    EXPECT_EQ(id(), id()) << "an idle connection is handed out again";
    EXPECT_EQ(connections(), 3);

    // Past the idle time, so that the next acquire closes the two connections that it did not need.
    std::this_thread::sleep_for(idle + 500ms);
    EXPECT_EQ(pool->acquire().one<int>("SELECT 1"), 1);
    // The server ends a session a moment after the pool has closed it: the count is read until it has.
    wait_until(
        "the connections left idle too long closed", [&] { return connections() == 1; }, 10s);
}

// The pool asks the server nothing of an idle connection before it hands it out: one that the server ended is known by
// its closed socket.
TEST_F(PoolTest, ReplacesAnIdleConnectionThatTheServerEnded) {
    const auto pool = Pool::open(server.login(database), {.connections = 2, .wait = 5s});
    const auto id = [&] { return pool->acquire().one<std::int64_t>("SELECT CONNECTION_ID()"); };
    const std::int64_t ended = id();
    observer.execute(fmt::format("KILL CONNECTION {}", ended));
    wait_until(
        "the server ended the session",
        [&] { return !observer.exists("SELECT 1 FROM information_schema.PROCESSLIST WHERE ID = ?", ended); }, 10s);
    const std::int64_t next = id();
    EXPECT_NE(next, ended);
    EXPECT_EQ(id(), next) << "the new connection is handed out again";
}

TEST_F(PoolTest, OpensANewConnectionWhenAskedEvenWithOneIdle) {
    const auto pool = Pool::open(server.login(database), {.connections = 3, .wait = 5s});
    const auto idle = pool->acquire().one<std::int64_t>("SELECT CONNECTION_ID()");
    const Db fresh = pool->acquire_new();
    EXPECT_NE(fresh.one<std::int64_t>("SELECT CONNECTION_ID()"), idle);
    EXPECT_EQ(connections(), 2) << "the idle one waits for others";
}

TEST_F(PoolTest, WaitsForAFreePlaceAndThenGivesUp) {
    const auto pool = Pool::open(server.login(database), {.connections = 1, .wait = 1s});
    const Db taken = pool->acquire();
    EXPECT_THAT(failure_of([&] { pool->acquire(); }).value_or(""),
                testing::HasSubstr("vypršel čas čekání na volné spojení s databází"));
}

TEST_F(PoolTest, GivesAConnectionBesideOnlyWhereAPlaceIsFreeNow) {
    constexpr auto wait = 5s;
    const auto pool = Pool::open(server.login(database), {.connections = 2, .wait = wait});
    const Db own = pool->acquire();
    {
        const std::optional<Db> beside = pool->acquire_if_free();
        ASSERT_TRUE(beside.has_value());
        EXPECT_NE(beside->one<std::int64_t>("SELECT CONNECTION_ID()"), own.one<std::int64_t>("SELECT CONNECTION_ID()"));
        const auto began = std::chrono::steady_clock::now();
        EXPECT_FALSE(pool->acquire_if_free().has_value()) << "every place taken";
        // One that waited for a place would have waited the pool's whole wait: none comes back meanwhile.
        EXPECT_LT(std::chrono::steady_clock::now() - began, wait) << "nothing waited for a place";
    }
    EXPECT_TRUE(pool->acquire_if_free().has_value()) << "the place came back";
}

}  // namespace
}  // namespace talvoran::test
