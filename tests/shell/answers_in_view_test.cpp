/*
 * Drives the program through its real window with page scripts and checks that what a press or a
 * typed search brings up is also scrolled into view. Two scenario bodies live in a shared fixture
 * and run on a 1024x640 and a 1440x880 desktop, while the picker test runs on 1366x768. Each
 * scenario starts the program, attaches with the in-view helper, sets up the administrator and
 * logs in before anything else. After that it alternates presses with waits, because a press needs
 * the element that the step before it brought up.
 */
#include <gmock/gmock.h>

#include "support/database_server.h"
#include "window_fixture.h"

// What answers a press comes into view on a small screen, whatever lay in view when it was pressed.
namespace talvoran::test {
namespace {

// Keeps the scenario bodies apart from the screen size, so a step changed in one of them has to
// hold at both 640 and 880 pixels of height.
class AnswersInViewTest : public WindowTest {
protected:
    // GoogleTest builds a new fixture object for each test, so no test sees another's patients or
    // templates, and counts such as exactly one patient row hold.
    AnswersInViewTest() { database = DatabaseServer::shared().create_empty_database(); }

    void month_end_and_single_batch();
    void template_refused_beside_its_list();
};

class SmallScreenAnswersTest : public AnswersInViewTest {
protected:
    // GoogleTest finds this static by name in the fixture class and calls it once, before the
    // suite's first fixture is constructed. The desktop is therefore shared by the suite's tests,
    // and another size needs a class of its own.
    static void SetUpTestSuite() { desktop = new Desktop(1024, 640); }
};

class LargeScreenAnswersTest : public AnswersInViewTest {
protected:
    static void SetUpTestSuite() { desktop = new Desktop(1440, 880); }
};

class PracticeScreenAnswersTest : public AnswersInViewTest {
protected:
    static void SetUpTestSuite() { desktop = new Desktop(1366, 768); }
};

// A picker's answer to what is typed, here that its codebook is empty, comes into view above the form's button bar.
TEST_F(PracticeScreenAnswersTest, APickersMessageStandsAboveTheButtonBar) {
    const auto program = start();
    const auto page = attach(in_view_helper);
    set_administrator(*page);
    log_in(*page);
    page->evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Nováková', firstName: 'Jana',
        birthNumber: '8555011234', insuranceCode: '111', phone: '', email: '', allergies: ''}}).then(() => true))");
    // The patient came from a direct command, not from the screen, so the list is left and opened
    // again to be read with the new row. Waiting for the other screen keeps the second press from
    // overtaking the first.
    page->evaluate("press('#menu-running_sick_leaves')");
    wait_for(*page, "!!document.getElementById('running-sick-leaves')");
    page->evaluate("press('#menu-patients')");
    wait_for(*page, "document.querySelectorAll('[data-patient]').length === 1");
    page->evaluate("press('[data-patient]') && press('#open-patient')");
    wait_for(*page, "ready('#new-visit')");
    page->evaluate("press('#new-visit')");
    wait_for(*page, "!!document.getElementById('procedure-search')");
    // Scrolled as a person scrolls to the search: just far enough that it stands above the bar.
    page->evaluate(R"((() => {
        const input = document.getElementById('procedure-search');
        const body = input.closest('.workspace-body');
        const bar = body.querySelector('form > .actions');
        input.scrollIntoView({block: 'end'});
        body.scrollTop += input.getBoundingClientRect().bottom - bar.getBoundingClientRect().top + 4;
        return search('#procedure-search', 'kontrola');
    })())");
    // With the input's bottom at 700 and the bar's top at 650, the script above scrolls by 54 and
    // leaves the input ending at 646, 4 pixels above a bar that stays put. Hardly any room remains
    // below the input, so the message is seen only if the program scrolls further.
    wait_for(*page, "!!document.getElementById('procedure-search-empty')");
    EXPECT_THAT(text_of(*page, "#procedure-search-empty"), testing::HasSubstr("Číselník výkonů je prázdný"));
    // Being in the document and being in view are waited for separately, since the scroll may
    // follow the drawing of the message.
    wait_for(*page, "inView('#procedure-search-empty')");
    pictures(*page, "picker-empty-codebook");
    close(*program);
}

TEST_F(SmallScreenAnswersTest, TheMonthsEndAndASingleBatchShowWhatTheyMadeOrWhyNot) {
    month_end_and_single_batch();
}

TEST_F(LargeScreenAnswersTest, TheMonthsEndAndASingleBatchShowWhatTheyMadeOrWhyNot) {
    month_end_and_single_batch();
}

