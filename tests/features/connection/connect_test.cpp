#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "db/pool.h"
#include "features/connection/connect.h"
#include "features/connection/db_config.h"
#include "platform/files.h"
#include "support/database_server.h"
#include "support/sandbox.h"
#include "support/timing.h"
#include "support/workstation.h"

namespace talvoran::test {
namespace {

using connection::connect_database;
using testing::HasSubstr;
using testing::StartsWith;

class ConnectTest : public testing::Test {
protected:
    ConnectTest() { sandbox.set_variable("TALVORAN_DB_PASSWORD", DatabaseServer::root_password); }

    std::string url(const std::string& user, const std::string& password, const std::string& database) const {
        return fmt::format("mysql://{}:{}@127.0.0.1:{}/{}", user, password, server.port(), database);
    }
    DatabaseState database_state() { return computer->state().database.get(); }
    bool database_exists(const std::string& name) const {
        return server.connect().exists("SELECT 1 FROM information_schema.schemata WHERE schema_name = ?", name);
    }
    fs::path config_file() const { return sandbox.home() / ".local/share/TalvoranAIS/db_config.json"; }

    Sandbox sandbox;
    DatabaseServer& server = DatabaseServer::shared();
    std::unique_ptr<Workstation> computer = std::make_unique<Workstation>();
};

TEST_F(ConnectTest, AWorkingAccountCreatesTheDatabaseAndWritesNoConfiguration) {
    const auto outcome = connect_database(computer->state(), url("root", DatabaseServer::root_password, "nova_praxe"));
    EXPECT_TRUE(outcome.connected);
    EXPECT_EQ(outcome.status, "Připojeno k MariaDB nova_praxe (aktualizována na v44)");
    EXPECT_EQ(database_state().status, outcome.status);
    EXPECT_TRUE(database_exists("nova_praxe"));
    EXPECT_EQ(database_state().pool->acquire().one<std::string>("SELECT DATABASE()"), "nova_praxe");
    EXPECT_EQ(database_state().pool->acquire().one<std::string>("SELECT @@time_zone"), "+00:00");
    EXPECT_FALSE(platform::path_exists(config_file()));
}

TEST_F(ConnectTest, SetsUpTheProgramsAccountWhenTheConfiguredOneCannotLogIn) {
    const std::string password = "nov'e\\heslo";
    const auto outcome = connect_database(computer->state(), url("talvoran", password, "pr`axe_ucet"));
    EXPECT_EQ(outcome.status, "Připojeno k MariaDB praxe_ucet (aktualizována na v44)");
    EXPECT_TRUE(database_exists("praxe_ucet"));

    // The account has exactly the configured password, and the saved configuration uses it.
    const Db db = Pool::open({"127.0.0.1", server.port(), "talvoran", password, "praxe_ucet"})->acquire();
    EXPECT_EQ(db.one<std::string>("SELECT CURRENT_USER()"), "talvoran@127.0.0.1");
    const auto saved = connection::load_db_config({});
    EXPECT_EQ(saved.username, "talvoran");
    EXPECT_EQ(saved.password, password);
    EXPECT_EQ(saved.database, "praxe_ucet");
    EXPECT_EQ(database_state().pool->login().username, "talvoran");
    EXPECT_THAT(database_state().url, HasSubstr("talvoran:" + password + "@127.0.0.1"));
}

TEST_F(ConnectTest, TriesNoAdministratorOnAnotherComputer) {
    const std::string remote = fmt::format("mysql://talvoran:spatne@127.0.0.2:{}/praxe_vzdalena", server.port());
    const auto outcome = connect_database(computer->state(), remote);
    EXPECT_FALSE(outcome.connected);
    EXPECT_THAT(outcome.status, StartsWith("Nepřipojeno k MariaDB ("));
    EXPECT_FALSE(database_exists("praxe_vzdalena"));
    EXPECT_FALSE(platform::path_exists(config_file()));
}

TEST_F(ConnectTest, AFailedSchemaUpdateLeavesNoPool) {
    connect_database(computer->state(), url("root", DatabaseServer::root_password, "praxe_schema"));
    ASSERT_TRUE(database_state().pool);

    computer->state().prepare_database = [](const Db&) -> std::size_t { throw Failure("migrace 7 selhala"); };
    const auto failed = connect_database(computer->state());
    EXPECT_FALSE(failed.connected);
    EXPECT_EQ(failed.status, "Připojeno k MariaDB, ale selhala aktualizace schématu DB: migrace 7 selhala");
    EXPECT_FALSE(database_state().pool);

    computer->state().prepare_database = [](const Db&) -> std::size_t { return 3; };
    EXPECT_EQ(connect_database(computer->state()).status, "Připojeno k MariaDB praxe_schema (aktualizována na v44)");
}

TEST_F(ConnectTest, ConnectsOneAtATime) {
    std::atomic<int> inside = 0;
    std::atomic<int> most = 0;
    computer->state().prepare_database = [&](const Db&) -> std::size_t {
        most = std::max(most.load(), ++inside);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        --inside;
        return 0;
    };
    const std::string target = url("root", DatabaseServer::root_password, "praxe_soubezna");
    concurrently(3, [&](int) { EXPECT_TRUE(connect_database(computer->state(), target).connected); });
    EXPECT_EQ(most, 1);
}

}  // namespace
}  // namespace talvoran::test
