#include <gmock/gmock.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

#include "db/pool.h"
#include "features/connection/connect.h"
#include "features/connection/db_config.h"
#include "net/http.h"
#include "platform/files.h"
#include "platform/process.h"
#include "schema/schema.h"
#include "support/database_server.h"
#include "support/driver_process.h"
#include "support/loopback.h"
#include "support/namespaces.h"
#include "support/sandbox.h"
#include "support/timing.h"
#include "support/workstation.h"

namespace talvoran::test {
namespace {

const std::string newest_version = std::to_string(newest_schema_version);

using connection::connect_database;
using nlohmann::json;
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
    EXPECT_EQ(outcome.status, "Připojeno k MariaDB nova_praxe (aktualizována na v" + newest_version + ")");
    EXPECT_EQ(database_state().status, outcome.status);
    EXPECT_TRUE(database_exists("nova_praxe"));
    EXPECT_EQ(database_state().pool->acquire().one<std::string>("SELECT DATABASE()"), "nova_praxe");
    EXPECT_EQ(database_state().pool->acquire().one<std::string>("SELECT @@time_zone"), "+00:00");
    EXPECT_FALSE(platform::path_exists(config_file()));
}

TEST_F(ConnectTest, SetsUpTheProgramsAccountWhenTheConfiguredOneCannotLogIn) {
    const std::string password = "nov'e\\heslo";
    const auto outcome = connect_database(computer->state(), url("talvoran", password, "pr`axe_ucet"));
    EXPECT_EQ(outcome.status, "Připojeno k MariaDB praxe_ucet (aktualizována na v" + newest_version + ")");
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

/// Where this computer gives a program no namespaces of its own, the cases that need them say why they cannot run.
#define SKIP_WITHOUT_NAMESPACES()                                            \
    if (const auto& entry = own_mount_and_network(); !entry.why_not.empty()) \
    GTEST_SKIP() << "needs a network and mounts of its own, which this computer does not give: " << entry.why_not

/// How long the offline network's name server keeps a question before the lookup gives up: well past a connect's wait.
constexpr std::chrono::seconds name_server_wait{3 * connection::connect_wait};

/// A command of a driver in a network of its own, whose name server takes the questions and never answers, as an
/// offline practice's; `looked_up_in` is where the computer looks names up. Its answer, and how long it took.
std::pair<json, std::chrono::steady_clock::duration> offline(const Sandbox& sandbox, const json& request,
                                                             const std::string& looked_up_in) {
    const fs::path name_servers = sandbox.write(
        "resolv.conf", fmt::format("nameserver 127.0.0.1\noptions timeout:{} attempts:1\n", name_server_wait.count()));
    const fs::path sources = sandbox.write("nsswitch.conf", "hosts: " + looked_up_in + "\n");
    const std::string network = R"(
import fcntl, socket, struct, subprocess, sys
probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
flags = struct.unpack('16sh', fcntl.ioctl(probe, 0x8913, struct.pack('16sh', b'lo', 0)))[1]
fcntl.ioctl(probe, 0x8914, struct.pack('16sh', b'lo', flags | 1))
subprocess.run(['mount', '--bind', sys.argv[1], '/etc/resolv.conf'], check=True)
subprocess.run(['mount', '--bind', sys.argv[2], '/etc/nsswitch.conf'], check=True)
silent = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
silent.bind(('127.0.0.1', 53))
sys.exit(subprocess.run(sys.argv[3:]).returncode)
)";
    platform::Program driver{"unshare", own_mount_and_network().arguments};
    driver.arguments.insert(driver.arguments.end(), {"python3", "-c", network, name_servers.string(), sources.string(),
                                                     built_program("talvoran-driver").string()});
    driver.environment = {{"DATABASE_URL", "mysql://talvoran:heslo@127.0.0.1:9/praxe"}};
    driver.input = request.dump() + "\n";
    const auto started = std::chrono::steady_clock::now();
    const auto outcome = platform::run_process(driver, driver_reply_wait);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(outcome.succeeded()) << outcome.errors;
    const auto line = outcome.output.rfind("{\"id\"");
    return {line == std::string::npos ? json() : json::parse(outcome.output.substr(line)), waited};
}

// A lookup waits for an unreachable name server longer than any connect would.
TEST_F(ConnectTest, ANameThatGivesNoAddressIsGivenUpInTimeAndInCzech) {
    SKIP_WITHOUT_NAMESPACES();
    const auto save = [&](const std::string& host, const std::string& looked_up_in) {
        const json config = {
            {"host", host},        {"port", 3306},     {"database", "praxe"},      {"username", "talvoran"},
            {"password", "heslo"}, {"configPath", ""}, {"profiles", json::array()}};
        auto [reply, waited] =
            offline(sandbox, {{"id", 1}, {"command", "save_db_config"}, {"args", {{"config", config}}}}, looked_up_in);
        EXPECT_EQ(reply["ok"]["dbTrouble"]["kind"], host == "192.0.2.1" ? "unreachable" : "hostUnknown");
        return std::pair{reply["ok"]["dbMessage"], waited};
    };

    auto [message, waited] = save("databaze-ordinace", "files dns");
    EXPECT_EQ(message,
              "Nepřipojeno k MariaDB (chyba spojení s databází: Název „databaze-ordinace“ se nepodařilo "
              "přeložit na adresu do 20 s, jmenný server (DNS) neodpovídá; zadejte adresu IP serveru nebo "
              "zkontrolujte připojení k síti.)");
    // The connect's own time-out, once, and not the name server's.
    EXPECT_GE(waited, connection::connect_wait);
    EXPECT_LT(waited, name_server_wait);

    // Without the name server, as a computer that knows only its own names.
    std::tie(message, waited) = save("databaze-ordinace", "files");
    EXPECT_EQ(message,
              "Nepřipojeno k MariaDB (chyba spojení s databází: Počítač s názvem „databaze-ordinace“ se v "
              "síti nenašel; zkontrolujte adresu serveru.)");
    // Told at once: no wait of the connect's own.
    EXPECT_LT(waited, connection::connect_wait);

    // An address that no way leads to, in a network that has only its own loopback.
    std::tie(message, waited) = save("192.0.2.1", "files");
    EXPECT_THAT(
        message.get<std::string>(),
        StartsWith("Nepřipojeno k MariaDB (Počítač 192.0.2.1 není v síti dosažitelný: adresa je zapsána špatně, "
                   "nebo počítač není připojen k síti; chyba spojení s databází: "));
}

// The address of a service that is not set lies in the domain that never exists: nobody is asked for it.
TEST_F(ConnectTest, AnAddressThatCannotExistIsNotLookedUp) {
    SKIP_WITHOUT_NAMESPACES();
    sandbox.write("work/app-info.json", R"({"appUpdate": {"webBaseUrl": "https://aktualizace.invalid"}})");
    const auto [reply, waited] = offline(
        sandbox, {{"id", 1}, {"command", "check_and_prepare_app_update"}, {"args", json::object()}}, "files dns");
    EXPECT_EQ(reply["ok"]["statusMessage"], "Na aktualizačním serveru zatím není publikován soubor version.json.");
    // A lookup would have waited for the silent name server until the request's own limit.
    EXPECT_LT(waited, HttpRequest{}.time_limit);
}

TEST_F(ConnectTest, SaysWhyNoServerTookTheConnection) {
    // Held: a port that is merely free now may be another program's by the time the program connects.
    const std::uint16_t closed = reserved_port();
    // The client's own words are the same for both; the cause before them tells them apart.
    const auto status_of = [&](const std::string& host) {
        const std::string url = fmt::format("mysql://talvoran:heslo@{}:{}/praxe", host, closed);
        return connect_database(computer->state(), url).status;
    };
    EXPECT_THAT(status_of("127.0.0.2"),
                StartsWith(fmt::format("Nepřipojeno k MariaDB (Na adrese 127.0.0.2:{} nepřijímá spojení žádný "
                                       "databázový server: neběží, nebo naslouchá na jiném portu; chyba spojení "
                                       "s databází: Can't connect to server on '127.0.0.2'",
                                       closed)));
    EXPECT_EQ(database_state().trouble.kind, "refusedAt");
    EXPECT_THAT(status_of("127.0.0.1"),
                StartsWith("Nepřipojeno k MariaDB (Na tomto počítači zatím není nainstalován databázový server; chyba "
                           "spojení s databází: Can't connect to server on '127.0.0.1'"));
    EXPECT_EQ(database_state().trouble.kind, "notInstalledHere");
    EXPECT_EQ(database_state().trouble.clause, "Na tomto počítači zatím není nainstalován databázový server");
}

// The connect screen says why by the cause that the connect found, so each failure is classified where it arises.
TEST_F(ConnectTest, TellsTheCauseOfEachFailureAsData) {
    // No administrator login may open: the failures below are the address's own.
    sandbox.set_variable("TALVORAN_DB_PASSWORD", "neplati-zadne");
    const Db root = server.connect();
    root.execute("CREATE USER IF NOT EXISTS 'jen_cteni'@'%' IDENTIFIED BY 'heslo-cteni'");
    root.execute("GRANT SELECT ON `neni\\_tu`.* TO 'jen_cteni'@'%'");
    const ClosedPort closed;
    // Takes every connection and closes it at once: no server greets.
    Listener silent;
    std::thread closer([&] {
        for (int taken; (taken = accept(silent.descriptor(), nullptr, nullptr)) >= 0;) close(taken);
    });
    struct Case {
        std::string url;
        std::string kind;
        ConnectTrouble fields;
        std::string status;
    };
    const std::string port = std::to_string(server.port());
    const std::vector<Case> cases = {
        {fmt::format("mysql://talvoran:heslo@127.0.0.2:{}/praxe", closed.port()),
         "refusedAt",
         {.host = "127.0.0.2",
          .account = "talvoran",
          .database = "praxe",
          .clause = fmt::format("Na adrese 127.0.0.2:{} nepřijímá spojení žádný databázový server: neběží, nebo "
                                "naslouchá na jiném portu",
                                closed.port())},
         "Nepřipojeno k MariaDB (Na adrese 127.0.0.2:"},
        {"mysql://jen_cteni:spatne@127.0.0.1:" + port + "/neni_tu",
         "accessDenied",
         {.host = "127.0.0.1", .account = "jen_cteni", .database = "neni_tu"},
         "Nepřipojeno k MariaDB (error returned from database: 1045 (28000): Access denied for user 'jen_cteni'"},
        {"mysql://jen_cteni:heslo-cteni@127.0.0.1:" + port + "/neni_tu",
         "unknownDatabase",
         {.host = "127.0.0.1", .account = "jen_cteni", .database = "neni_tu"},
         "Nepřipojeno k MariaDB (error returned from database: 1049 (42000): Unknown database 'neni_tu'"},
        {fmt::format("mysql://talvoran:heslo@127.0.0.1:{}/praxe", silent.port()),
         "handshake",
         {.host = "127.0.0.1", .account = "talvoran", .database = "praxe"},
         "Nepřipojeno k MariaDB (chyba spojení s databází: Lost connection to server at 'handshake: reading initial "
         "communication packet'"},
    };
    for (const Case& one : cases) {
        const json status = computer->call("reconnect_database", {{"databaseUrl", one.url}});
        EXPECT_FALSE(status["dbConnected"].get<bool>()) << one.url;
        EXPECT_THAT(status["dbMessage"].get<std::string>(), StartsWith(one.status));
        EXPECT_EQ(status["dbTrouble"], json({{"kind", one.kind},
                                             {"host", one.fields.host},
                                             {"account", one.fields.account},
                                             {"database", one.fields.database},
                                             {"clause", one.fields.clause}}))
            << one.url;
        // The start's status tells the same.
        EXPECT_EQ(computer->call("get_system_status", {{"totals", false}})["dbTrouble"], status["dbTrouble"]);
    }
    shutdown(silent.descriptor(), SHUT_RDWR);
    closer.join();
    root.execute("DROP USER 'jen_cteni'@'%'");

    // Connected: no cause stays of the failures before.
    const json connected =
        computer->call("reconnect_database", {{"databaseUrl", url("root", DatabaseServer::root_password, "praxe_ok")}});
    EXPECT_TRUE(connected["dbConnected"].get<bool>());
    EXPECT_EQ(connected["dbTrouble"]["kind"], "");
}

TEST_F(ConnectTest, AFailedSchemaUpdateLeavesNoPool) {
    connect_database(computer->state(), url("root", DatabaseServer::root_password, "praxe_schema"));
    ASSERT_TRUE(database_state().pool);

    computer->state().prepare_database = [](const Db&) -> std::size_t { throw Failure("migrace 7 selhala"); };
    const auto failed = connect_database(computer->state());
    EXPECT_FALSE(failed.connected);
    EXPECT_EQ(failed.status, "Připojeno k MariaDB, ale selhala aktualizace schématu DB: migrace 7 selhala");
    EXPECT_EQ(database_state().trouble.kind, "schemaUpdate");
    EXPECT_FALSE(database_state().pool);

    computer->state().prepare_database = [](const Db&) -> std::size_t { return 3; };
    EXPECT_EQ(connect_database(computer->state()).status,
              "Připojeno k MariaDB praxe_schema (aktualizována na v" + newest_version + ")");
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