TEST_F(SmallScreenAnswersTest, ATemplatesRefusalAndItsListAsStoredAreSeenTogether) {
    template_refused_beside_its_list();
}

TEST_F(LargeScreenAnswersTest, ATemplatesRefusalAndItsListAsStoredAreSeenTogether) {
    template_refused_beside_its_list();
}

// A compounded template's save refused over another workstation's change: the refusal beside the button and the
// list above the form, which shows what is stored, are in view at once.
void AnswersInViewTest::template_refused_beside_its_list() {
    const auto program = start();
    const auto page = attach(in_view_helper);
    set_administrator(*page);
    log_in(*page);
    // The four commands run side by side, so the order in which the templates are stored is not
    // fixed. Later steps therefore find the row by the text 'Pasta', which only one of the three
    // names contains.
    page->evaluate(R"(Promise.all([talvoran.invoke('create_patient', {input: {lastName: 'Nováková', firstName: 'Jana',
        birthNumber: '8555011234', insuranceCode: '111', phone: '', email: '', allergies: ''}}),
        ...['Mast na ekzém', 'Pasta na opruzeniny', 'Roztok na kloktání'].map((name) =>
            talvoran.invoke('save_magistraliter_template', {item: {id: 0, name, formula: 'Rp. Ung. leniens ad 100,0',
                dosageDs: '2x denně', quantity: '1', reimbursementType: 'Základní', notes: ''}}))]).then(() => true))");
    // The patient list read again, with the patient.
    page->evaluate("press('#menu-running_sick_leaves')");
    wait_for(*page, "!!document.getElementById('running-sick-leaves')");
    page->evaluate("press('#menu-patients')");
    wait_for(*page, "!!document.querySelector('[data-patient]')");
    page->evaluate("press('[data-patient]') && press('#open-patient')");
    wait_for(*page, "ready('#tab-prescriptions')");
    page->evaluate("press('#tab-prescriptions')");
    wait_for(*page, "ready('#magistraliter-templates')");
    page->evaluate("press('#magistraliter-templates')");
    wait_for(*page, "!!document.querySelector('#template-list [role=option]')");
    // The event bubbles so that a handler on the list as well as one on the row receives it. The
    // closing true gives the evaluation a plain result.
    page->evaluate(
        "[...document.querySelectorAll('#template-list [role=option]')].find((row) => row.textContent.includes("
        "'Pasta')).dispatchEvent(new MouseEvent('dblclick', {bubbles: true})); true");
    wait_for(*page, "!!document.querySelector('#template-form [name=dosageDs]')");
    // This has to happen after the form has loaded and before it is saved. The form was opened
    // with 2x, the database now holds 1x and 3x is typed next, so the save meets a value that is
    // neither the one loaded nor the one typed.
    db().execute("UPDATE magistraliter_sablony SET davkovani_ds = '1x denně' WHERE nazev = 'Pasta na opruzeniny'");
    page->evaluate("type('#template-form [name=dosageDs]', '3x denně')");
    // Pressed where a person reaches the button: scrolled just far enough to see it.
    page->evaluate("document.getElementById('save-template').scrollIntoView({block: 'end'}); press('#save-template')");
    wait_for(*page, "!!document.querySelector('#template-form .error')");
    // The refusal has to quote 1x, which only the database holds at this point, and not the 2x the
    // form was opened with.
    EXPECT_THAT(text_of(*page, "#template-form .error"),
                testing::HasSubstr("Pole „Dávkování (D.S.)“ mezitím změnila jiná stanice: nyní obsahuje „1x denně“."));
    wait_for(*page, "inView('#template-form .error')");
    // Kept as an expression and not as a found element, so each evaluation looks the row up anew
    // even if the list has been drawn again.
    const std::string stored_row =
        "[...document.querySelectorAll('#template-list [role=option]')].find((row) => row.textContent.includes("
        "'Pasta'))";
    wait_for(*page, stored_row + ".textContent.includes('1x denně')");
    // The row is known only by its text while inView is given a selector, so the row gets an id
    // first. This is a single check without waiting: the row must be visible in the position where
    // the refusal was found in view.
    EXPECT_EQ(page->evaluate("(() => { const row = " + stored_row +
                             "; row.id = 'refused-template-row'; return inView('#refused-template-row'); })()"),
              true)
        << "the list beside the refused template is out of view";
    // Asked again after the row, because a scroll that brought the row in could have pushed the
    // refusal out.
    EXPECT_EQ(page->evaluate("inView('#template-form .error')"), true);
    pictures(*page, "template-refused-beside-list");
    // The second save uses the text still in the form. It goes through because the refusal has
    // already shown the stored 1x, and the database must end with 3x.
    page->evaluate("press('#save-template')");
    wait_for(*page, "!document.getElementById('template-form')");
    EXPECT_EQ(
        db().one<std::string>("SELECT davkovani_ds FROM magistraliter_sablony WHERE nazev = 'Pasta na opruzeniny'"),
        "3x denně");
    close(*program);
}

