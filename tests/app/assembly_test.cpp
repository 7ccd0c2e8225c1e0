#include <gmock/gmock.h>

#include "support/sandbox.h"
#include "support/workstation.h"

namespace talvoran::test {
namespace {

TEST(AssemblyTest, ANewDatabaseGetsTheSamplePatientOnlyWhenAskedFor) {
    Sandbox sandbox;
    DatabaseServer& server = DatabaseServer::shared();
    const auto patients_in = [&](const std::string& database) {
        return server.connect(database).one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
    };

    EXPECT_EQ(patients_in(create_migrated_database(server)), 0);
    sandbox.set_variable("TALVORAN_SEED_DEMO", "1");
    EXPECT_EQ(patients_in(create_migrated_database(server)), 1);
}

}  // namespace
}  // namespace talvoran::test
