#include <fmt/format.h>
#include <gmock/gmock.h>

#include <future>

#include "db/column_shape.h"
#include "db/transaction.h"
#include "support/database_server.h"

namespace talvoran::test {
namespace {

class ColumnShapeTest : public testing::Test {
protected:
    ColumnShapeTest() {
        db.execute("CREATE TABLE kody (id INT PRIMARY KEY, kod VARCHAR(10) NOT NULL) ENGINE=InnoDB");
        db.execute("INSERT INTO kody VALUES (1, 'A')");
    }

    std::string shape() const {
        return db.one<std::string>(
            "SELECT CONCAT(column_type, ' ', is_nullable) FROM information_schema.columns WHERE table_schema = "
            "DATABASE() AND table_name = 'kody' AND column_name = 'kod'");
    }

    DatabaseServer& server = DatabaseServer::shared();
    const std::string database = server.create_empty_database();
    const Db db = server.connect(database);
};

TEST_F(ColumnShapeTest, AColumnAlreadySoIsLeftAloneWhileAnotherWorkstationWorksOnTheTable) {
    const Db other = server.connect(database);
    Transaction saving(other);
    other.execute("UPDATE kody SET kod = 'B' WHERE id = 1");

    const Db upkeep = server.connect(database);
    constexpr std::chrono::seconds table_lock_wait{30};
    upkeep.execute(fmt::format("SET SESSION lock_wait_timeout = {}", table_lock_wait.count()));
    auto finished = std::async(std::launch::async, [&] {
        modify_column_unless_so(upkeep, "kody", "kod", "varchar(10)", false, "VARCHAR(10) NOT NULL");
    });
    // A change that waited for the table would give up at its lock wait, and `get` would say so.
    EXPECT_EQ(finished.wait_for(table_lock_wait + std::chrono::seconds(10)), std::future_status::ready);
    saving.commit();
    finished.get();
}

TEST_F(ColumnShapeTest, AColumnOfAnotherShapeIsChanged) {
    modify_column_unless_so(db, "kody", "kod", "varchar(20)", true, "VARCHAR(20) NULL");
    EXPECT_EQ(shape(), "varchar(20) YES");
    modify_column_unless_so(db, "kody", "kod", "varchar(20)", false, "VARCHAR(20) NOT NULL");
    EXPECT_EQ(shape(), "varchar(20) NO");
}

}  // namespace
}  // namespace talvoran::test
