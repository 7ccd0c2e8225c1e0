#include <gmock/gmock.h>

#include <csignal>

#include "core/numbers.h"
#include "core/text.h"
#include "db/pool.h"
#include "features/connection/connect.h"
#include "features/connection/db_config.h"
#include "features/connection/local_server.h"
#include "platform/files.h"
#include "platform/local_server.h"
#include "schema/schema.h"
#include "support/child_programs.h"
#include "support/sandbox.h"
#include "support/timing.h"
#include "support/workstation.h"

namespace talvoran::test {
namespace {

const std::string newest_version = std::to_string(newest_schema_version);

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

class LocalServerTest : public testing::Test {
protected:
    ~LocalServerTest() override {
        if (const auto pid = server_pid()) end_for_good(*pid);
    }

    fs::path server_folder() const { return sandbox.home() / ".local/share/TalvoranAIS/mariadb"; }
    std::optional<pid_t> server_pid() const {
        const auto text = platform::try_read_file(server_folder() / "mariadb.pid");
        return text ? parse_integer<pid_t>(trim_view(*text)) : std::nullopt;
    }
    std::vector<int> percents_sent() {
        std::vector<int> percents;
        for (const auto& event : computer->window().events.get()) {
            if (event.name == "mariadb-install-progress") percents.push_back(event.payload["percent"]);
        }
        return percents;
    }

