#include <gmock/gmock.h>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "support/database_server.h"
#include "support/loopback.h"
#include "window_fixture.h"

// The start screen without a database says first in Czech why, by the cause that the connect found.
namespace talvoran::test {
namespace {

using testing::StartsWith;

class ConnectScreenTest : public WindowTest {};

TEST_F(ConnectScreenTest, EachFailureToConnectIsSaidInCzechByItsCause) {
    const Db root = DatabaseServer::shared().connect();
    root.execute("CREATE USER IF NOT EXISTS 'jen_cteni_okno'@'%' IDENTIFIED BY 'heslo-cteni'");
    root.execute("GRANT SELECT ON `neni\\_tu_okno`.* TO 'jen_cteni_okno'@'%'");
    const ClosedPort closed;
    // Takes every connection and closes it at once: no server greets.
    Listener silent;
    std::thread closer([&] {
        for (int taken; (taken = accept(silent.descriptor(), nullptr, nullptr)) >= 0;) ::close(taken);
    });
    const std::string port = std::to_string(DatabaseServer::shared().port());
    const struct {
        std::string name;
        std::string url;
        std::string cause;
    } cases[] = {
        {"not-installed", fmt::format("mysql://talvoran:heslo@127.0.0.1:{}/praxe", closed.port()),
         "Na tomto počítači zatím není nainstalován databázový server."},
        {"refused-elsewhere", fmt::format("mysql://talvoran:heslo@127.0.0.2:{}/praxe", closed.port()),
         fmt::format("Na adrese 127.0.0.2:{} nepřijímá spojení žádný databázový server: neběží, nebo naslouchá na "
                     "jiném portu.",
                     closed.port())},
        {"wrong-password", "mysql://jen_cteni_okno:spatne@127.0.0.1:" + port + "/neni_tu_okno",
         "Databázový server odmítl přihlášení účtu jen_cteni_okno: jméno nebo heslo neplatí."},
        {"unknown-database", "mysql://jen_cteni_okno:heslo-cteni@127.0.0.1:" + port + "/neni_tu_okno",
         "Databáze neni_tu_okno na serveru neexistuje."},
        {"no-greeting", fmt::format("mysql://talvoran:heslo@127.0.0.1:{}/praxe", silent.port()),
         "Na zadané adrese neodpověděl databázový server: naslouchá tam jiný program, nebo spojení přerušila síť či "
         "firewall."},
    };
    for (const auto& one : cases) {
        // No administrator login may open: the failure is the address's own.
        const auto program = start({{"DATABASE_URL", one.url}, {"TALVORAN_DB_PASSWORD", "neplati-zadne"}});
        const auto page = attach();
        wait_for(*page, "!!document.querySelector('#status .status-cause')");
        EXPECT_EQ(text_of(*page, "#status .status-cause"), one.cause) << one.name;
        EXPECT_THAT(text_of(*page, "#status .status-detail"), StartsWith("Podrobnosti: Nepřipojeno k MariaDB ("));
        pictures(*page, "connect-" + one.name);
        close(*program);
    }
    shutdown(silent.descriptor(), SHUT_RDWR);
    closer.join();
    root.execute("DROP USER 'jen_cteni_okno'@'%'");
}

}  // namespace
}  // namespace talvoran::test
