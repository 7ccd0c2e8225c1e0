#include <fmt/core.h>
#include <gmock/gmock.h>

#include "db/named_lock.h"
#include "support/database_server.h"
#include "support/timing.h"
#include "window_fixture.h"

// A save refused because another workstation holds what it must lock, or because the server refuses its value, seen
// in the real window: the refusal says in Czech what was wrong and that nothing was saved, the server's words apart,
// what was typed stays, and the same save goes through once the cause is gone.
namespace talvoran::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// A record's lock is waited for the program's own bound; the page then has a moment to draw the refusal.
constexpr auto refusal_in_view = record_lock_wait + std::chrono::seconds(10);

constexpr std::string_view held =
    "Se záznamem právě pracuje jiná stanice; nic se neuložilo. Zkuste to prosím za chvíli znovu.";

class RefusalsInCzechTest : public WindowTest {
protected:
    RefusalsInCzechTest() { database = DatabaseServer::shared().create_empty_database(); }

    /// The window of the page's size.
    static void at_size(DevTools& page, int width, int height) {
        desktop->run("xdotool", {"windowsize", "--sync", desktop->window_titled("Talvoran"), std::to_string(width),
                                 std::to_string(height)});
        wait_until("the page has its size", [&] {
            return page.evaluate(fmt::format("innerWidth === {} && innerHeight === {}", width, height)) == true;
        });
    }

    /// Until the form shows a refusal: a save that waits for a named lock gives up after the program's own wait.
    static void wait_for_refusal(DevTools& page, const std::string& selector) {
        wait_until(
            selector,
            [&] { return page.evaluate("!!document.querySelector(" + nlohmann::json(selector).dump() + ")") == true; },
            refusal_in_view);
    }
};