    Sandbox sandbox;
    std::unique_ptr<Workstation> computer = std::make_unique<Workstation>();
};

TEST_F(LocalServerTest, InstallsAPrivateServerThatARestartFindsAgain) {
    const std::string password = "taj'ne\\heslo";
    EXPECT_EQ(computer->call("install_mariadb_silent", {{"rootPassword", " " + password + " "}}),
              "MariaDB Server byl úspěšně nainstalován, služba spuštěna a databáze talvoranais (s účtem talvoran) "
              "inicializována.");
    EXPECT_THAT(percents_sent(), ElementsAre(4, 53, 78, 86, 93, 100));
    EXPECT_EQ(computer->window().events.get().back().payload,
              json::parse(R"({"step":4,"totalSteps":4,"percent":100,"phase":"Databáze MariaDB je připravena!",
                              "detail":"Přecházím k dalšímu kroku nastavení programu.","waitingUac":false})"));

    const auto saved = connection::load_db_config({});
    EXPECT_EQ(saved.host, "localhost");
    EXPECT_EQ(saved.username, "talvoran");
    EXPECT_EQ(saved.password, password);
    const std::string settings = platform::read_file(server_folder() / "my.cnf");
    EXPECT_THAT(settings, HasSubstr("\nbind-address=127.0.0.1\n"));
    EXPECT_THAT(settings, HasSubstr(fmt::format("\nport={}\n", saved.port)));
    EXPECT_EQ(computer->call("get_system_status")["dbMessage"],
              "Připojeno k MariaDB talvoranais (aktualizována na v" + newest_version + ")");
    const Db practice = computer->state().database.get().pool->acquire();
    EXPECT_EQ(practice.one<std::int64_t>("SELECT MAX(verze) FROM db_migrace"), newest_schema_version);
    // The backup's tools reach "localhost" at its address as the program does, also where the name is unknown.
    const fs::path archive = sandbox.home() / "zaloha.zip";
    computer->call("create_database_backup_zip", {{"targetZipPath", archive}});
    EXPECT_TRUE(platform::is_file(archive));

    const Db root = Pool::open({"127.0.0.1", saved.port, "root", password, ""})->acquire();
    // The server reaches no file outside a folder of its own on a statement's behalf.
    EXPECT_EQ(root.one<std::string>("SELECT @@secure_file_priv"), (server_folder() / "files/").string());
    EXPECT_THAT(failure_of([&] {
                    root.execute(fmt::format("SELECT 'x' INTO OUTFILE '{}'", (sandbox.home() / "venku").string()));
                }),
                testing::Optional(HasSubstr("--secure-file-priv")));
    EXPECT_THAT(root.all<std::string>(R"(
                    SELECT CONCAT(User, '@', Host) FROM mysql.global_priv
                    WHERE COALESCE(JSON_VALUE(Priv, '$.authentication_string'), '') = ''
                      AND COALESCE(JSON_VALUE(Priv, '$.plugin'), '') IN ('', 'mysql_native_password')
                      AND COALESCE(JSON_EXTRACT(Priv, '$.account_locked'), 'false') <> 'true')"),
                IsEmpty())
        << "no account is open without a password";
    json status = computer->call("check_mariadb_status");
    EXPECT_EQ(status["installed"], true);
    EXPECT_EQ(status["serviceRunning"], true);
    EXPECT_EQ(status["serviceName"], "MariaDB");
    EXPECT_EQ(status["lanAccessEnabled"], false);
    EXPECT_EQ(status["lanFirewallAllowed"], false);
    EXPECT_EQ(status["detail"], "Služba MariaDB běží (" + status["binaryPath"].get<std::string>() + ")");

    // The program ends, and so does the server, as at the end of a working day.
    const pid_t first_pid = server_pid().value();
    end_for_good(first_pid);
    // A configuration of an earlier version, which let the server reach any file, is completed at the next start.
    platform::write_file(
        server_folder() / "my.cnf",
        replace_all(settings, fmt::format("secure-file-priv={}/files\n", server_folder().string()), ""));
    ASSERT_THAT(platform::read_file(server_folder() / "my.cnf"), testing::Not(HasSubstr("secure-file-priv")));
    computer = std::make_unique<Workstation>();
    status = computer->call("check_mariadb_status");
    EXPECT_EQ(status["serviceRunning"], false);
    EXPECT_EQ(status["detail"], "MariaDB je nainstalována (" + status["binaryPath"].get<std::string>() +
                                    "), ale služba MariaDB aktuálně neběží.");
    EXPECT_EQ(connection::connect_database(computer->state()).status,
              "Připojeno k MariaDB talvoranais (schéma v" + newest_version + ")");
    EXPECT_NE(server_pid().value(), first_pid);
    EXPECT_THAT(platform::read_file(server_folder() / "my.cnf"), HasSubstr("\nsecure-file-priv="));
    EXPECT_EQ(Pool::open({"127.0.0.1", saved.port, "root", password, ""})
                  ->acquire()
                  .one<std::string>("SELECT @@secure_file_priv"),
              (server_folder() / "files/").string());
    EXPECT_THAT(computer->call("install_mariadb_silent").get<std::string>(),
                StartsWith("MariaDB je již nainstalována a aktivní. Připojeno k MariaDB talvoranais"));
}

TEST_F(LocalServerTest, OpensThePrivateServerToTheNetwork) {
    computer->call("install_mariadb_silent");
    int restarts = 0;
    computer->state().shared<connection::LocalServerControl>().restart_after_reconfiguration = [&] { ++restarts; };

    const std::string answer = computer->call("enable_mariadb_lan_access");
    const auto port = connection::load_db_config({}).port;
    EXPECT_THAT(answer, StartsWith(fmt::format("Přístup pro další stanice v síti LAN byl povolen (síťový účet "
                                               "'talvoran' v MariaDB + port {} ve Windows Firewallu).",
                                               port)));
    EXPECT_THAT(answer, HasSubstr(fmt::format(", port: {}, DB uživatel: talvoran.", port)));
    EXPECT_EQ(restarts, 1);
    EXPECT_THAT(platform::read_file(server_folder() / "my.cnf"), HasSubstr("\nbind-address=0.0.0.0\n"));
    EXPECT_EQ(computer->call("check_mariadb_status")["lanAccessEnabled"], true);

    sandbox.write(".local/share/TalvoranAIS/db_config.json",
                  R"({"host": "db.ordinace", "port": 3306, "database": "x", "username": "u", "password": "p"})");
    EXPECT_EQ(computer->error_of("enable_mariadb_lan_access"),
              "Tuto funkci spustíte pouze na hlavním počítači (serveru), kde běží lokální databáze MariaDB (Host: "
              "localhost).");
}

// Another installation on the computer, or any program, may take the free port that the installation chose before the
// server binds it: the server that answers there is not taken for this one, and the installation takes the next port.
TEST_F(LocalServerTest, APortTakenBeforeTheServerBindsItIsLeftToWhatTookIt) {
    const fs::path taker = sandbox.home() / "taker.pid";
    // The first start finds its port taken by a program that accepts connections and never answers, unless another
    // program on this computer took it first.
    sandbox.stand_in("mariadbd", fmt::format(R"(case "$1" in --defaults-file=*)
    if [ ! -e '{0}' ]; then
        port=$(sed -n 's/^port=//p' "${{1#--defaults-file=}}")
        python3 -c 'import os, socket, sys, time
s = socket.socket()
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
    s.listen()
except OSError:
    s = None
open(sys.argv[2] + ".new", "w").write(str(os.getpid()) if s else "")
os.rename(sys.argv[2] + ".new", sys.argv[2])
if s:
    time.sleep(120)' "$port" '{0}' &
        while [ ! -e '{0}' ]; do sleep 0.05; done
    fi;;
esac
exec /usr/sbin/mariadbd "$@")",
                                             taker.string()));
    const auto outcome = failure_of([&] { computer->call("install_mariadb_silent"); });
    if (const auto taker_pid = parse_integer<pid_t>(platform::read_file(taker))) end_for_good(*taker_pid);
    EXPECT_EQ(outcome, std::nullopt);

