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

// Writes held for the commit go with it, or before a statement that comes first, in their order; a rollback drops
// them, and one that fails leaves the transaction undone.
TEST_F(TransactionTest, WritesHeldForTheCommitGoWithItOrBeforeTheNextStatement) {
    {
        Transaction transaction(db);
        db.execute("INSERT INTO zapisy VALUES (?, ?)", 1, "a");
        db.execute_before_commit({"INSERT INTO zapisy VALUES (2, 'b')"});
        EXPECT_EQ(rows(), 2);
        db.execute_before_commit({"UPDATE zapisy SET text = 'c' WHERE id = 2", "INSERT INTO zapisy VALUES (3, 'd')"});
        transaction.commit();
    }
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(db.one<std::string>("SELECT text FROM zapisy WHERE id = 2"), "c");
    {
        Transaction transaction(db);
        db.execute_before_commit({"INSERT INTO zapisy VALUES (4, 'e')"});
    }
    const auto failure = failure_of([&] {
        Transaction transaction(db);
        db.execute("INSERT INTO zapisy VALUES (?, ?)", 5, "f");
        db.execute_before_commit({"INSERT INTO zapisy VALUES (1, 'znovu')"});
        transaction.commit();
    });
    EXPECT_THAT(failure.value_or(""), testing::HasSubstr("Duplicate entry"));
    EXPECT_EQ(rows(), 3);
}

// What a transaction offered to the command reads with a lock stays locked until the first write's transaction, which
// takes the offer, commits; an offer that nothing takes ends with what it locked.
TEST_F(TransactionTest, AnOfferedTransactionKeepsItsLocksForTheFirstWrite) {
    db.execute("INSERT INTO zapisy VALUES (1, 'a')");
    const Db other = server.connect(database);
    const auto other_writes = [&] {
        return !failure_of([&] {
            other.execute("SET STATEMENT innodb_lock_wait_timeout = 1 FOR UPDATE zapisy SET text = 'z' WHERE id = 1");
        });
    };
    db.offer_transaction();
    EXPECT_TRUE(db.exists("SELECT 1 FROM zapisy WHERE id = ? FOR UPDATE", 1));
    EXPECT_FALSE(other_writes());
    const std::uint64_t offered = db.transaction_number();
    {
        Transaction transaction(db);
        EXPECT_EQ(db.transaction_number(), offered);
        db.execute("UPDATE zapisy SET text = ? WHERE id = ?", "b", 1);
        transaction.commit();
    }
    EXPECT_EQ(db.transaction_number(), 0u);
    EXPECT_TRUE(other_writes());

    db.offer_transaction();
    EXPECT_TRUE(db.exists("SELECT 1 FROM zapisy WHERE id = ? FOR UPDATE", 1));
    db.withdraw_offer();
    EXPECT_EQ(db.transaction_number(), 0u);
    EXPECT_TRUE(other_writes());
    EXPECT_EQ(db.one<std::string>("SELECT text FROM zapisy WHERE id = 1"), "z");
}

// Only whole numbers are written into a statement's text, each where the server would bind its `?`.
TEST(IntegerLiterals, OnlyIntegersAreWrittenWhereTheirPlaceholdersStand) {
    EXPECT_EQ(with_integer_literals("SELECT '?', `a?` FROM t WHERE a = ? AND b = ? -- ?\n", {5, -3}),
              "SELECT '?', `a?` FROM t WHERE a = 5 AND b = (-3) -- ?\n");
    EXPECT_EQ(with_integer_literals("SELECT 1 /* ? */ FROM t", {}), "SELECT 1 /* ? */ FROM t");
    for (const Params& not_all_integers :
         {Params{std::string("1")}, Params{std::nullopt}, Params{2.5}, Params{1, 2}, Params{}}) {
        EXPECT_EQ(with_integer_literals("SELECT * FROM t WHERE a = ?", not_all_integers), std::nullopt);
    }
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

// The locks that a command takes in its first statement: a lock of one of their names takes it over and gives it back,
// and they go together at the end; one refused halfway lets go of those taken before it.
TEST_F(TransactionTest, LocksTakenAheadAreTakenOverAndGoTogether) {
    const Db other = server.connect(database);
    const auto is_free = [&](const char* name) {
        return other.one<std::int64_t>("SELECT IS_FREE_LOCK(MD5(CONCAT(DATABASE(), '/', ?)))", std::string(name)) == 1;
    };
    {
        std::int64_t read_beside = 0;
        const LocksAhead ahead(db, {"zapisy", "jine"}, 2, "(SELECT 7)",
                               [&](const Row& row) { read_beside = row.get<std::int64_t>(1); });
        EXPECT_EQ(read_beside, 7);
        EXPECT_FALSE(is_free("zapisy"));
        { const NamedLock taken_over(db, "jine"); }
        EXPECT_FALSE(is_free("jine"));
        { const NamedLock own(db, "treti"); }
        EXPECT_EQ(rows(), 0);
        EXPECT_TRUE(is_free("treti"));
    }
    EXPECT_EQ(rows(), 0);
    for (const char* name : {"zapisy", "jine"}) EXPECT_TRUE(is_free(name)) << name;

    const NamedLock held(other, "jine");
    const auto refused = failure_of([&] {
        const LocksAhead ahead(db, {"zapisy", "jine"}, 2, {}, {}, std::chrono::seconds(0));
    });
    ASSERT_TRUE(refused);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(is_free("zapisy"));
    // A lock after the command's own, refused, is refused where the command asks for it, in its words.
    {
        const LocksAhead ahead(db, {"zapisy", "jine", "treti"}, 1, {}, {}, std::chrono::seconds(0));
        EXPECT_FALSE(is_free("zapisy"));
        const auto told = failure_of([&] { const NamedLock asked(db.on_failure("Chyba při zápisu: "), "jine"); });
        EXPECT_THAT(told.value_or(""), testing::StartsWith("Chyba při zápisu: "));
        // Not asked for in the first statement, it is taken when the command asks.
        const NamedLock third(db, "treti", std::chrono::seconds(0));
        EXPECT_FALSE(is_free("treti"));
    }
    EXPECT_EQ(rows(), 0);
    for (const char* name : {"zapisy", "treti"}) EXPECT_TRUE(is_free(name)) << name;
}

}  // namespace
}  // namespace talvoran::test
