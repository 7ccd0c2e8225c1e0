/*
 * Drives the running program's window through page scripts and checks the outcome in the form, the
 * message shown and the database row. The fixture gives a test its own empty database, starts the
 * program, attaches to its page and logs in; rows are then seeded by SQL or through the page's own
 * commands, and the patient's card is opened on a tab. Page work is asynchronous, so a step that
 * changes the screen is followed by a wait for what it should bring, and the database is read
 * after that wait. The tests share no data, which is why they can count the rows of a whole table.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "support/database_server.h"
#include "window_fixture.h"

// The card's registrations, pregnancies, contacts, dental cross, the care recorded outside a visit and the assessment's
// addressees, as a person works them in the real window against the real database.
namespace talvoran::test {
namespace {

using testing::HasSubstr;
using json = nlohmann::json;

/// A double click on a row of a list opens it in its form.
constexpr char row_helpers[] = R"(
window.openRow = (selector) => {
    const row = document.querySelector(selector);
    if (!row) throw 'no ' + selector;
    row.dispatchEvent(new MouseEvent('dblclick', {bubbles: true}));
    return true;
};
window.valueOf = (selector) => document.querySelector(selector)?.value ?? null;
)";

/// A form's check that refuses what was typed, then the form saved once the value is mended.
struct Refusal {
    // Tab name without its prefix: "contacts" becomes the element id "tab-contacts" in open_tab.
    const char* tab;
    // A selector with its leading '#', since it is passed to press as it stands; the existence
    // check strips that sign.
    const char* add;
    // A bare element id with no '#', because it goes to getElementById as well as into selectors
    // that add the sign themselves.
    const char* form;
    // The name attribute of the input whose value is to be refused, looked up inside the form and
    // not in the whole page.
    const char* field;
    const char* refused;
    // Text looked for in the form's .field-error element, so it must suit the refused value: "abc"
    // in hb brings "Zadejte číslo".
    const char* error;
    const char* mended;
    // A second input of the same form, filled together with the refused one to show that a refusal
    // does not empty the rest.
    const char* kept_field;
    const char* kept;
    const char* save;
};

// Shared steps of the tests below. Several methods repeat a base method's name with the page
// already filled in, so a test can write wait_for(expression) and text_of(selector). They use page
// without checking it, so start() has to come first.
class CardRecordsTest : public WindowTest {
protected:
    // The database has to exist before start() runs the program. GoogleTest builds a new fixture
    // object for a test, so the rows of one test cannot reach the counts of another.
    CardRecordsTest() { database = DatabaseServer::shared().create_empty_database(); }

    // Hides the base method of the same name, hence the qualified call. The order matters: the
    // page can be attached once the program runs, the administrator is set through that page, and
    // the login comes after it. The row helpers go in with attach, so openRow and valueOf are
    // there for the later steps.
    void start() {
        program = WindowTest::start();
        page = attach(row_helpers);
        set_administrator(*page);
        log_in(*page);
    }

    // Creates the patient by calling the page's command directly, not by filling in the form, as
    // these tests are about the card. The input is built as JSON, so names with diacritics or
    // quotes need no escaping by hand. The result is the new patient's id, which the SQL of the
    // tests uses as pacient_id.
    std::int64_t create_patient(const std::string& last, const std::string& first, const std::string& birth_number,
                                const std::string& sex) {
        const json input = {{"lastName", last}, {"firstName", first},     {"birthNumber", birth_number},
                            {"sex", sex},       {"insuranceCode", "111"}, {"phone", ""},
                            {"email", ""},      {"allergies", ""}};
        return page
            ->evaluate("talvoran.invoke('create_patient', {input: " + input.dump() + "}).then((created) => created.id)")
            .get<std::int64_t>();
    }

    /// The patient found in the list and opened on one tab of the card.
    void open_patient_on(const std::string& search, const std::string& tab) {
        // The list reads the patients when it is shown: away and back, as a person would.
        page->evaluate("press('#menu-running_sick_leaves')");
        // Waits until the other view is really there; otherwise the next press could come before
        // the patients' list was left.
        wait_for("!!document.getElementById('running-sick-leaves')");
        page->evaluate("press('#menu-patients')");
        wait_for("!!document.getElementById('search')");
        page->evaluate("type('#search', " + json(search).dump() + ")");
        // Exactly one match is required, so the search text must single out one patient. It also
        // tells that the filtering is done, since the row pressed next is simply the first one
        // found.
        wait_for("document.querySelectorAll('[data-patient]').length === 1");
        // The row is pressed before the button, as the button opens the patient chosen in the
        // list; && runs the second press if the first one returned a true value.
        page->evaluate("press('[data-patient]') && press('#open-patient')");
        open_tab(tab);
    }

    // Waits for the tab's button first, because the card may still be loading when this is called.
    // It does not wait for the tab's content: the caller waits for the element it needs.
    void open_tab(const std::string& tab) {
        wait_for("!!document.getElementById('tab-" + tab + "')");
        page->evaluate("press('#tab-" + tab + "')");
    }

    /// The row of a list opened in its panel.
    void open_row(const std::string& list, std::int64_t id, const std::string& form) {
        // For the list "#contacts" and id 5 the script is openRow('#contacts [data-key="5"]').
        // openRow throws when there is no such row, so the row must be listed by now.
        page->evaluate(fmt::format("openRow('{} [data-key=\"{}\"]')", list, id));
        wait_for("!!document.getElementById('" + form + "')");
    }

    // Runs one Refusal through its whole course: open the form, type a bad value and a good one,
    // save, see the refusal with both values still typed, mend the bad one and save again. It
    // leaves one new row in the database, which the caller checks.
    void refuse_then_save(const Refusal& step) {
        // Names the form in a failure message, as the same lines run for several forms.
        SCOPED_TRACE(step.form);
        open_tab(step.tab);
        // add + 1 steps over the '#': "#add-contact" is looked up as the id "add-contact".
        wait_for(fmt::format("!!document.getElementById('{}')", step.add + 1));
        page->evaluate(fmt::format("press('{}')", step.add));
        wait_for(fmt::format("!!document.getElementById('{}')", step.form));
        // For the first step this gives "#registration-form [name=registrationDate]".
        const std::string field = fmt::format("#{} [name={}]", step.form, step.field);
        const std::string kept = fmt::format("#{} [name={}]", step.form, step.kept_field);
        // dump() turns selector and value into quoted JavaScript strings, so a value such as
        // "Druhé těhotenství" or one with quotes arrives unchanged. Both fields are filled before
        // saving, so that the refusal meets a form with something to lose.
        page->evaluate(fmt::format("type({}, {}) && type({}, {})", json(field).dump(), json(step.refused).dump(),
                                   json(kept).dump(), json(step.kept).dump()));
        page->evaluate(fmt::format("press('{}')", step.save));
        wait_for(fmt::format("shows('#{} .field-error', {})", step.form, json(step.error).dump()));
        pictures(std::string(step.form) + "-refused");
        // valueOf gives null for a missing input, so a form that closed or was built again without
        // the field fails here too.
        EXPECT_EQ(page->evaluate("valueOf(" + json(kept).dump() + ")"), step.kept);
        EXPECT_EQ(page->evaluate("valueOf(" + json(field).dump() + ")"), step.refused);
        page->evaluate(fmt::format("type({}, {})", json(field).dump(), json(step.mended).dump()));
        page->evaluate(fmt::format("press('{}')", step.save));
        // The form's disappearance is the sign that the save went through; reading the database
        // earlier could find the row not yet written.
        wait_for(fmt::format("!document.getElementById('{}')", step.form));
    }

    /// Answers the page's question with its second button; what it asked.
    std::string decline() {
        // The question appears some time after the press that caused it, so callers may call this
        // straight after that press.
        wait_for("!!document.getElementById('question-no')");
        // Read before answering, because the text goes away with the question.
        const auto asked = text_of("#question-text");
        page->evaluate("press('#question-no')");
        // Without this wait, a later wait for a question could be met by the one just answered.
        wait_for("!document.getElementById('question-no')");
        return asked;
    }

    using WindowTest::wait_for;
    // Declaring this overload would hide the base's version, which takes the page as well; the
    // using-declaration above keeps that one callable.
    void wait_for(const std::string& expression) const { wait_for(*page, expression); }
    std::string text_of(const std::string& selector) const { return WindowTest::text_of(*page, selector); }
    void pictures(const std::string& name) const { WindowTest::pictures(*page, name); }
    std::string confirm() const { return WindowTest::confirm(*page); }

    // Members are destroyed in reverse order, so the page declared below is released before the
    // process it talks to.
    std::unique_ptr<platform::Process> program;
    std::unique_ptr<DevTools> page;
};

// Takes one patient through four tabs in a row. Seeded rows stand beside rows made in the window,
// and their ids (billed, pregnancy, relative) tell the two apart: "id <> ?" finds the new row, "id
// = ?" the old one. The order of the sections matters, since later counts rely on what earlier
// ones added or deleted, and the patient is deleted at the very end.
TEST_F(CardRecordsTest, RegistrationsPregnanciesContactsAndTheDentalCrossKeepWhatTheyStore) {
    start();
    const auto patient = create_patient("Nováková", "Jana", "8555011234", "F");
    // Qualified because the variable's own name already hides the method inside its initializer.
    const Db db = WindowTest::db();
    // What a billing batch, a pregnancy taken over from the old card and a relative left in the records.
    db.execute(
        "INSERT INTO registrace_kapitace (pacient_id, pracoviste_id, datum_registrace, datum_ukonceni_registrace, "
        "dpob, drok, dcid) VALUES (?, 1, '2010-01-01', '2015-12-31', '0111', 2024, 7)",
        patient);
    // The highest id is the row just inserted, as nothing else writes to this table in between.
    // The cast gives a signed number to fit std::int64_t.
    const auto billed = db.one<std::int64_t>("SELECT CAST(MAX(id) AS SIGNED) FROM registrace_kapitace");
    db.execute(
        "INSERT INTO seznam_gravidit (pacient_id, poradi, zahajeni, preneseno) VALUES (?, 3, '2026-01-01', 'Karta "
        "2019')",
        patient);
    const auto pregnancy = db.one<std::int64_t>("SELECT CAST(MAX(id) AS SIGNED) FROM seznam_gravidit");
    // A visit of type G tied to the pregnancy, with its week left empty, so that a week found
    // there later must have been counted by the program.
    db.execute(
        "INSERT INTO navstevy (pacient_id, datum, typ_navstevy, seznam_gravidit_id, tyden) "
        "VALUES (?, '2026-03-28', 'G', ?, '')",
        patient, pregnancy);
    db.execute(
        "INSERT INTO pacient_kontakty (pacient_id, prijmeni, jmeno, status) VALUES (?, 'Novák', 'Karel', "
        "'Neaktivní')",
        patient);
    const auto relative = db.one<std::int64_t>("SELECT CAST(MAX(id) AS SIGNED) FROM pacient_kontakty");
    // The search is typed without capitals or accents and still has to find "Nováková".
    open_patient_on("novakova", "registrations");

    // Each form refuses beside its field what the program would store as nothing, and keeps the rest typed.
    const Refusal refusals[] = {
        {"registrations", "#add-registration", "registration-form", "registrationDate", "31.2.2026",
         "v kalendáři neexistuje", "1.2.2026", "terminationDate", "31.12.2027", "#save-registration"},
        {"pregnancies", "#add-pregnancy", "pregnancy-form", "hb", "abc", "Zadejte číslo", "11,5", "popis",
         "Druhé těhotenství", "#save-pregnancy"},
        {"contacts", "#add-contact", "contact-form", "lastName", " ", "Vyplňte pole „Příjmení“.", "Nováková", "phone",
         "603111222", "#save-contact"},
    };
    // Runs after the seeding, so the new rows are added next to existing ones: the pregnancy
    // seeded with number 3 makes the new one number 4.
    for (const auto& step : refusals) refuse_then_save(step);
    // CONCAT gives NULL if any part is NULL, so the possibly empty dcid is replaced by '-'. The
    // expected text shows both dates stored as typed, 1.2.2026 as 2026-02-01, and no batch mark on
    // a new registration.
    EXPECT_EQ(db.one<std::string>("SELECT CONCAT(datum_registrace, '|', datum_ukonceni_registrace, '|', "
                                  "COALESCE(dcid, '-')) FROM registrace_kapitace WHERE id <> ?",
                                  billed),
              "2026-02-01|2027-12-31|-");
    // A new pregnancy follows the numbers already taken.
    EXPECT_EQ(
        db.one<std::string>("SELECT CONCAT(poradi, '|', hb, '|', popis) FROM seznam_gravidit WHERE id <> ?", pregnancy),
        "4|11.50|Druhé těhotenství");
    // The state was not typed: a new contact is stored as active, while the seeded one is
    // inactive.
    EXPECT_EQ(db.one<std::string>("SELECT CONCAT(telefon, '|', status) FROM pacient_kontakty WHERE id <> ?", relative),
              "603111222|Aktivní");

    // The billed registration changed: its batch mark stays, and the patient's dates follow the earliest one.
    open_tab("registrations");
    open_row("#registrations", billed, "registration-form");
    page->evaluate("type('#registration-form [name=terminationDate]', '30.6.2016')");
    pictures("registration-form");
    page->evaluate("press('#save-registration')");
    wait_for("!document.getElementById('registration-form')");
    // Only the end date was typed; the three mark values must come back exactly as seeded.
    EXPECT_EQ(db.one<std::string>("SELECT CONCAT(datum_ukonceni_registrace, '|', dpob, '|', drok, '|', dcid) "
                                  "FROM registrace_kapitace WHERE id = ?",
                                  billed),
              "2016-06-30|0111|2024|7");
    // Two registrations exist now, from 2010 and from 2026. The patient's end date must be
    // 2016-06-30 from the older one, not 2027-12-31 from the newer.
    EXPECT_EQ(db.one<std::string>(
                  "SELECT DATE_FORMAT(datum_ukonceni_registrace, '%Y-%m-%d') FROM pacienti WHERE id = ?", patient),
              "2016-06-30");
    // Emptying the mark bills the registration again: declined, nothing changes and the form stays.
    open_row("#registrations", billed, "registration-form");
    // The three values of the batch mark are emptied together, and the later query expects the
    // three columns to be NULL together, not empty text or zero.
    page->evaluate(
        "type('#registration-form [name=dpob]', '') && type('#registration-form [name=drok]', '') && "
        "type('#registration-form [name=dcid]', '')");
    page->evaluate("press('#save-registration')");
    EXPECT_THAT(decline(), HasSubstr("znovu vyúčtována"));
    // The emptied field still being empty shows that the no brought back the form as typed, not
    // the stored 7.
    wait_for("valueOf('#registration-form [name=dcid]') === ''");
    EXPECT_EQ(db.one<std::string>("SELECT CAST(dcid AS CHAR) FROM registrace_kapitace WHERE id = ?", billed), "7");
    // The same form is saved a second time without typing anything again, this time with the
    // question accepted.
    page->evaluate("press('#save-registration')");
    confirm();
    wait_for("!document.getElementById('registration-form')");
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM registrace_kapitace WHERE id = ? AND dpob IS NULL AND drok "
                                   "IS NULL AND dcid IS NULL",
                                   billed),
              1);
    // Two rows are in the table, so leaving out the billed one gives exactly the registration
    // added by the first refusal step.
    const auto added = db.one<std::int64_t>("SELECT CAST(id AS SIGNED) FROM registrace_kapitace WHERE id <> ?", billed);
    open_row("#registrations", added, "registration-form");
    page->evaluate("press('#delete-registration')");
    // The question must name the right registration: 01.02.2026 is the start date of the added
    // one, the seeded one starts in 2010.
    EXPECT_THAT(confirm(), HasSubstr("01.02.2026"));
    wait_for("!document.getElementById('registration-form')");
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM registrace_kapitace"), 1);

    // The old pregnancy changed keeps its number and its carried-over note; its visit's week is counted anew.
    open_tab("pregnancies");
    open_row("#pregnancies", pregnancy, "pregnancy-form");
    // The carried-over note is shown in the form but is not among the fields typed here; the check
    // after saving makes sure it is not lost.
    wait_for("shows('#pregnancy-form', 'Přeneseno: Karta 2019')");
    page->evaluate("type('#pregnancy-form [name=tp]', '8.10.2026')");
    pictures("pregnancy-form");
    page->evaluate("press('#save-pregnancy')");
    wait_for("!document.getElementById('pregnancy-form')");
    EXPECT_EQ(db.one<std::string>("SELECT CONCAT(poradi, '|', tp, '|', preneseno) FROM seznam_gravidit WHERE id = ?",
                                  pregnancy),
              "3|2026-10-08|Karta 2019");
    // Worked out: the term 8 October 2026 less 280 days is 1 January 2026, the same day as the
    // seeded start. The visit of 28 March is 86 days later, that is 12 weeks and 2 days, stored as
    // "12 + 2".
    EXPECT_EQ(db.one<std::string>("SELECT tyden FROM navstevy WHERE seznam_gravidit_id = ?", pregnancy), "12 + 2");
    // Deleting it takes its pregnancy visit along: the question names it.
    open_row("#pregnancies", pregnancy, "pregnancy-form");
    page->evaluate("press('#delete-pregnancy')");
    // The number in brackets is the count of visits to go: the one seeded above.
    EXPECT_THAT(confirm(), HasSubstr("návštěvy (1)"));
    wait_for("!document.getElementById('pregnancy-form')");
    // The pregnancy with number 4, made by the refusal step, has to survive; the visit table is
    // empty because its single row belonged to the deleted one.
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM seznam_gravidit"), 1);
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM navstevy"), 0);

    // The relative's telephone changed: the same row, its state as it was.
    open_tab("contacts");
    open_row("#contacts", relative, "contact-form");
    // The form must load the stored state. If it started from the default for new contacts, saving
    // a telephone number would turn the relative active.
    EXPECT_EQ(page->evaluate("valueOf('#contact-form [name=status]')"), "Neaktivní");
    page->evaluate("type('#contact-form [name=phone]', '604000111')");
    pictures("contact-form");
    page->evaluate("press('#save-contact')");
    wait_for("!document.getElementById('contact-form')");
    EXPECT_EQ(db.one<std::string>("SELECT CONCAT(telefon, '|', status) FROM pacient_kontakty WHERE id = ?", relative),
              "604000111|Neaktivní");
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM pacient_kontakty"), 2);
    open_row("#contacts", relative, "contact-form");
    page->evaluate("press('#delete-contact')");
    EXPECT_THAT(confirm(), HasSubstr("Novák"));
    wait_for("!document.getElementById('contact-form')");
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM pacient_kontakty WHERE id = ?", relative), 0);

    // The dental cross: a mark from the list on the state, one typed on the proposed treatment, then cleared.
    open_tab("dental-cross");
    wait_for("!!document.getElementById('dental-cross')");
    // The button may not be there, hence the optional call; the wait that follows decides whether
    // the cross is shown.
    page->evaluate("document.getElementById('show-dental-cross')?.click(); true");
    wait_for("!!document.querySelector('[data-tooth=\"1-za8\"]')");
    // The mark is taken from the codebook, so the test does not depend on which marks it holds.
    // Empty ones are left out, as they could not be told from a blank tooth.
    const auto mark = db.one<std::string>("SELECT znak FROM stom_znacky WHERE znak <> '' ORDER BY poradi LIMIT 1");
    page->evaluate("press('[data-tooth=\"1-za8\"]')");
    wait_for("document.querySelectorAll('#tooth-mark .tooth-marks button').length > 0");
    pictures("dental-cross");
    // The buttons' text begins with the mark and a space. The space is part of the comparison, so
    // that a mark K would not pick a button starting with K1.
    page->evaluate(
        fmt::format("[...document.querySelectorAll('#tooth-mark .tooth-marks button')].find((b) => "
                    "b.textContent.startsWith({})).click(); true",
                    json(mark + " ").dump()));
    wait_for(fmt::format("textOf('[data-tooth=\"1-za8\"]') === {}", json(mark).dump()));
    EXPECT_EQ(db.one<std::string>("SELECT za8 FROM zubni_kriz WHERE pacient_id = ? AND kriz = 1 AND line = 1", patient),
              mark);
    page->evaluate("press('#cross-2')");
    // A dot stands for a tooth without a mark. Seeing it on the tooth just marked proves that the
    // second cross is on screen and that the first one's mark did not pass over to it.
    wait_for("textOf('[data-tooth=\"1-za8\"]') === '·'");
    page->evaluate("press('[data-tooth=\"2-zb3\"]')");
    // The heading must name the newly pressed tooth before anything is typed, or the mark could go
    // to the one chosen before.
    wait_for("textOf('#tooth-mark strong') === 'Zub dolní vpravo 3'");
    page->evaluate("type('#tooth-mark-text', 'K12')");
    page->evaluate("press('#set-tooth-mark')");
    wait_for("textOf('[data-tooth=\"2-zb3\"]') === 'K12'");
    EXPECT_EQ(db.one<std::string>("SELECT zb3 FROM zubni_kriz WHERE pacient_id = ? AND kriz = 2 AND line = 2", patient),
              "K12");
    // Pressed without choosing the tooth again: it stays selected after its mark is set.
    page->evaluate("press('#clear-tooth-mark')");
    wait_for("textOf('[data-tooth=\"2-zb3\"]') === '·'");
    // Clearing empties the column to NULL and leaves the row in place, so the count stays 1.
    EXPECT_EQ(
        db.one<std::int64_t>(
            "SELECT COUNT(*) FROM zubni_kriz WHERE pacient_id = ? AND kriz = 2 AND line = 2 AND zb3 IS NULL", patient),
        1);
    // A patient removed at another workstation meanwhile: the refusal beside the cross, the typed mark kept.
    db.execute("DELETE FROM pacienti WHERE id = ?", patient);
    page->evaluate("press('#cross-3')");
    // Waits for the third tab to be selected, since its blank teeth look the same as blank ones of
    // the second cross.
    wait_for("document.getElementById('cross-3').getAttribute('aria-selected') === 'true'");
    page->evaluate("press('[data-tooth=\"1-zb1\"]')");
    // The empty text is waited for as well, so that the X is typed into the field of this tooth
    // and not over a leftover from another one.
    wait_for("textOf('#tooth-mark strong') === 'Zub horní vpravo 1' && valueOf('#tooth-mark-text') === ''");
    page->evaluate("type('#tooth-mark-text', 'X')");
    page->evaluate("press('#set-tooth-mark')");
    wait_for("shows('#dental-cross .error', 'Pacienta mezitím smazala jiná stanice; nic se neuložilo.')");
    pictures("dental-cross-refused");
    EXPECT_EQ(page->evaluate("valueOf('#tooth-mark-text')"), "X");
    close(*program);
}

// Another workstation deletes a visit that this one has listed: opening it says so, and says that its care stayed with
// the patient only where it had care.
TEST_F(CardRecordsTest, AVisitDeletedElsewhereTellsOfTheCareItLeftOnlyWhereItHadCare) {
    start();
    const auto patient = create_patient("Dvořák", "Petr", "7001011234", "M");
    WindowTest::db().execute("INSERT INTO cis_vykony (kod, nazev) VALUES ('09513', 'TELEFONICKÁ KONZULTACE')");
    // Adds a visit through the page's command and returns its id. The procedures are the one thing
    // that differs between the two visits of this test; an empty array makes a visit without care.
    const auto add_visit = [&](const std::string& date, const json& procedures) {
        const json input = {{"patientId", patient},
                            {"workplaceId", 1},
                            {"date", date},
                            {"time", "08:30"},
                            {"primaryDiagnosis", "J06.9"},
                            {"dekurz", "Kontrola"},
                            {"procedures", procedures}};
        return page
            ->evaluate("talvoran.invoke('create_patient_visit', {input: " + input.dump() + "}).then((v) => v.id)")
            .get<std::int64_t>();
    };
    const auto with_care = add_visit("2026-12-01", json::array({{{"code", "09513"}, {"count", 1}}}));
    const auto without_care = add_visit("2026-12-02", json::array());
    open_patient_on("dvorak", "visits");
    // Both visits must be listed before one is deleted, because the test needs a list that still
    // shows a visit the database no longer has.
    wait_for("document.querySelectorAll('#visit-list [data-visit]').length === 2");

    // Deletes the visit behind the list's back, presses its edit button in the list and returns
    // the message shown on the card.
    const auto deleted_elsewhere = [&](std::int64_t visit) {
        // Calling the command directly skips the window's own deletion, so the list is not told,
        // much as if another workstation did it. Doubled braces are fmt's escape: for visit 7 the
        // argument reads {visitId: 7}.
        page->evaluate(fmt::format("talvoran.invoke('delete_patient_visit', {{visitId: {}}}).then(() => true)", visit));
        page->evaluate(fmt::format("press('[data-edit=\"{}\"]')", visit));
        // Both signs are needed: the row gone shows that the list was read again, the error that
        // the user was told why. The row is looked up by this visit's id, so a message from the
        // first call alone cannot satisfy the second.
        wait_for(
            fmt::format("!document.querySelector('[data-visit=\"{}\"]') && "
                        "!!document.querySelector('#patient-card .area-main > .error')",
                        visit));
        return text_of("#patient-card .area-main > .error");
    };
    // The visit without care goes first; its message must say nothing of care left behind.
    EXPECT_EQ(deleted_elsewhere(without_care),
              "Návštěvu ze dne 02.12.2026 mezitím smazala jiná stanice. Seznam návštěv je načten znovu.");
    pictures("visit-deleted-elsewhere-without-care");
    EXPECT_EQ(deleted_elsewhere(with_care),
              "Návštěvu ze dne 01.12.2026 mezitím smazala jiná stanice; její péče (1 výkon) zůstala pacientovi jako "
              "péče mimo návštěvu v záložce Výkony a materiál. Seznam návštěv je načten znovu.");
    pictures("visit-deleted-elsewhere-with-care");
    // Deleting a visit keeps its procedure and cuts the link: the row stays with navsteva_id NULL,
    // which makes it care outside a visit.
    EXPECT_EQ(WindowTest::db().one<std::int64_t>("SELECT COUNT(*) FROM ambulantni_vykony WHERE navsteva_id IS NULL"),
              1);
    close(*program);
}

// Another visit opened over what was typed into a visit's form asks first: a no keeps the typing, a yes shows the
// other visit as stored.
TEST_F(CardRecordsTest, AnotherVisitOpenedOverTypingAsksFirst) {
    start();
    const auto patient = create_patient("Dvořák", "Petr", "7001011234", "M");
    std::vector<std::int64_t> visits;
    // The two visits have different times, so the time field alone tells which of them the form
    // shows. The ids are kept in the same order: visits[0] is 08:30, visits[1] is 10:15.
    for (const auto& [date, time] : {std::pair{"2026-12-01", "08:30"}, std::pair{"2026-12-02", "10:15"}}) {
        const json input = {
            {"patientId", patient}, {"workplaceId", 1}, {"date", date}, {"time", time}, {"dekurz", "Kontrola"}};
        visits.push_back(
            page->evaluate("talvoran.invoke('create_patient_visit', {input: " + input.dump() + "}).then((v) => v.id)")
                .get<std::int64_t>());
    }
    open_patient_on("dvorak", "visits");
    wait_for("document.querySelectorAll('#visit-list [data-visit]').length === 2");
    // Presses and does not wait, as the outcome differs: the form opens at once or a question
    // comes first.
    const auto edit = [&](std::int64_t visit) { page->evaluate(fmt::format("press('[data-edit=\"{}\"]')", visit)); };
    edit(visits[0]);
    // Typing must wait until the first visit is loaded, or the loading could overwrite it.
    wait_for("valueOf('#visit-panel [name=time]') === '08:30'");
    page->evaluate("type('#visit-panel [name=bloodPressure]', '150/90')");
    edit(visits[1]);
    // decline() waits for the question too; here it has to be on screen already for the pictures.
    wait_for("!!document.getElementById('question-no')");
    pictures("visit-opened-over-typing");
    EXPECT_EQ(decline(), "Neuložené změny budou ztraceny. Pokračovat?");
    EXPECT_EQ(page->evaluate("valueOf('#visit-panel [name=time]')"), "08:30");
    EXPECT_EQ(page->evaluate("valueOf('#visit-panel [name=bloodPressure]')"), "150/90");
    // The same press again asks again: the earlier no must not be taken as leave to drop the
    // typing.
    edit(visits[1]);
    wait_for("!!document.getElementById('question-yes')");
    page->evaluate("press('#question-yes')");
    wait_for("valueOf('#visit-panel [name=time]') === '10:15'");
    // The typed 150/90 must not pass into the other visit's form, which has no blood pressure
    // stored.
    EXPECT_EQ(page->evaluate("valueOf('#visit-panel [name=bloodPressure]')"), "");
    pictures("visit-opened-after-yes");
    // Neither the no nor the yes may save anything. A comparison with NULL is not true in SQL, so
    // visits with NULL and with an empty pressure are both left out of the count.
    EXPECT_EQ(WindowTest::db().one<std::int64_t>("SELECT COUNT(*) FROM navstevy WHERE krevni_tlak <> ''"), 0);
    close(*program);
}

// Goes through care recorded without a visit and then the assessment for the same patient. The
// material table starts with one billed row at workplace 2, while rows made in the window get
// workplace 1, so the checks can tell whether a save moved or unmarked the billed row.
TEST_F(CardRecordsTest, CareOutsideAVisitAndTheAssessmentsAddressees) {
    start();
    const auto patient = create_patient("Dvořák", "Petr", "7001011234", "M");
    const Db db = WindowTest::db();
    db.execute("INSERT INTO cis_vykony (kod, nazev) VALUES ('09513', 'TELEFONICKÁ KONZULTACE')");
    db.execute("INSERT INTO cis_vzp_leky (kod, nazev) VALUES ('0012345', 'OBVAZ STERILNÍ')");
    // A dressing billed in a batch of the practice's second workplace.
    db.execute(
        "INSERT INTO ambulantni_zulp_zum (pacient_id, pracoviste_id, pojistovna_kod, datum, skupina, kod_polozky, "
        "mnozstvi, cena_uhrada, stav_vyuctovani, davka_rok, davka_cislo, doklad_cislo) "
        "VALUES (?, 2, '111', '2026-11-03', '1', '0012345', 1, 30, 'U', 2026, 5, 1)",
        patient);
    // Kept to tell the seeded dressing from the one added in the window, as both have the same
    // item code.
    const auto billed = db.one<std::int64_t>("SELECT CAST(MAX(id) AS SIGNED) FROM ambulantni_zulp_zum");
    open_patient_on("dvorak", "care");
    wait_for("!!document.getElementById('care-outside-visit')");

    // A procedure: a code of four digits refused beside its field, then picked from the codebook.
    page->evaluate("press('#add-procedure')");
    wait_for("!!document.getElementById('procedure-form')");
    page->evaluate("type('#procedure-form [name=code]', '0951') && type('#procedure-form [name=diagnosis]', 'J06.9')");
    page->evaluate("press('#save-procedure')");
    wait_for("shows('#procedure-form .field-error', 'Zadejte 5místný kód výkonu.')");
    // The diagnosis was typed together with the wrong code and must outlast the refusal.
    EXPECT_EQ(page->evaluate("valueOf('#procedure-form [name=diagnosis]')"), "J06.9");
    page->evaluate("search('#outside-procedure-search', '0951')");
    wait_for("!!document.querySelector('#outside-procedure-search-hits [role=option]')");
    page->evaluate("press('#outside-procedure-search-hits [role=option]')");
    // The picked hit replaces the refused 0951 with the full code; saving before that would send
    // the old text.
    wait_for("valueOf('#procedure-form [name=code]') === '09513'");
    pictures("procedure-form");
    page->evaluate("press('#save-procedure')");
    wait_for("!document.getElementById('procedure-form') && shows('#outside-procedures', '09513')");
    // The query has no condition because the table holds this single row. The count 1 and the
    // workplace 1 were not typed: they are what the form stores by default.
    EXPECT_EQ(db.one<std::string>("SELECT CONCAT(kod_vykonu, '|', pocet, '|', pracoviste_id) FROM ambulantni_vykony"),
              "09513|1|1");
    const auto procedure = db.one<std::int64_t>("SELECT CAST(id AS SIGNED) FROM ambulantni_vykony");
    open_row("#outside-procedures", procedure, "procedure-form");
    page->evaluate("press('#delete-procedure')");
    EXPECT_THAT(confirm(), HasSubstr("09513"));
    wait_for("!document.getElementById('procedure-form')");
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM ambulantni_vykony"), 0);

    // Material from the codebook with a typed price.
    page->evaluate("press('#add-material')");
    wait_for("!!document.getElementById('material-form')");
    page->evaluate("search('#outside-material-search', 'obvaz')");
    wait_for("!!document.querySelector('#outside-material-search-hits [role=option]')");
    page->evaluate("press('#outside-material-search-hits [role=option]')");
    wait_for("valueOf('#material-form [name=code]') === '0012345'");
    // The price is typed with a decimal comma and must be stored as 45.50; the quantity 2 comes
    // back as 2.000 from its column.
    page->evaluate("type('#material-form [name=quantity]', '2') && type('#material-form [name=priceKc]', '45,50')");
    pictures("material-form");
    page->evaluate("press('#save-material')");
    wait_for("!document.getElementById('material-form')");
    const auto added = db.one<std::int64_t>("SELECT CAST(id AS SIGNED) FROM ambulantni_zulp_zum WHERE id <> ?", billed);
    // A new item has no billing state, shown as '-', since a bare NULL would make the whole CONCAT
    // NULL.
    EXPECT_EQ(db.one<std::string>("SELECT CONCAT(skupina, '|', mnozstvi, '|', cena_uhrada, '|', pracoviste_id, '|', "
                                  "COALESCE(stav_vyuctovani, '-')) FROM ambulantni_zulp_zum WHERE id = ?",
                                  added),
              "1|2.000|45.50|1|-");
    // The billed dressing changed after the warning: still billed in its batch, at its own workplace.
    open_row("#outside-materials", billed, "material-form");
    wait_for("shows('#material-form .warning', 'vyúčtován')");
    page->evaluate("type('#material-form [name=quantity]', '3')");
    page->evaluate("press('#save-material')");
    EXPECT_THAT(confirm(), HasSubstr("je již vyúčtován"));
    wait_for("!document.getElementById('material-form')");
    // The quantity changes from 1 to 3 while the state U, batch 2026/5 and workplace 2 stay. A
    // form saving its defaults would have put workplace 1 there.
    EXPECT_EQ(db.one<std::string>("SELECT CONCAT(mnozstvi, '|', stav_vyuctovani, '|', davka_rok, '/', davka_cislo, "
                                  "'|', pracoviste_id) FROM ambulantni_zulp_zum WHERE id = ?",
                                  billed),
              "3.000|U|2026/5|2");
    open_row("#outside-materials", added, "material-form");
    page->evaluate("press('#delete-material')");
    confirm();
    wait_for("!document.getElementById('material-form')");
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM ambulantni_zulp_zum"), 1);
    // Under irregular care the program bills no material: its refusal beside the form, the form kept.
    db.execute("UPDATE pacienti SET nepravidelna_pece = 1 WHERE id = ?", patient);
    page->evaluate("press('#add-material')");
    // The flag was set directly in the database after the card was opened, and the form still
    // opens; the refusal comes at saving.
    wait_for("!!document.getElementById('material-form')");
    page->evaluate("type('#material-form [name=code]', '0012345')");
    page->evaluate("press('#save-material')");
    wait_for("shows('#material-form .error', 'nelze vykazovat ZULP / PZT')");
    pictures("material-refused");
    EXPECT_EQ(page->evaluate("valueOf('#material-form [name=code]')"), "0012345");
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM ambulantni_zulp_zum"), 1);
    // Closing the panel with a typed code in it asks about losing it, so the yes is needed before
    // the next tab can be opened.
    page->evaluate("press('#care-panel [aria-label=\"Zavřít panel\"]')");
    confirm();
    wait_for("!document.getElementById('material-form')");

    // The assessment's addressees: one more office added to the practice's list and chosen for the finding.
    open_tab("medical_reports");
    wait_for("!!document.getElementById('open-assessment')");
    page->evaluate("press('#open-assessment')");
    wait_for("document.querySelectorAll('#assessment-addressee option').length > 1");
    page->evaluate("press('#edit-addressees')");
    wait_for("!!document.getElementById('addressee-editor')");
    // Counted from the table rather than written as a number, so the test holds for any starting
    // list. The added office becomes number offices + 1, in the labels of its fields as well as in
    // poradi.
    const auto offices = db.one<std::int64_t>("SELECT COUNT(*) FROM adresy_posouzeni_zs");
    page->evaluate("press('#add-addressee')");
    const auto name_field = fmt::format("[aria-label=\"Název adresáta {}\"]", offices + 1);
    const auto address_field = fmt::format("[aria-label=\"Adresa adresáta {}\"]", offices + 1);
    wait_for("!!document.querySelector(" + json(name_field).dump() + ")");
    page->evaluate(fmt::format("type({}, 'OSSZ Pardubice')", json(name_field).dump()));
    // The doubled backslash leaves \n for JavaScript to turn into a line break; the expected text
    // further down has real line breaks, so the address must be stored as three lines.
    page->evaluate(fmt::format("type({}, 'Pardubice\\nPalackého 1\\n53002 Pardubice')", json(address_field).dump()));
    pictures("assessment-addressees");
    page->evaluate("press('#save-addressees')");
    wait_for("[...document.querySelectorAll('.notice')].some((n) => n.textContent.includes('Seznam adresátů uložen'))");
    EXPECT_EQ(db.one<std::string>("SELECT CONCAT(poradi, '|', adresa) FROM adresy_posouzeni_zs WHERE popis = 'OSSZ "
                                  "Pardubice'"),
              fmt::format("{}|Pardubice\nPalackého 1\n53002 Pardubice", offices + 1));
    // Removing every addressee asks first, as the list would fill itself again: declined, the list stays.
    page->evaluate(R"((async () => {
        for (let row; (row = document.querySelector('#addressee-editor .addressee-row button'));)
            row.click(), await new Promise((done) => setTimeout(done, 50));
        return true;
    })())");
    // The script above removes one row, then waits 50 ms and looks for the button again, so that
    // the editor can redraw in between. So far the rows are gone from the editor, not from the
    // database.
    wait_for("!document.querySelector('#addressee-editor .addressee-row')");
    page->evaluate("press('#save-addressees')");
    EXPECT_THAT(decline(), HasSubstr("Odebrat všechny adresáty"));
    // Still the seeded offices plus the added one: removal in the editor reaches the table by
    // saving, and that was declined.
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM adresy_posouzeni_zs"), offices + 1);
    // The button that opened the editor now closes it.
    page->evaluate("press('#edit-addressees')");
    wait_for("!document.getElementById('addressee-editor')");
    // The option is found by its text, as its value is not known here. Setting a select's value
    // from a script raises no event, so the change event is sent by hand for the page to notice
    // the choice.
    page->evaluate(R"((() => { const pick = document.getElementById('assessment-addressee');
        pick.value = [...pick.options].find((option) => option.text === 'OSSZ Pardubice').value;
        pick.dispatchEvent(new Event('change', {bubbles: true})); return true; })())");
    wait_for("shows('#assessment-form .addressee', 'Palackého 1')");
    // A request date that the calendar lacks is refused beside the finding, what was typed kept.
    page->evaluate(
        "type('[name=posouzeniZsVyzadano]', '31.2.2026') && type('[name=posouzeniZsKlinickyNalez]', 'Bez nálezu.')");
    // The saving is stopped by the impossible date 31 February, with a general message for the
    // form and a particular one beside the field.
    page->evaluate("press('#save-assessment')");
    wait_for("shows('#assessment-form .error', 'Opravte označená pole.')");
    EXPECT_THAT(text_of("#assessment-form .field-error"), HasSubstr("v kalendáři neexistuje"));
    // The field to mend comes into view, far above the button.
    wait_for("document.activeElement?.name === 'posouzeniZsVyzadano'");
    EXPECT_EQ(page->evaluate("valueOf('[name=posouzeniZsKlinickyNalez]')"), "Bez nálezu.");
    pictures("assessment-refused");
    page->evaluate("type('[name=posouzeniZsVyzadano]', '2.2.2026')");
    page->evaluate("press('#save-assessment')");
    wait_for("[...document.querySelectorAll('.notice')].some((n) => n.textContent.includes('Nález pro OSSZ uložen'))");
    // The patient's record holds the address itself as text, not a reference to the office. The
    // date is the mended one, 2.2.2026.
    EXPECT_EQ(db.one<std::string>(
                  "SELECT CONCAT(posouzeni_zs_vyzadano, '|', posouzeni_zs_adresa) FROM pacienti WHERE id = ?", patient),
              "2026-02-02|Pardubice\nPalackého 1\n53002 Pardubice");
    close(*program);
}

}  // namespace
}  // namespace talvoran::test
