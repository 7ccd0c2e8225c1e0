#include <gmock/gmock.h>

#include <optional>

#include "db/named_lock.h"
#include "db/transaction.h"
#include "support/database_server.h"

namespace talvoran::test {
namespace {

class TransactionTest : public testing::Test {
protected:
    TransactionTest() { db.execute("CREATE TABLE zapisy (id INT PRIMARY KEY, text VARCHAR(20) NOT NULL)"); }

    std::int64_t rows() const { return db.one<std::int64_t>("SELECT COUNT(*) FROM zapisy"); }

    DatabaseServer& server = DatabaseServer::shared();
    const std::string database = server.create_empty_database();
    const Db db = server.connect(database);
};

TEST_F(TransactionTest, KeepsNothingUnlessCommitted) {
    const auto failure = failure_of([&] {
        Transaction transaction(db);
        db.execute("INSERT INTO zapisy VALUES (?, ?)", 1, "první");
        db.execute("INSERT INTO zapisy VALUES (?, ?)", 1, "stejné id");
        transaction.commit();
    });
    EXPECT_THAT(failure.value_or(""), testing::HasSubstr("Duplicate entry"));
    EXPECT_EQ(rows(), 0);

    {
        Transaction transaction(db);
        db.execute("INSERT INTO zapisy VALUES (?, ?)", 2, "druhý");
        transaction.commit();
    }
    EXPECT_EQ(db.one<std::string>("SELECT text FROM zapisy WHERE id = ?", 2), "druhý");
}

TEST_F(TransactionTest, BindsValuesThatLookLikeSql) {
    const std::string hostile = "x'); DROP TABLE zapisy; --";
    db.execute("INSERT INTO zapisy VALUES (?, ?)", 3, hostile.substr(0, 20));
    EXPECT_EQ(db.one<std::string>("SELECT text FROM zapisy WHERE id = 3"), hostile.substr(0, 20));
    EXPECT_EQ(rows(), 1);
}

// The program's own statements without values may go in one packet: each answers, and where one fails, those after it
// do not run, its failure is what the caller gets, and the connection answers the next statement.
TEST_F(TransactionTest, StatementsSentTogetherAnswerEachOrStopAtTheFirstFailure) {
    EXPECT_EQ(db.execute("INSERT INTO zapisy VALUES (1, 'a'); INSERT INTO zapisy VALUES (2, 'b')").rows, 2);
    EXPECT_FALSE(db.try_execute("INSERT INTO zapisy VALUES (1, 'znovu'); INSERT INTO zapisy VALUES (3, 'c')"));
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(db.one<std::string>("SELECT text FROM zapisy WHERE id = ?", 1), "a");
    EXPECT_FALSE(db.exists("SELECT 1 FROM zapisy WHERE id = ?", 3));
}

TEST_F(TransactionTest, NamedLockHoldsAcrossConnections) {
    const Db other = server.connect(database);
    {
        const NamedLock lock(db, "zapisy");
        EXPECT_EQ(other.one<std::int64_t>("SELECT IS_FREE_LOCK(MD5(CONCAT(DATABASE(), '/zapisy')))"), 0);
    }
}

// A lock's release goes out without its answer, which the connection reads before its next statement: by then the
// server has let the lock go, whichever of the connection's locks it was.
TEST_F(TransactionTest, NamedLocksGoInAnyOrderAndTheConnectionGoesOn) {
    const Db other = server.connect(database);
    const auto is_free = [&](const char* name) {
        return other.one<std::int64_t>("SELECT IS_FREE_LOCK(MD5(CONCAT(DATABASE(), '/', ?)))", std::string(name)) == 1;
    };
    {
        std::optional<NamedLock> first(std::in_place, db, "zapisy");
        const NamedLock second(db, "jine");
        const NamedLock again(db, "jine");
        first.reset();
        const NamedLock third(db, "treti");
        EXPECT_EQ(rows(), 0);
        EXPECT_TRUE(is_free("zapisy"));
        EXPECT_FALSE(is_free("jine"));
        EXPECT_FALSE(is_free("treti"));
    }
    EXPECT_EQ(rows(), 0);
    for (const char* name : {"zapisy", "jine", "treti"}) EXPECT_TRUE(is_free(name)) << name;
    // Taken and let go again by a connection of its own, the lock holds against this one as before.
    {
        const NamedLock taken(other, "zapisy");
        EXPECT_EQ(db.one<std::int64_t>("SELECT IS_FREE_LOCK(MD5(CONCAT(DATABASE(), '/zapisy')))"), 0);
    }
}

}  // namespace
}  // namespace talvoran::test