void AnswersInViewTest::month_end_and_single_batch() {
    const auto program = start();
    const auto page = attach(in_view_helper);
    set_administrator(*page);
    log_in(*page);
    db().execute("INSERT INTO cis_vykony (kod, nazev, body) VALUES ('09543', 'Kontrola', 30)");
    db().execute("UPDATE pracoviste SET icz = '21345678', icp = '21345001' WHERE id = 1");

    page->evaluate("press('#menu-billing')");
    wait_for(*page, "!!document.getElementById('batch-list-screen')");
    page->evaluate("press('#open-month-end')");
    wait_for(*page, "document.querySelectorAll('#bulk-insurers input').length >= 2");
    page->evaluate("type('#month-end [name=year]', '2026') && type('#month-end [name=month]', '11')");
    // Every workplace box is ticked by its own value, so no workplace id is assumed.
    page->evaluate(
        "tick('#bulk-insurers', ['111']) && tick('#bulk-types', ['98']) && tick('#bulk-kinds', ['1']) && "
        "tick('#bulk-workplaces', [...document.querySelectorAll('#bulk-workplaces input')].map((box) => box.value))");
    // Pressed where a person reaches the button: scrolled just far enough to see it.
    const std::string press_run =
        "document.getElementById('run-bulk').scrollIntoView({block: 'end'}); press('#run-bulk')";
    page->evaluate(press_run);
    WindowTest::confirm(*page);
    // No care is recorded yet, so this run has a result without a batch. The paragraph is looked
    // for here, and the batch link after the second run.
    wait_for(*page, "!!document.querySelector('#bulk-result')");
    wait_for(*page, "inView('#bulk-result p')");
    pictures(*page, "month-end-nothing");

    // One batch of a month without care is refused, and the refusal is seen.
    page->evaluate("press('#open-single-batch')");
    wait_for(*page, "ready('#create-batch')");
    page->evaluate("type('#batch-form [name=year]', '2026') && type('#batch-form [name=month]', '10')");
    page->evaluate("document.getElementById('create-batch').scrollIntoView({block: 'end'}); press('#create-batch')");
    wait_for(*page, "!!document.querySelector('#batch-form .error')");
    EXPECT_THAT(text_of(*page, "#batch-form .error"), testing::HasSubstr("není co vyúčtovat"));
    wait_for(*page, "inView('#batch-form .error')");
    pictures(*page, "single-batch-refused");

    // The visit is chained to the patient because it needs the new id. Its date lies in November
    // 2026, the month of the second run.
    page->evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Nováková', firstName: 'Jana',
        birthNumber: '8555011234', insuranceCode: '111', phone: '', email: '', allergies: ''}}).then((patient) =>
        talvoran.invoke('create_patient_visit', {input: {patientId: patient.id, workplaceId: 1, date: '2026-11-05',
            primaryDiagnosis: 'I10', dekurz: 'Kontrola tlaku.', procedures: [{code: '09543', count: 2}]}}))
        .then(() => true))");
    page->evaluate("press('#open-month-end')");
    // The year and month typed into the single batch form are unsaved, so leaving it raises a
    // question. The call both answers it and returns its wording.
    EXPECT_THAT(WindowTest::confirm(*page), testing::HasSubstr("Neuložené změny"));
    wait_for(*page, "document.querySelectorAll('#bulk-insurers input').length >= 2");
    // The boxes are not ticked again, so this run works with whatever is ticked when the month's
    // end opens anew.
    page->evaluate("type('#month-end [name=year]', '2026') && type('#month-end [name=month]', '11')");
    page->evaluate(press_run);
    WindowTest::confirm(*page);
    wait_for(*page, "!!document.querySelector('#bulk-result [data-batch]')");
    wait_for(*page, "inView('#bulk-result [data-batch]')");
    pictures(*page, "month-end-made");
    close(*program);
}

}  // namespace
}  // namespace talvoran::test
