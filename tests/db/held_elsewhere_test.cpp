#include <gmock/gmock.h>

#include <future>

#include "db/named_lock.h"
#include "db/transaction.h"
#include "support/database_server.h"

namespace talvoran::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

constexpr std::string_view refusal_of_save =
    "Se záznamem právě pracuje jiná stanice; nic se neuložilo. Zkuste to prosím za chvíli znovu. Podrobnosti: ";

/// A row that another connection holds, and a station whose lock wait is a second.
class HeldElsewhereTest : public testing::Test {
protected:
    HeldElsewhereTest() {
        db.execute("CREATE TABLE zapisy (id INT PRIMARY KEY, text VARCHAR(20) NOT NULL)");
        db.execute("INSERT INTO zapisy VALUES (1, 'první'), (2, 'druhý')");
        station.execute("SET SESSION innodb_lock_wait_timeout = 1");
    }

    std::vector<std::string> texts() const { return db.all<std::string>("SELECT text FROM zapisy ORDER BY id"); }

    DatabaseServer& server = DatabaseServer::shared();
    const std::string database = server.create_empty_database();
    const Db db = server.connect(database);
    const Db station = server.connect(database).telling_held("nic se neuložilo.");
    const Db other = server.connect(database);
};

TEST_F(HeldElsewhereTest, ALockWaitSaysInCzechWhatWasNotDoneAfterTheCommandsOwnWordsAndLeavesNothingHalfDone) {
    other.execute("START TRANSACTION");
    other.execute("UPDATE zapisy SET text = 'jiná' WHERE id = 2");
    const auto failure = failure_of([&] {
        const Db described = station.on_failure("Chyba při ukládání zápisu: ");
        Transaction transaction(described);
        described.execute("UPDATE zapisy SET text = 'změna' WHERE id = 1");
        // A step that may fail without harm is no such step while another station holds its row.
        described.try_execute("UPDATE zapisy SET text = 'změna' WHERE id = 2");
        transaction.commit();
    });
    other.execute("ROLLBACK");
    EXPECT_EQ(failure.value_or(""),
              fmt::format("Chyba při ukládání zápisu: {}error returned from database: 1205 (HY000): Lock wait timeout "
                          "exceeded; try restarting transaction",
                          refusal_of_save));
    EXPECT_THAT(texts(), testing::ElementsAre("první", "druhý"));
    // Once the other station is done, the same save goes through.
    station.execute("UPDATE zapisy SET text = 'změna' WHERE id IN (1, 2)");
    EXPECT_THAT(texts(), testing::ElementsAre("změna", "změna"));
}

TEST_F(HeldElsewhereTest, ADeadlockIsToldSoToo) {
    // The other connection has written, so the server ends the station's lighter transaction; the station waits long
    // enough for the other to ask.
    station.execute("SET SESSION innodb_lock_wait_timeout = 20");
    other.execute("START TRANSACTION");
    other.execute("UPDATE zapisy SET text = 'jiná' WHERE id = 2");
    std::optional<std::string> failure;
    {
        Transaction transaction(station);
        station.all<std::string>("SELECT text FROM zapisy WHERE id = 1 FOR UPDATE");
        auto waiting = std::async(std::launch::async, [&] {
            return failure_of([&] { other.execute("UPDATE zapisy SET text = 'jiná' WHERE id = 1"); });
        });
        // Whichever of the two asks last closes the circle; the server ends the lighter transaction either way.
        failure = failure_of([&] { station.execute("UPDATE zapisy SET text = 'změna' WHERE id = 2"); });
        EXPECT_EQ(waiting.get(), std::nullopt);
    }
    other.execute("ROLLBACK");
    EXPECT_THAT(failure.value_or(""), StartsWith(std::string(refusal_of_save)));
    EXPECT_THAT(failure.value_or(""), HasSubstr("1213 (40001): Deadlock found"));
    EXPECT_THAT(texts(), testing::ElementsAre("první", "druhý"));
}

TEST_F(HeldElsewhereTest, AConnectionThatNamesNoActLeavesTheServersWordsAsTheyAre) {
    const Db plain = server.connect(database);
    plain.execute("SET SESSION innodb_lock_wait_timeout = 1");
    other.execute("START TRANSACTION");
    other.execute("UPDATE zapisy SET text = 'jiná' WHERE id = 1");
    const auto failure = failure_of([&] { plain.execute("UPDATE zapisy SET text = 'změna' WHERE id = 1"); });
    other.execute("ROLLBACK");
    EXPECT_THAT(failure.value_or(""), StartsWith("error returned from database: 1205 (HY000)"));
}

// A record's lock is waited for the program's own few seconds, not the server's minute, and the refusal has no detail:
// the lock's name is the program's, nothing that the server said.
TEST_F(HeldElsewhereTest, ANamedLockThatAnotherStationHoldsIsToldWithinTheProgramsOwnWaitInTheSameSentence) {
    other.execute("DO GET_LOCK(MD5(CONCAT(DATABASE(), '/', 'rodná čísla')), 0)");
    const auto began = std::chrono::steady_clock::now();
    std::string said;
    RefusalKind kind = RefusalKind::other;
    try {
        const NamedLock lock(station.on_failure("Chyba při ukládání karty: "), "rodná čísla");
    } catch (const DbError& refused) {
        said = refused.what();
        kind = refused.refusal().kind;
    }
    const auto waited = std::chrono::steady_clock::now() - began;
    other.execute("DO RELEASE_LOCK(MD5(CONCAT(DATABASE(), '/', 'rodná čísla')))");
    EXPECT_EQ(said,
              "Chyba při ukládání karty: Se záznamem právě pracuje jiná stanice; nic se neuložilo. Zkuste to "
              "prosím za chvíli znovu.");
    EXPECT_EQ(kind, RefusalKind::held_elsewhere);
    EXPECT_GE(waited, record_lock_wait - std::chrono::milliseconds(100));
    EXPECT_LT(waited, std::chrono::seconds(other.one<std::int64_t>("SELECT @@GLOBAL.innodb_lock_wait_timeout")));
}

}  // namespace
}  // namespace talvoran::test
