/*
 * Drives the program's real window through a DevTools page and checks the Czech text shown there.
 * The long test puts rows in by SQL or through the page's own calls, opens a screen, waits until a
 * script condition holds and then reads the text, so nothing is read while a screen is still
 * filling. Its steps lean on one another: login comes before the first screen, and the patient
 * created midway is the one whose card leads to the vaccine search. The second fixture sets no
 * database, so its test meets the not-connected screen instead.
 */
#include <gmock/gmock.h>

#include <set>

#include "support/database_server.h"
#include "window_fixture.h"

// What the screens say, read in the real window as a person reads it: times on the practice's clock, names as they
// are now, codes and settings in Czech words, and a start without a database that says first in Czech what it means.
namespace talvoran::test {
namespace {

using nlohmann::json;
using testing::HasSubstr;

class ScreenWordsTest : public WindowTest {
protected:
    // Filled in the constructor, so the member is set before the test body reaches start().
    ScreenWordsTest() { database = DatabaseServer::shared().create_empty_database(); }

    /// The row of a list that shows the text, opened as a double click opens it.
    static void open_row(DevTools& page, const std::string& list, const std::string& text) {
        // An expression, not a result: it is pasted into both scripts below and looks the row up
        // afresh each time. dump() turns the text into a quoted and escaped JavaScript string,
        // while `list` goes in raw and must be a plain element id. find() takes the first match,
        // so the text should fit one row.
        const std::string row = "[...document.querySelectorAll('#" + list + " [role=option]')].find((row) => " +
                                "row.textContent.includes(" + json(text).dump() + "))";
        wait_for(page, "!!" + row);
        // click() sends no dblclick, so that event is dispatched by hand; it bubbles so that a
        // listener on the list around the row gets it too. The function keeps `row` out of the
        // page's globals.
        page.evaluate(
            "(() => { const row = " + row +
            "; row.click(); row.dispatchEvent(new MouseEvent('dblclick', {bubbles: true})); return true; })()");
    }
};

// The practice runs an hour ahead of UTC in winter; the database server stamps its times in UTC.
TEST_F(ScreenWordsTest, TimesAreLocalAndNamesCodesAndSettingsReadAsAPersonReadsThem) {
    // The zone is named here so that the expected hour does not hang on the zone of the machine
    // that runs the test.
    const auto program = start({{"TZ", "Europe/Prague"}});
    const auto page = attach();
    set_administrator(*page);
    log_in(*page);

    db().execute("INSERT INTO cis_vykony (kod, nazev, body) VALUES ('09543', 'Kontrola', 30)");
    // If the codebook already has a version row, the time alone is replaced and its version number
    // stays.
    db().execute(
        "INSERT INTO cis_verze (ciselnik_kod, verze, aktualizovano) VALUES ('vykony', '1', '2026-01-15 09:30:00') "
        "ON DUPLICATE KEY UPDATE aktualizovano = VALUES(aktualizovano)");
    open_administration(*page, "codebooks");
    wait_for(*page, "shows('#codebook-versions', 'Seznam zdravotních výkonů')");
    // Prague is at UTC+1 in January, so the stored 09:30 reads 10:30. The second check catches a
    // screen that shows the UTC time as well.
    EXPECT_THAT(text_of(*page, "#codebook-versions"), HasSubstr("15.01.2026 10:30"));
    EXPECT_THAT(text_of(*page, "#codebook-versions"), testing::Not(HasSubstr("15.01.2026 09:30")));
    pictures(*page, "codebooks-local-time");

    open_administration(*page, "settings");
    open_row(*page, "parameters", "čekárnu");
    wait_for(*page, "!!document.querySelector('#parameter-form [name=value]')");
    // The label is found by the id of the value field, so this also checks that the two are tied
    // together: without such a label the lookup gives null and reading its text fails.
    const std::string label = page->evaluate(
                                      "document.querySelector(`label[for='${document.querySelector("
                                      "'#parameter-form [name=value]').id}']`).textContent")
                                  .get<std::string>();
    EXPECT_EQ(label, "Filtrovat čekárnu podle pracoviště");
    pictures(*page, "settings-yes-no");

    // The workplace logged in at is renamed: the head bar names it so at once.
    page->evaluate("press('#menu-practice-cash')");
    wait_for(*page,
             "!!document.getElementById('tab-facilities') || [...document.querySelectorAll('[role=tab]')]"
             ".some((tab) => tab.textContent === 'Pracoviště a EET')");
    page->evaluate(
        "[...document.querySelectorAll('[role=tab]')].find((tab) => tab.textContent === 'Pracoviště a "
        "EET').click(); true");
    wait_for(*page, "document.querySelectorAll('#facility-list [role=option]').length > 0");
    // The first workplace will do whatever its name, so open_row, which needs a text to look for,
    // is not used.
    page->evaluate(
        "(() => { const row = document.querySelector('#facility-list [role=option]'); row.click(); "
        "row.dispatchEvent(new MouseEvent('dblclick', {bubbles: true})); return true; })()");
    wait_for(*page, "!!document.querySelector('#facility-form [name=name]')");
    page->evaluate("type('#facility-form [name=name]', 'Ordinace Lipová')");
    // The key press below goes to the active element, so the field must hold the focus first.
    page->evaluate("document.querySelector('#facility-form [name=name]').focus(); true");
    page->evaluate(
        "document.activeElement.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', ctrlKey: true, "
        "bubbles: true, cancelable: true})); true");
    wait_for(*page, "textOf('#session-user .who-place') === 'Ordinace Lipová'");
    pictures(*page, "workplace-renamed");

    // One vaccine's packages, told apart.
    page->evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Nováková', firstName: 'Jana',
        birthNumber: '8555011234', insuranceCode: '111', phone: '', email: '', allergies: ''}}).then(() => true))");
    page->evaluate("press('#menu-running_sick_leaves')");
    wait_for(*page, "!!document.getElementById('running-sick-leaves')");
    page->evaluate("press('#menu-patients')");
    // Exactly one, because the database began empty and one patient was created.
    wait_for(*page, "document.querySelectorAll('[data-patient]').length === 1");
    page->evaluate("press('[data-patient]') && press('#open-patient')");
    wait_for(*page, "!!document.getElementById('tab-vaccinations')");
    page->evaluate("press('#tab-vaccinations')");
    wait_for(*page,
             "[...document.querySelectorAll('button')].some((button) => button.textContent === 'Nové "
             "očkování')");
    page->evaluate(
        "[...document.querySelectorAll('button')].find((button) => button.textContent === 'Nové "
        "očkování').click(); true");
    wait_for(*page, "!!document.getElementById('vaccine-search')");
    page->evaluate("search('#vaccine-search', 'adacel')");
    wait_for(*page, "document.querySelectorAll('#vaccine-search-hits [role=option]').length >= 2");
    const auto hits = page->evaluate(
        "[...document.querySelectorAll('#vaccine-search-hits [role=option]')].map((hit) => hit.textContent)");
    std::vector<std::string> adacel;
    // textContent joins the parts of a hit without spaces, hence "ADACELkód". The hits keep the
    // order of the list, which the check of the last one needs.
    for (const auto& hit : hits)
        if (hit.get<std::string>().starts_with("ADACEL ADACELkód")) adacel.push_back(hit.get<std::string>());
    EXPECT_THAT(adacel, testing::Contains(HasSubstr("kód SÚKL 0157626")));
    EXPECT_THAT(adacel, testing::Contains(HasSubstr("kód SÚKL 0211814")));
    // A set drops repeats: if two packages read alike, it is smaller than the vector.
    EXPECT_EQ(std::set<std::string>(adacel.begin(), adacel.end()).size(), adacel.size()) << hits.dump();
    pictures(*page, "vaccine-packages");
    // The package whose validity ended comes after the valid ones and says so.
    EXPECT_THAT(adacel.back(), HasSubstr("kód SÚKL 0157626"));
    EXPECT_THAT(adacel.back(), HasSubstr("platnost skončila 29.03.2023neplatná"));
    // A scroll position beyond the end stops at the end. Two frames later it is set again, in case
    // the list grew while it was being drawn.
    page->evaluate(
        "new Promise((done) => { const hits = document.getElementById('vaccine-search-hits'); hits.scrollTop = 1e6; "
        "requestAnimationFrame(() => requestAnimationFrame(() => { hits.scrollTop = 1e6; done(true); })); })");
    pictures(*page, "vaccine-packages-expired");
    close(*program);
}