TEST_F(RefusalsInCzechTest, AHeldCardVisitOrDocumentAndADuplicateNameAreToldInCzechAndNothingIsSaved) {
    // Another workstation, on the same database.
    const Db other = db();
    const auto program = start();
    const auto page = attach();
    set_administrator(*page);
    log_in(*page);
    db().execute("INSERT INTO cis_vykony (kod, nazev, body) VALUES ('09543', 'Kontrola', 30)");
    page->evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Nováková', firstName: 'Jana',
            birthNumber: '8555011234', sex: 'Ž', insuranceCode: '111', phone: '', email: '', allergies: ''}})
        .then((patient) => talvoran.invoke('create_patient_visit', {input: {patientId: patient.id, workplaceId: 1,
            date: '2026-11-05', primaryDiagnosis: 'I10', dekurz: 'Kontrola tlaku.', procedures: [{code: '09543'}]}}))
        .then(() => talvoran.invoke('create_billing_batch', {input: {insuranceCode: '111', batchType: '98',
            batchCharacter: 'P', year: 2026, month: 11, pointValue: '', icz: '', branchCode: '',
            collectUnbilledProcedures: true, notes: ''}}))
        .then(() => Promise.all(['cece', 'dddd'].map((name, at) => talvoran.invoke('save_prepared_text', {item: {id: 0,
            name, content: 'Text ' + name, contentHtml: '', scope: '', sortOrder: at + 1}}))))
        .then(() => true))");
    open_first_patient(*page);
    // Each refusal comes at the size of the smaller screen, where it must be brought into view.
    at_size(*page, 1016, 604);

    // A prepared text renamed to the name of another.
    open_administration(*page, "catalogues");
    page->wait_for("press('#catalogue-texts')");
    wait_for(*page, "textOf('#prepared-texts-list').includes('dddd')");
    page->evaluate("openRowWith('#prepared-texts-list', 'dddd')");
    wait_for(*page, "!!document.querySelector('#prepared-texts-form [name=name]')");
    // Typed first, and pressed once the form has taken it, as a person types and then clicks.
    page->evaluate("type('#prepared-texts-form [name=name]', 'cece')");
    page->evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))");
    page->evaluate("press('#save-prepared-texts')");
    wait_for(*page, "!!document.querySelector('#prepared-texts-form .error')");
    EXPECT_THAT(
        text_of(*page, "#prepared-texts-form .error"),
        StartsWith("Chyba při aktualizaci předpřipraveného textu: Jiný záznam už má hodnotu „cece“ v poli „Název "
                   "(zkratka)“; nic se neuložilo."));
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM texty WHERE nazev = 'cece'"), 1);
    EXPECT_EQ(page->evaluate("document.querySelector('#prepared-texts-form [name=name]').value"), "cece");
    pictures(*page, "prepared-text-duplicate-name");
    page->evaluate("type('#prepared-texts-form [name=name]', 'eeee')");
    page->evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))");
    page->evaluate("press('#save-prepared-texts')");
    wait_for(*page, "!document.getElementById('prepared-texts-form')");
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM texty WHERE nazev IN ('cece', 'eeee')"), 2);

    open_first_patient(*page);

    // The card, while another station holds the lock under which birth numbers are checked.
    page->wait_for("press('#tab-details')");
    wait_for(*page, "!!document.querySelector('#patient-details [name=allergies]')");
    other.execute("DO GET_LOCK(MD5(CONCAT(DATABASE(), '/', 'pacienti.rodne_cislo')), 0)");
    wait_for(*page, "type('#patient-details [name=allergies]', 'penicilin') && ready('#save-card')");
    page->evaluate("press('#save-card')");
    wait_for_refusal(*page, "#patient-details .error");
    // The lock's name is the program's own: no detail follows.
    EXPECT_EQ(text_of(*page, "#patient-details .error"),
              fmt::format("Chyba při ukládání kompletní karty pacienta: {}", held));
    EXPECT_EQ(db().one<std::string>("SELECT COALESCE(alergie, '') FROM pacienti"), "");
    pictures(*page, "card-lock-held-elsewhere");
    other.execute("DO RELEASE_LOCK(MD5(CONCAT(DATABASE(), '/', 'pacienti.rodne_cislo')))");
    page->evaluate("press('#save-card')");
    wait_until("the card is saved",
               [&] { return db().one<std::string>("SELECT COALESCE(alergie, '') FROM pacienti") == "penicilin"; });

    // A new visit, while another station holds the lock under which the patients' counts are kept.
    page->wait_for("press('#tab-visits')");
    wait_for(*page, "!!document.getElementById('new-visit')");
    page->evaluate("press('#new-visit')");
    wait_for(*page, "!!document.querySelector('#visit-form [name=finding]')");
    other.execute("DO GET_LOCK(MD5(CONCAT(DATABASE(), '/', 'patients.record_counts')), 0)");
    page->evaluate(
        "type('#visit-form [name=date]', '6.11.2026') && type('#visit-form [name=finding]', 'Hrdlo klidné.')");
    page->evaluate("press('#save-visit')");
    // The workplace's policy may ask before the save.
    wait_until(
        "the visit's refusal or a question",
        [&] {
            if (page->evaluate("!!document.getElementById('question-yes')") == true)
                page->evaluate("press('#question-yes')");
            return page->evaluate("!!document.querySelector('#visit-form .error[role=alert]')") == true;
        },
        refusal_in_view);
    EXPECT_THAT(text_of(*page, "#visit-form .error[role=alert]"),
                EndsWith(fmt::format("Chyba při ukládání návštěvy do MariaDB: {}", held)));
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM navstevy"), 1);
    EXPECT_EQ(page->evaluate("document.querySelector('#visit-form [name=finding]').value"), "Hrdlo klidné.");
    pictures(*page, "visit-lock-held-elsewhere");
    other.execute("DO RELEASE_LOCK(MD5(CONCAT(DATABASE(), '/', 'patients.record_counts')))");

    // The batch's document, while another station holds the batches.
    page->evaluate("press('#save-visit')");
    wait_until("the visit is saved", [&] { return db().one<std::int64_t>("SELECT COUNT(*) FROM navstevy") == 2; });
    page->evaluate("press('#menu-billing')");
    wait_for(*page, "!!document.querySelector('#batch-list [role=option]')");
    page->evaluate("press('#batch-list [role=option]')");
    wait_for(*page, "ready('#open-batch')");
    page->evaluate("press('#open-batch')");
    wait_for(*page, "!!document.querySelector('#batch-documents [role=option]')");
    page->evaluate("press('#batch-documents [role=option]')");
    wait_for(*page, "ready('#edit-document')");
    page->evaluate("press('#edit-document')");
    wait_for(*page, "!!document.getElementById('document-form')");
    other.execute("DO GET_LOCK(CONCAT(DATABASE(), '.davky'), 0)");
    page->evaluate("type('[name=\"header.variableSymbol\"]', '4321') && press('#save-document')");
    wait_for_refusal(*page, "#document-form .error");
    EXPECT_THAT(text_of(*page, "#document-form .error"), EndsWith(held));
    EXPECT_EQ(db().one<std::string>("SELECT COALESCE(variabilni_symbol, '') FROM davka_doklady"), "");
    pictures(*page, "document-lock-held-elsewhere");
    other.execute("DO RELEASE_LOCK(CONCAT(DATABASE(), '.davky'))");
    page->evaluate("press('#save-document')");
    wait_for(*page, "!document.getElementById('document-form')");
    EXPECT_EQ(db().one<std::string>("SELECT COALESCE(variabilni_symbol, '') FROM davka_doklady"), "4321");
    pictures(*page, "document-saved-after-held");

    close(*program);
}

}  // namespace
}  // namespace talvoran::test