    const auto port = connection::load_db_config({}).port;
    EXPECT_THAT(platform::read_file(server_folder() / "my.cnf"), HasSubstr(fmt::format("\nport={}\n", port)));
    EXPECT_EQ(computer->call("get_system_status")["dbMessage"],
              "Připojeno k MariaDB talvoranais (aktualizována na v" + newest_version + ")");
}

// Another program may hold the chosen port only for a moment, just as the server binds it: the server says that it
// could not bind, and the start goes on to the next port, though the port is free again by the time the server ends.
TEST_F(LocalServerTest, APortTakenForAMomentAsTheServerBindsItSendsTheStartToTheNextPort) {
    const fs::path taken = sandbox.home() / "taken";
    // The first start finds its port held until the server has said that it cannot bind it, and free right after.
    // Another run at once may have taken the same port first, for a moment as this one does: the stand-in takes it
    // when that run lets it go. One that holds it longer holds it for the server's bind all the same.
    sandbox.stand_in("mariadbd", fmt::format(R"(case "$1" in --defaults-file=*)
    if [ ! -e '{0}' ]; then
        settings="${{1#--defaults-file=}}"
        port=$(sed -n 's/^port=//p' "$settings")
        log=$(sed -n 's/^log-error=//p' "$settings")
        python3 -c 'import os, socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
for attempt in range(500):
    try:
        s.bind(("127.0.0.1", int(sys.argv[1])))
        s.listen()
        break
    except OSError:
        time.sleep(0.01)
else:
    s = None
open(sys.argv[2] + ".new", "w").write(sys.argv[1])
os.rename(sys.argv[2] + ".new", sys.argv[2])
while s and b"Bind on TCP/IP port" not in (open(sys.argv[3], "rb").read() if os.path.exists(sys.argv[3]) else b""):
    time.sleep(0.005)' "$port" '{0}' "$log" &
        while [ ! -e '{0}' ]; do sleep 0.01; done
    fi;;
esac
exec /usr/sbin/mariadbd "$@")",
                                             taken.string()));
    EXPECT_EQ(failure_of([&] { computer->call("install_mariadb_silent"); }), std::nullopt);
    const auto held = parse_integer<std::uint16_t>(platform::read_file(taken));
    ASSERT_TRUE(held.has_value());
    const auto port = connection::load_db_config({}).port;
    EXPECT_GT(port, *held);
    EXPECT_THAT(platform::read_file(server_folder() / "my.cnf"), HasSubstr(fmt::format("\nport={}\n", port)));
    EXPECT_EQ(computer->call("get_system_status")["dbMessage"],
              "Připojeno k MariaDB talvoranais (aktualizována na v" + newest_version + ")");
}

// A slow computer's first start may outlast the wait: a server that listens is not yet one that answers, what the start
// began ends with it, and the data folder never gets a second server while one holds it.
TEST_F(LocalServerTest, AStartThatGivesUpEndsWhatItStarted) {
    const fs::path slow = sandbox.home() / "slow.pid";
    const fs::path starts = sandbox.home() / "starts";
    // The first start that holds its port listens there and says nothing until it is ended, however long the start
    // waits. One whose port another program took meanwhile ends at once, as a server would, and the next start tries
    // again.
    sandbox.stand_in("mariadbd", fmt::format(R"(case "$1" in --defaults-file=*)
    echo >> '{1}'
    if [ ! -e '{0}' ]; then
        port=$(sed -n 's/^port=//p' "${{1#--defaults-file=}}")
        log=$(sed -n 's/^log-error=//p' "${{1#--defaults-file=}}")
        exec python3 -c 'import os, socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
except OSError as error:
    with open(sys.argv[3], "a") as log:
        log.write(f"[ERROR] Can not start server: Bind on TCP/IP port. Got error: {{error.errno}}\n")
    sys.exit(1)
s.listen()
with open(sys.argv[2], "w") as pid:
    pid.write(str(os.getpid()))
while True:
    time.sleep(60)' "$port" '{0}' "$log"
    fi;;
esac
exec /usr/sbin/mariadbd "$@")",
                                             slow.string(), starts.string()));
    EXPECT_THAT(computer->error_of("install_mariadb_silent"), HasSubstr("databázový server se do 15 s nespustil"));
    const auto slow_pid = parse_integer<pid_t>(trim_view(platform::read_file(slow)));
    ASSERT_TRUE(slow_pid.has_value());
    EXPECT_TRUE(has_ended(*slow_pid)) << "the start that gave up left its server starting";

    namespace server = platform::local_server;
    const auto programs = server::find_programs().value();
    // On a port of its own: the one that the installation chose may have been taken meanwhile.
    server::start_on_free_port(programs, 3306, "127.0.0.1");
    const pid_t running = server_pid().value();
    const std::string started = platform::read_file(starts);
    // A server whose pid file is gone still holds its data: the next start leaves it be.
    fs::remove(server_folder() / "mariadb.pid");
    const auto refused = failure_of([&] { server::start(programs); });
    platform::write_file(server_folder() / "mariadb.pid", std::to_string(running));
    EXPECT_EQ(refused, fmt::format("databázový server nespuštěn: jeho data již používá běžící proces {}", running));
    EXPECT_EQ(platform::read_file(starts), started) << "a second server was started on the same data";
}

