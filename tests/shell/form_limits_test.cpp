/*
 * Types values too large for their columns into two forms, a note for the patient list and a
 * receipt, and checks three things for each: the message, the mark on the field and a database
 * that holds nothing new.
 */
#include <gmock/gmock.h>

#include "support/database_server.h"
#include "window_fixture.h"

namespace talvoran::test {
namespace {

/// What a form refuses before its save, in the real window against a real database.
class FormLimitsTest : public WindowTest {
protected:
    // Set while the fixture is built, so it is there before the test starts the program.
    FormLimitsTest() { database = DatabaseServer::shared().create_empty_database(); }
};

TEST_F(FormLimitsTest, ANoteAndAnAmountBeyondTheirColumnsAreRefusedBesideTheirFieldsAndNothingIsSaved) {
    const auto program = start();
    // Adds a helper to the page for buttons without an id, found by their trimmed text. The text
    // it throws reaches the test through evaluate as a failure that names the button; returning
    // true lets calls be chained with &&.
    const auto page = attach(R"(
window.pressNamed = (name) => {
    const button = [...document.querySelectorAll('button')].find((each) => each.textContent.trim() === name);
    if (!button) throw 'no button ' + name;
    button.click();
    return true;
};)");
    set_administrator(*page);
    db().execute(
        "INSERT INTO pacienti (prijmeni, jmeno, rodne_cislo, pojistovna_kod) VALUES ('Nováková', 'Jana', "
        "'855501/1234', '111')");
    log_in(*page);

    // A list note of 10,000 signs: the list keeps 255.
    wait_for(*page, "!!document.querySelector('[data-patient]')");
    page->evaluate("press('[data-patient]') && pressNamed('Poznámka v seznamu…')");
    wait_for(*page, "!!document.getElementById('list-note')");
    // "ř" takes two bytes in UTF-8, while the limit in the message counts characters.
    page->evaluate("type('#list-note', 'ř'.repeat(10000))");
    page->evaluate("document.getElementById('list-note').closest('form').querySelector('[type=submit]').click()");
    wait_for(*page, "shows('#list-note-error', 'Nejvýše 255 znaků')");
    EXPECT_EQ(page->evaluate("document.getElementById('list-note').getAttribute('aria-invalid')"), "true");
    // The field keeps the full text: the form refuses it and does not cut it to the 255 that would
    // fit.
    EXPECT_EQ(page->evaluate("document.getElementById('list-note').value.length"), 10000);
    pictures(*page, "list-note-refused");
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM pacienti WHERE poznamka_seznam IS NOT NULL"), 0);

    // A receipt of an amount beyond what its total takes.
    page->evaluate("pressNamed('Zrušit') && press('#open-patient')");
    wait_for(*page, "!!document.getElementById('tab-cash')");
    page->evaluate("press('#tab-cash')");
    wait_for(*page, "ready('#new-receipt')");
    page->evaluate("press('#new-receipt')");
    wait_for(*page, "!!document.getElementById('receipt-form')");
    page->evaluate(
        "type('[name=purpose-0]', 'Výpis ze zdravotní dokumentace') && "
        "type('[name=amount-0]', '99999999999999999999')");
    // While the amount cannot be taken, the total shows a dash instead of a sum.
    EXPECT_TRUE(page->evaluate("shows('#receipt-form', 'Celkem: —')").get<bool>());
    page->evaluate("press('#save-receipt')");
    // The digits are grouped by no-break spaces, so ordinary spaces here would not match.
    wait_for(*page, "shows('#receipt-form [role=alert]', 'Řádek 1: Nejvýše 9\u00a0999\u00a0999\u00a0999,99.')");
    // The focus must move from the save button to the refused field.
    wait_for(*page, "document.activeElement === document.querySelector('[name=amount-0]')");
    EXPECT_EQ(page->evaluate("document.querySelector('[name=amount-0]').getAttribute('aria-invalid')"), "true");
    pictures(*page, "receipt-amount-refused");
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM pokladni_doklady"), 0);
}

}  // namespace
}  // namespace talvoran::test
