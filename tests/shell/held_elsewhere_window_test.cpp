/*
 * Runs the real program against a database whose rows a second connection locks, and reads from
 * the page what the user is told when a save or a delete is refused. The fixture shortens the
 * server's lock wait before the program starts, and the test takes a lock, provokes the refusal,
 * checks its text and rolls the lock back. The same run points the program at a closed port for
 * printing and reads the printers screen last.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include "support/database_server.h"
#include "support/loopback.h"
#include "support/timing.h"
#include "window_fixture.h"

// A record that another workstation holds, and a print service out of reach, seen in the real window: the refusal
// stands in Czech beside what was refused, and what was typed stays.
namespace talvoran::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class HeldElsewhereWindowTest : public WindowTest {
protected:
    // A global value reaches only connections opened after it is set, so this has to run before
    // the program connects. With 2 seconds the refusal comes soon; the former value is read first
    // so that the destructor can put it back.
    HeldElsewhereWindowTest() {
        database = DatabaseServer::shared().create_empty_database();
        wait_was_ = root.one<std::int64_t>("SELECT @@GLOBAL.innodb_lock_wait_timeout");
        root.execute("SET GLOBAL innodb_lock_wait_timeout = 2");
    }
    // The server is shared, so the changed wait would otherwise outlive this test.
    ~HeldElsewhereWindowTest() override {
        root.execute(fmt::format("SET GLOBAL innodb_lock_wait_timeout = {}", wait_was_));
    }

    /// Another workstation's open transaction, which holds the row until it ends.
    void hold(const Db& other, std::string_view table, std::int64_t id) const {
        // Without an open transaction, autocommit would release the row lock as soon as the SELECT
        // ended.
        other.execute("START TRANSACTION");
        other.all<std::int64_t>(fmt::format("SELECT id FROM {} WHERE id = ? FOR UPDATE", table), id);
    }

    const Db root = DatabaseServer::shared().connect();
    std::int64_t wait_was_ = 50;
};

TEST_F(HeldElsewhereWindowTest, AHeldCardOrVisitAndAPrintServiceOutOfReachAreToldInCzech) {
    const ClosedPort closed;
    const auto program = start({{"CUPS_SERVER", fmt::format("127.0.0.1:{}", closed.port())}});
    const auto page = attach();
    set_administrator(*page);
    log_in(*page);
    const std::int64_t patient =
        page->evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Nováková', firstName: 'Jana',
            birthNumber: '8555011234', sex: 'Ž', insuranceCode: '111', phone: '', email: '', allergies: ''}})
            .then((row) => row.id))")
            .get<std::int64_t>();
    const std::int64_t visit =
        page->evaluate(fmt::format(R"(talvoran.invoke('create_patient_visit', {{input: {{patientId: {},
            date: '2026-03-02', time: '08:00', dekurz: 'Kontrola tlaku.'}}}}).then((row) => row.id))",
                                   patient))
            .get<std::int64_t>();
    open_first_patient(*page);

    const std::string then = "Zkuste to prosím za chvíli znovu.";
    // The lock belongs to this one connection, so each ROLLBACK must go through it as well.
    const Db other = db();
    page->wait_for("press('#tab-details')");
    wait_for(*page, "!!document.querySelector('#patient-details [name=allergies]')");
    // The card is already shown when the lock is taken, so the save is what meets it.
    hold(other, "pacienti", patient);
    wait_for(*page, "type('#patient-details [name=allergies]', 'penicilin') && ready('#save-card')");
    page->evaluate("press('#save-card')");
    wait_for(*page, "!!document.querySelector('#patient-details .error')");
    // 1205 is the server's error number for a lock wait that ran out.
    EXPECT_THAT(text_of(*page, "#patient-details .error"),
                StartsWith("Se záznamem právě pracuje jiná stanice; nic se neuložilo. " + then +
                           " Podrobnosti: error returned from database: 1205"));
    pictures(*page, "card-held-elsewhere");
    other.execute("ROLLBACK");
    // What was typed stays, and the same save goes through once the other station lets go.
    page->evaluate("press('#save-card')");
    // The save ends some time after the press, so the stored value is polled for.
    wait_until("the card is saved", [&] {
        return db().one<std::string>("SELECT alergie FROM pacienti WHERE id = ?", patient) == "penicilin";
    });
    wait_for(*page, "!document.querySelector('#patient-details .error')");

    page->wait_for("press('#tab-visits')");
    wait_for(*page, fmt::format("!!document.querySelector('[data-visit=\"{}\"]')", visit));
    hold(other, "navstevy", visit);
    page->evaluate(fmt::format(
        "[...document.querySelectorAll('[data-visit=\"{}\"] button')].find((b) => b.textContent === 'Smazat').click()",
        visit));
    confirm(*page);
    wait_for(*page, "!!document.querySelector('.area-main .error')");
    EXPECT_THAT(
        text_of(*page, ".area-main .error"),
        StartsWith("Chyba při mazání návštěvy: Se záznamem právě pracuje jiná stanice; nic se nesmazalo. " + then));
    pictures(*page, "visit-delete-held-elsewhere");
    other.execute("ROLLBACK");
    // The lock is gone by now, so a row still counted shows that the refused delete removed
    // nothing.
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM navstevy WHERE id = ?", visit), 1);

    open_administration(*page, "printers");
    wait_for(*page, "!!document.querySelector('#printers-screen .error')");
    EXPECT_THAT(text_of(*page, "#printers-screen .error"),
                StartsWith("Nelze načíst seznam tiskáren: Tisková služba tohoto počítače není dostupná"));
    EXPECT_THAT(text_of(*page, "#printers-screen"), testing::Not(HasSubstr("není nainstalována")));
    pictures(*page, "printers-service-out-of-reach");
    close(*program);
}

}  // namespace
}  // namespace talvoran::test