class StartWordsTest : public WindowTest {};

TEST_F(StartWordsTest, AComputerWithoutADatabaseIsToldWhyAndARefusedInstallLeavesNoProgress) {
    // The shared data folder cannot be made, so the server cannot be installed into it.
    const auto program = start({{"PROGRAMDATA", "/proc/talvoran-data"}});
    const auto page = attach();
    wait_for(*page, "!!document.getElementById('not-connected')");
    wait_for(*page, "!!document.querySelector('#status .status-cause')");
    EXPECT_THAT(text_of(*page, "#status .status-cause"),
                HasSubstr("Na tomto počítači zatím není nainstalován databázový server"));
    EXPECT_THAT(text_of(*page, "#status .status-detail"), HasSubstr("Can't connect to server"));
    pictures(*page, "not-connected-why");
    // Both fields get the same password, so the refusal awaited below does not come from a
    // mismatch between them.
    page->evaluate("type('[name=rootPassword]', 'Koren-serveru-1') && type('[name=rootAgain]', 'Koren-serveru-1')");
    page->evaluate("press('#install')");
    wait_for(*page, "!!document.querySelector('#not-connected .error')");
    // Read once the error is shown; before that, a progress bar could still rightly be there.
    EXPECT_EQ(page->evaluate("document.querySelector('#not-connected progress') === null"), true);
    pictures(*page, "install-refused");
    close(*program);
}

}  // namespace
}  // namespace talvoran::test
