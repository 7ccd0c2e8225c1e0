#include <gmock/gmock.h>

#include "db/pool.h"
#include "db/start_notices.h"
#include "support/database_server.h"

namespace talvoran::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class StartNoticesTest : public testing::Test {
protected:
    StartNoticesTest() {
        server.connect(database).execute(
            "CREATE TABLE parametry (klic VARCHAR(100) PRIMARY KEY, hodnota TEXT, datovy_typ VARCHAR(20), popis TEXT)");
    }
    /// A station's start: a connection of its own.
    Db station() const { return Pool::open(server.login(database))->acquire(); }

    DatabaseServer& server = DatabaseServer::shared();
    const std::string database = server.create_empty_database();
};

TEST_F(StartNoticesTest, OneOfTwoStartsAtOnceTellsANoticeAndOneThatEndsBeforeItGaveItLeavesItToTheNext) {
    keep_start_notice(station(), "obnova", "Obnova byla přerušena.");
    const StartNotice kept{"sys_ohlasit_obnova", "Obnova byla přerušena."};
    std::optional<ClaimedStartNotices> first = claim_start_notices(station());
    EXPECT_THAT(first->notices, ElementsAre(kept));
    EXPECT_THAT(claim_start_notices(station()).notices, IsEmpty())
        << "the start beside it, which holds them, tells them";

    // The first start ends before it gave its status: its claim goes with its connection, the notice stays.
    first.reset();
    ClaimedStartNotices next = claim_start_notices(station());
    EXPECT_THAT(next.notices, ElementsAre(kept));
    forget_start_notices(station(), next.notices);
    next.claim.reset();
    EXPECT_THAT(claim_start_notices(station()).notices, IsEmpty()) << "given once";
}

}  // namespace
}  // namespace talvoran::test