// A server may hang on its way out for good: the stop ends it all the same, and says that it had to.
TEST_F(LocalServerTest, AStopThatSeesNoEndEndsTheServerForGood) {
    computer->call("install_mariadb_silent");
    computer.reset();
    const pid_t hung = server_pid().value();
    kill(hung, SIGSTOP);
    EXPECT_EQ(failure_of([] { platform::local_server::stop(std::chrono::seconds(2)); }),
              "databázový server se do 2 s nezastavil, a byl proto násilně ukončen; svá data obnoví při příštím "
              "spuštění");
    EXPECT_TRUE(has_ended(hung));
}

TEST_F(LocalServerTest, RepairsTheSavedLoginOnlyOnceTheRepairedOneWorks) {
    computer->call("install_mariadb_silent", {{"rootPassword", "spravne"}});
    auto saved = connection::load_db_config({});
    saved.username = "root";
    saved.password = "zapomenute";
    connection::save_db_config_file(saved);
    const std::string before = platform::read_file(sandbox.home() / ".local/share/TalvoranAIS/db_config.json");

    computer = std::make_unique<Workstation>();
    EXPECT_THAT(computer->error_of("install_mariadb_silent", {{"rootPassword", "jine"}}),
                StartsWith("Nepřipojeno k MariaDB ("));
    EXPECT_EQ(platform::read_file(sandbox.home() / ".local/share/TalvoranAIS/db_config.json"), before);

    EXPECT_EQ(computer->call("install_mariadb_silent", {{"rootPassword", "spravne"}}),
              "MariaDB je připravena a databáze talvoranais byla inicializována (Připojeno k MariaDB talvoranais "
              "(schéma v" +
                  newest_version + ")).");
    saved = connection::load_db_config({});
    EXPECT_EQ(saved.username, "talvoran");
    EXPECT_EQ(saved.password, "spravne");
}

TEST_F(LocalServerTest, AnInstallationWhoseDatabaseCannotBeReachedIsNoSuccess) {
    computer->state().prepare_database = [](const Db&) -> std::size_t { throw Failure("migrace selhala"); };
    EXPECT_EQ(computer->error_of("install_mariadb_silent"),
              "Připojeno k MariaDB, ale selhala aktualizace schématu DB: migrace selhala");
    EXPECT_THAT(percents_sent(), ElementsAre(4, 53, 78, 86, 93));
    EXPECT_TRUE(server_pid().has_value());
}

TEST_F(LocalServerTest, AskedForPackagesThatTheSystemRefusesReportsWhy) {
    sandbox.set_variable("PATH", (sandbox.home() / "bin").string());
    const fs::path pkexec = sandbox.write("bin/pkexec", "#!/bin/sh\necho 'Oprávnění zamítnuto' >&2\nexit 126\n");
    fs::permissions(pkexec, fs::perms::owner_all);

    EXPECT_EQ(computer->error_of("install_mariadb_silent"),
              "Tichá instalace MariaDB skončila chybou (ujistěte se, že jste v okně systému povolili instalaci balíčků "
              "heslem správce počítače): Oprávnění zamítnuto");
    EXPECT_THAT(percents_sent(), ElementsAre(4, 50));
    EXPECT_FALSE(platform::path_exists(server_folder() / "data"));
    // What the progress asks for is this computer's own consent, not another system's window.
    for (const auto& event : computer->window().events.get()) {
        for (const char* key : {"phase", "detail"}) {
            const std::string words = event.payload[key];
            EXPECT_THAT(words, testing::Not(testing::AnyOf(HasSubstr("Windows"), HasSubstr("UAC")))) << words;
        }
    }
}

TEST_F(LocalServerTest, AStepThatNeedsNoConsentFailsWithoutAskingForIt) {
    // The packages are there, but their server cannot set up its data.
    sandbox.stand_in("mariadbd");
    sandbox.stand_in("mariadb-install-db",
                     "echo \"Neither host 'vm' nor 'localhost' could be looked up with\"; exit 1");
    EXPECT_EQ(
        computer->error_of("install_mariadb_silent"),
        "Tichá instalace MariaDB skončila chybou: datovou složku databázového serveru se nepodařilo založit "
        "(mariadb-install-db), databázový server proto nainstalován není. Hlášení nástroje: Neither host 'vm' nor "
        "'localhost' could be looked up with");
    EXPECT_FALSE(sandbox.was_started("pkexec"));
}

}  // namespace
}  // namespace talvoran::test
