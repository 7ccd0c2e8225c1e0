/*
 * Walks through the front end in the real window and then checks in the database what the clicks
 * left there. The usual step is a script that presses, types or searches, followed by a wait for
 * the element or text that shows the page's answer, because the script returns before the page has
 * finished its work. The first test starts with no database and installs one; the others take an
 * empty one from the tests' shared server and set its administrator before logging in. Data that a
 * step needs beforehand go in through talvoran.invoke or SQL.
 */
#include <gmock/gmock.h>

#include "core/numbers.h"
#include "db/pool.h"
#include "features/connection/db_config.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "support/database_server.h"
#include "support/timing.h"
#include "window_fixture.h"

namespace talvoran::test {
namespace {

class FrontEndTest : public WindowTest {
protected:
    /// Logging out of unsaved changes asks first; declining keeps the form.
    static void decline_logout(DevTools& page, const std::string& form) {
        // The form named must be open with unsaved changes, otherwise no question comes and the
        // next wait fails.
        page.evaluate("press('#logout')");
        wait_for(page, "!!document.getElementById('question-text')");
        page.evaluate("press('#question-no')");
        // The question also disappears when the logout goes ahead; only the form still standing
        // shows that it was declined.
        wait_for(page, "!document.getElementById('question-text') && !!document.getElementById('" + form + "')");
    }

    /// A database of the tests' own server.
    static Db practice_of(const std::string& name) { return DatabaseServer::shared().connect(name); }

    /// The database that the installation made, as the program saved its login.
    static Db practice() {
        // Each call reads the saved login anew and opens a pool of its own, so it belongs after
        // the installation.
        const auto saved = connection::load_db_config({});
        return Pool::open({"127.0.0.1", saved.port, saved.username, saved.password, saved.database})->acquire();
    }
};

// One story told in two runs of the program: what the first run installs and records is looked up
// in the database and then in the second run's window.
TEST_F(FrontEndTest, ANewcomerInstallsTheServerAndRecordsAVisitThatIsThereAfterARestart) {
    {
        // Program and page live in this inner block, so both objects are gone before the second
        // start below.
        const auto program = start();
        const auto page = attach();
        wait_for(*page, "!!document.getElementById('not-connected')");
        picture(*page, "not-connected");
        page->evaluate("type('[name=rootPassword]', 'Koren-serveru-1') && type('[name=rootAgain]', 'Koren-serveru-1')");
        page->evaluate("press('#install')");
        // The progress bar is awaited before the page that follows it, so that the picture shows
        // the installation at work.
        wait_for(*page, "!!document.querySelector('progress')");
        picture(*page, "installing");
        wait_for(*page, "!!document.getElementById('first-run')");
        picture(*page, "first-run");
        page->evaluate("type('[name=password]', 'Tajne-heslo-1') && type('[name=again]', 'Tajne-heslo-1')");
        page->evaluate("press('#set-admin')");
        log_in(*page);
        picture(*page, "patient-list");

        page->evaluate("press('#new-patient-button')");
        wait_for(*page, "!!document.getElementById('new-patient')");
        page->evaluate(
            "type('[name=lastName]', 'Nováková') && type('[name=firstName]', 'Jana') && "
            "type('[name=birthNumber]', '8555011234') && type('[name=allergies]', 'penicilin')");
        picture(*page, "new-patient");
        // The patient is typed in but not saved, so logging out must ask; the form must survive
        // for the save that follows.
        decline_logout(*page, "new-patient");
        // A double click saves once.
        page->evaluate("press('#create-patient') && press('#create-patient')");
        wait_for(*page, "!!document.getElementById('patient-allergies')");
        EXPECT_THAT(page->evaluate("document.getElementById('patient-allergies').textContent").get<std::string>(),
                    testing::HasSubstr("penicilin"));

        // The searches below need something to find: one procedure, one diagnosis and one
        // material, each in its own code table.
        practice().execute("INSERT INTO cis_vykony (kod, nazev) VALUES ('09513', 'TELEFONICKÁ KONZULTACE')");
        practice().execute(
            "INSERT INTO cis_mkn10 (kod, nazev) VALUES ('J06.9', 'Akutní infekce horních dýchacích cest')");
        practice().execute("INSERT INTO cis_vzp_leky (kod, nazev) VALUES ('0012345', 'OBVAZ STERILNÍ')");
        page->evaluate("press('#new-visit')");
        wait_for(*page, "!!document.getElementById('visit-form')");
        // The code is typed without its dot, and the search must still find J06.9.
        page->evaluate("type('[name=dekurz]', 'Kašel tři dny.') && search('#diagnosis-search', 'J069')");
        wait_for(*page, "!!document.querySelector('#diagnosis-search-hits [role=option]')");
        page->evaluate("press('#diagnosis-search-hits [role=option]')");
        // Picking the hit must fill the field with the code as the table writes it, dot included.
        wait_for(*page, "document.querySelector('[name=primaryDiagnosis]').value === 'J06.9'");
        page->evaluate("search('#procedure-search', '0951')");
        wait_for(*page, "!!document.querySelector('#procedure-search-hits [role=option]')");
        page->evaluate("press('#procedure-search-hits [role=option]')");
        // Typed in lower case, while the table holds the name in capitals.
        page->evaluate("search('#material-search', 'obvaz')");
        wait_for(*page, "!!document.querySelector('#material-search-hits [role=option]')");
        page->evaluate("press('#material-search-hits [role=option]')");
        wait_for(*page, "document.getElementById('visit-materials').textContent.includes('0012345')");
        picture(*page, "visit");
        // The same check on the visit form, now with picked codes as well as typed text in it.
        decline_logout(*page, "visit-form");
        page->evaluate("press('#save-visit')");
        wait_for(*page, "!!document.querySelector('#visit-list [data-visit]')");
        picture(*page, "patient-card");
        close(*program);
    }
    // Asked after the first program was closed, so the rows come from what it stored and not from
    // what its page still held.
    const auto counts =
        practice().one<std::int64_t>("SELECT COUNT(*) FROM ambulantni_vykony WHERE kod_vykonu = '09513'");
    EXPECT_EQ(counts, 1);
    // The material was picked without a diagnosis of its own; its row must carry the visit's main
    // one, J06.9. CONCAT gives NULL if any part is NULL, so a missing diagnosis fails the
    // comparison too.
    EXPECT_EQ(practice().one<std::string>(
                  "SELECT CONCAT(skupina, ':', kod_polozky, ':', diagnoza_mkn10) FROM ambulantni_zulp_zum"),
              "1:0012345:J06.9");

    // The second run goes straight to the login: neither the installation nor the first password
    // may be asked for again.
    const auto program = start();
    const auto page = attach();
    log_in(*page);
    // The surname without its accents and the first six digits of the birth number must together
    // find Nováková, 8555011234.
    page->evaluate("type('#search', 'novakova 855501')");
    // The count must start with 1: a second patient saved by the double press above would match
    // the same search and raise it.
    wait_for(*page, "document.getElementById('patient-count').textContent.startsWith('1 z')");
    picture(*page, "found-patient");
    page->evaluate("press('#open-patient')");
    wait_for(*page, "!!document.querySelector('#visit-list [data-visit]')");
    // The diagnosis, the procedure and the report all have to come back from the database, since
    // this page was never given them.
    const auto shown = page->evaluate("document.getElementById('visit-list').textContent").get<std::string>();
    EXPECT_THAT(shown, testing::HasSubstr("J06.9"));
    EXPECT_THAT(shown, testing::HasSubstr("09513"));
    EXPECT_THAT(shown, testing::HasSubstr("Kašel tři dny."));
    picture(*page, "patient-card-after-restart");
    close(*program);
}

// Stores a report with an image and a script that would each set window.ran, then opens the
// patient and checks that the text is shown while neither of them is.
TEST_F(FrontEndTest, RunsNothingFromAStoredReport) {
    database = DatabaseServer::shared().create_empty_database();
    const auto program = start();
    const auto page = attach();
    set_administrator(*page);
    log_in(*page);
    // The visit is stored by command, so the HTML arrives as written here and not as an editor
    // would shape it. It is made only once the patient's id is known, and the closing true gives
    // evaluate a plain value to return.
    page->evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Dvořák', firstName: 'Petr',
        birthNumber: '7001011234', sex: 'M', insuranceCode: '111', phone: '', email: '',
        allergies: ''}}).then((patient) => talvoran.invoke('create_patient_visit', {input: {
        patientId: patient.id, workplaceId: 1, date: '2026-12-01', dekurz: 'x',
        dekurzHtml: '<p>Zpráva</p><img src=x onerror="window.ran = true"><script>window.ran = true</script>'}}))
        .then(() => true))");
    open_first_patient(*page);
    wait_for(*page, "!!document.querySelector('#visit-list [data-visit]')");
    // An image fails to load only some time after it is put in the page, so its onerror gets 300
    // milliseconds to run before the flag is read; evaluate awaits the promise.
    EXPECT_EQ(page->evaluate("new Promise((done) => setTimeout(() => done(window.ran === true), 300))"), false);
    // Beyond not having run, neither element may be in the list at all.
    EXPECT_EQ(page->evaluate("document.querySelectorAll('#visit-list img, #visit-list script').length"), 0);
    // Without this the two checks above would also pass on a list that shows no report.
    EXPECT_THAT(page->evaluate("document.getElementById('visit-list').textContent").get<std::string>(),
                testing::HasSubstr("Zpráva"));
    close(*program);
}

// A year's statistics drawn by month, and a diary entry made, moved to another day, marked done and deleted.
TEST_F(FrontEndTest, DrawsAYearAndKeepsTheDiary) {
    database = DatabaseServer::shared().create_empty_database();
    const auto program = start();
    const auto page = attach();
    set_administrator(*page);
    log_in(*page);
    // Two visits in February and one in May, all for one patient. Promise.all makes evaluate
    // return only when the three are stored, so the statistics asked for next count them all.
    page->evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Nováková', firstName: 'Jana',
        birthNumber: '8555011234', sex: 'Ž', insuranceCode: '111', phone: '603123456', email: '', allergies: ''}})
        .then((patient) => Promise.all(['2026-02-03', '2026-02-17', '2026-05-04'].map((date) =>
            talvoran.invoke('create_patient_visit', {input: {patientId: patient.id, workplaceId: 1, date}}))))
        .then(() => true))");

    page->evaluate("press('#menu-reports')");
    wait_for(*page, "!!document.getElementById('statistics-period')");
    page->evaluate(
        "type('#statistics-period [name=from]', '1.1.2026') && type('#statistics-period [name=to]', '31.12.2026')");
    page->evaluate("document.querySelector('#statistics-period [type=submit]').click(); true");
    // A year gives twelve rows, so months without a visit must be listed too.
    wait_for(*page, "document.querySelectorAll('#statistics-months tbody tr').length === 12");
    // The second row is February, and its second cell must count the visits of the 3rd and the
    // 17th.
    EXPECT_EQ(page->evaluate(
                  "document.querySelector('#statistics-months tbody tr:nth-child(2) td:nth-child(2)').textContent"),
              "2");
    // A canvas without width would be there and yet show nothing.
    EXPECT_EQ(page->evaluate("document.querySelector('#statistics .plot canvas').width > 0"), true);
    picture(*page, "statistics-year");

    // The care of a month: counts and crowns by day, each measure against its own axis.
    for (const auto& [day, count] : {std::pair{"2026-02-03", 2}, std::pair{"2026-02-17", 1}}) {
        // The SELECT makes one row for each patient; as there is one patient, each pass adds one
        // row, with the day and the count from the pair.
        db().execute(
            "INSERT INTO ambulantni_vykony (pacient_id, pracoviste_id, datum, kod_vykonu, pocet, "
            "pojistovna_kod) SELECT id, 1, ?, '01021', ?, '111' FROM pacienti",
            day, count);
    }
    page->evaluate("press('#report-registry')");
    wait_for(*page, "!!document.getElementById('registry-period')");
    page->evaluate(
        "type('#registry-period [name=from]', '1.2.2026') && type('#registry-period [name=to]', '28.2.2026')");
    page->evaluate("document.querySelector('#registry-period [type=submit]').click(); true");
    wait_for(*page, "!!document.querySelector('#registry-result canvas')");
    EXPECT_THAT(page->evaluate("document.querySelector('#registry-result h2').textContent").get<std::string>(),
                testing::StartsWith("01.02.2026 – 28.02.2026"));
    pictures(*page, "registry-month");
    // February has no 30th day, so the form must show an error instead of moving the date into
    // March.
    page->evaluate("type('#registry-period [name=to]', '30.2.2026')");
    page->evaluate("document.querySelector('#registry-period [type=submit]').click(); true");
    wait_for(*page, "!!document.querySelector('#registry-period .error')");
    pictures(*page, "registry-refused");

    page->evaluate("press('#menu-calendar')");
    wait_for(*page, "!!document.querySelector('#calendar .calendar-grid')");
    page->evaluate("press('#new-calendar-event')");
    wait_for(*page, "!!document.getElementById('calendar-form')");
    page->evaluate("search('#calendar-patient', 'novakova')");
    wait_for(*page, "!!document.querySelector('#calendar-form .hits [role=option]')");
    page->evaluate("press('#calendar-form .hits [role=option]')");
    // Picking the patient must fill in the entry's summary; waiting for it keeps the save below
    // from coming too early.
    wait_for(*page, "document.querySelector('#calendar-form [name=summary]').value === 'Nováková Jana'");
    page->evaluate("type('#calendar-form [name=timeStart]', '9:30')");
    page->evaluate("press('#save-calendar-event')");
    wait_for(*page, "!!document.querySelector('[data-event]')");
    // Kept so that the entry can be recognised as the same one after it has moved to another week.
    const auto id = page->evaluate("document.querySelector('[data-event]').dataset.event").get<std::string>();
    // The time was typed as 9:30 and must be shown with two digits for the hour. The phone number
    // was never typed here: it comes from the patient's record.
    EXPECT_THAT(page->evaluate("document.querySelector('[data-event]').textContent").get<std::string>(),
                testing::AllOf(testing::HasSubstr("09:30"), testing::HasSubstr("603123456")));
    picture(*page, "calendar-week");
    // The same entry is looked for in both layouts; the class of the grid tells that the page has
    // really changed over.
    page->evaluate("press('#calendar-month')");
    wait_for(*page, "!!document.querySelector('.calendar-grid.month [data-event]')");
    pictures(*page, "calendar-month");
    page->evaluate("press('#calendar-week')");
    wait_for(*page, "!!document.querySelector('.calendar-grid.week [data-event]')");

    // Moved a week on: it leaves this week and the next week shows it.
    page->evaluate("press('[data-event] .event-open')");
    wait_for(*page, "!!document.getElementById('delete-calendar-event')");
    // The new date is counted from the stored one, so the test works on whatever day it runs. Date
    // months start at 0, hence the - 1 and + 1, and a day past the month's end rolls over:
    // 2026-01-28 becomes day 35 of January and is typed as 4.2.2026.
    page->evaluate(R"(talvoran.invoke('get_calendar_events', {}).then((all) => {
        const [y, m, d] = all[0].dateStart.split('-').map(Number);
        const later = new Date(y, m - 1, d + 7);
        return type('#calendar-form [name=dateStart]', `${later.getDate()}.${later.getMonth() + 1}.${later.getFullYear()}`);
    }))");
    page->evaluate("press('#save-calendar-event')");
    // Both must hold: the form closed, so the save went through, and no entry left in the week
    // shown.
    wait_for(*page, "!document.getElementById('calendar-form') && !document.querySelector('[data-event]')");
    page->evaluate("press('#calendar-next')");
    // Looking for the old id shows that the entry was moved and not made anew.
    wait_for(*page, "!!document.querySelector('[data-event=\"" + id + "\"]')");
    page->evaluate("press('[data-event] input[type=checkbox]')");
    wait_for(*page, "document.querySelector('[data-event]').classList.contains('done')");
    // The page has already marked the entry as done; this asks whether the mark was stored as
    // well.
    EXPECT_EQ(practice_of(database).one<int>("SELECT CAST(splneno AS SIGNED) FROM kalendar_udalosti"), 1);
    // Moving the entry changed its date only, so the time must have stayed.
    EXPECT_EQ(practice_of(database).one<std::string>("SELECT TIME_FORMAT(cas_od, '%H:%i') FROM kalendar_udalosti"),
              "09:30");

    page->evaluate("press('[data-event] .event-open')");
    wait_for(*page, "!!document.getElementById('delete-calendar-event')");
    page->evaluate("press('#delete-calendar-event')");
    wait_for(*page, "!!document.getElementById('question-text')");
    page->evaluate("press('#question-yes')");
    wait_for(*page, "!document.querySelector('[data-event]')");
    // The page may merely hide an entry, so the table itself must be empty.
    EXPECT_EQ(practice_of(database).one<std::int64_t>("SELECT COUNT(*) FROM kalendar_udalosti"), 0);
    close(*program);
}

// A procedure bundle made in the administration; standing diagnoses given to the patients the list shows and one made
// the main one; billed care released for correction; and the workplace's strict policy refusing a visit's procedure.
TEST_F(FrontEndTest, KeepsBundlesDiagnosesCorrectionsAndTheWorkplacePolicy) {
    database = DatabaseServer::shared().create_empty_database();
    const auto program = start();
    const auto page = attach();
    set_administrator(*page);
    log_in(*page);
    // One connection for the whole test; inside it the name hides the db() that the test above
    // calls.
    const Db db = practice_of(database);
    db.execute(
        "INSERT INTO cis_vykony (kod, nazev) VALUES ('09513', 'TELEFONICKÁ KONZULTACE'), ('01021', 'KOMPLEXNÍ "
        "VYŠETŘENÍ')");
    db.execute(
        "INSERT INTO cis_mkn10 (kod, nazev) VALUES ('J06.9', 'Akutní infekce horních cest dýchacích'), "
        "('I10', 'Esenciální hypertenze')");
    // The procedure needs the new patient's id, so the second command waits for the first, and the
    // chain ends by giving that id back for the count at the end of the test.
    const auto patient = page->evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Nováková',
        firstName: 'Jana', birthNumber: '8555011234', sex: 'Ž', insuranceCode: '111', phone: '', email: '',
        allergies: ''}}).then((created) => talvoran.invoke('save_patient_procedure', {input: {patientId: created.id,
        date: '2026-11-03', code: '01021', count: 1}}).then(() => created.id)))")
                             .get<std::int64_t>();
    // There is no WHERE because the table holds just the one procedure saved above. It becomes
    // care billed in batch 5 of 2026, which the question about its release must name later.
    db.execute(
        "UPDATE ambulantni_vykony SET stav_vyuctovani = 'U', davka_rok = 2026, davka_cislo = 5, doklad_cislo = 1");

    // The bundle, with one procedure picked from the codebook.
    page->evaluate("press('#menu-administration')");
    wait_for(*page, "!!document.getElementById('menu-bundles')");
    page->evaluate("press('#menu-bundles')");
    wait_for(*page, "!!document.getElementById('new-bundle')");
    page->evaluate("press('#new-bundle')");
    wait_for(*page, "!!document.getElementById('bundle-form')");
    page->evaluate("type('#bundle-form [name=name]', 'Telefonická kontrola')");
    page->evaluate("type('#bundle-form [name=defaultDiagnosis]', 'I10')");
    page->evaluate("press('#save-bundle')");
    // A bundle can take items only after it has been saved: the button for them appears then.
    wait_for(*page, "!!document.getElementById('add-bundle-item')");
    page->evaluate("press('#add-bundle-item')");
    wait_for(*page, "!!document.getElementById('bundle-item-form')");
    page->evaluate("search('#bundle-item-search', '0951')");
    wait_for(*page, "!!document.querySelector('#bundle-item-search-hits [role=option]')");
    page->evaluate("press('#bundle-item-search-hits [role=option]')");
    // The pick must have filled in the code before the item is saved.
    wait_for(*page, "document.querySelector('#bundle-item-form [name=code]').value === '09513'");
    page->evaluate("press('#save-bundle-item')");
    wait_for(*page, "document.getElementById('bundle-items').textContent.includes('09513')");
    picture(*page, "procedure-bundle");
    // The joined text compares the bundle and its item in one go. COALESCE puts "-" for a missing
    // diagnosis, where CONCAT alone would turn the whole text into NULL.
    EXPECT_EQ(db.one<std::string>(
                  "SELECT CONCAT(s.nazev, '|', COALESCE(s.diagnoza_vychozi, '-'), '|', p.typ, '|', p.kod) FROM "
                  "soubory_vykonu s JOIN soubory_vykonu_polozky p ON p.soubor_id = s.id "
                  "WHERE s.nazev = 'Telefonická kontrola'"),
              "Telefonická kontrola|I10|V|09513");

    // Two diagnoses for the patients the list shows, the first as the main one; then the second made main.
    page->evaluate("press('#menu-patients')");
    // The diagnoses go to the patients that the list shows, so the list must have settled on its
    // one patient first.
    wait_for(*page, "document.querySelectorAll('[data-patient]').length === 1");
    page->evaluate("press('#bulk-diagnoses-button')");
    wait_for(*page, "!!document.getElementById('bulk-diagnoses')");
    for (const char* query : {"J06", "I10"}) {
        page->evaluate(fmt::format("search('#bulk-diagnosis-search', '{}')", query));
        wait_for(*page, "!!document.querySelector('#bulk-diagnosis-search-hits [role=option]')");
        page->evaluate("press('#bulk-diagnosis-search-hits [role=option]')");
        wait_for(*page, fmt::format("document.getElementById('bulk-diagnoses').textContent.includes('{}')", query));
    }
    // Index 1 is the second checkbox in document order, so this line depends on how the dialog
    // lays them out.
    page->evaluate("document.querySelectorAll('#bulk-diagnoses input[type=checkbox]')[1].click(); true");
    page->evaluate("press('#bulk-diagnoses-add')");
    wait_for(*page, "!!document.getElementById('question-text')");
    page->evaluate("press('#question-yes')");
    wait_for(*page, "!!document.getElementById('bulk-diagnoses-outcome')");
    // Sorted by code inside GROUP_CONCAT, so the text does not depend on the order in which the
    // rows were stored: I10 comes before J06.9, although it was added second.
    EXPECT_EQ(db.one<std::string>(
                  "SELECT GROUP_CONCAT(kod_mkn10, ':', typ_diagnozy ORDER BY kod_mkn10) FROM pacient_diagnozy"),
              "I10:Vedlejší,J06.9:Hlavní");

    page->evaluate("press('#bulk-diagnoses .actions .quiet')");
    wait_for(*page, "!!document.querySelector('[data-patient]')");
    page->evaluate("press('[data-patient]') && press('#open-patient')");
    wait_for(*page, "!!document.getElementById('tab-diagnoses')");
    page->evaluate("press('#tab-diagnoses')");
    wait_for(*page, "!!document.querySelector('[data-main]')");
    page->evaluate("press('[data-main]')");
    wait_for(*page, "document.body.textContent.includes('I10 je nyní hlavní diagnóza.')");
    // The message on the page comes first, then the table: the main diagnosis was J06.9 and must
    // now be I10.
    EXPECT_EQ(db.one<std::string>("SELECT kod_mkn10 FROM pacient_diagnozy WHERE typ_diagnozy = 'Hlavní'"), "I10");

    // The billed procedure given back for correction.
    page->evaluate("press('#tab-care')");
    wait_for(*page, "!!document.querySelector('[data-release]')");
    page->evaluate("press('[data-release]')");
    wait_for(*page, "!!document.getElementById('question-text')");
    // The question must name the batch that the care was billed in, number 5 and year 2026 from
    // the UPDATE above.
    EXPECT_THAT(page->evaluate("document.getElementById('question-text').textContent").get<std::string>(),
                testing::HasSubstr("5/2026"));
    page->evaluate("press('#question-yes')");
    wait_for(*page, "!document.querySelector('[data-release]')");
    // Released care must leave its batch as well as change its state: "-" stands for a batch
    // number that is NULL.
    EXPECT_EQ(
        db.one<std::string>("SELECT CONCAT(stav_vyuctovani, '|', COALESCE(davka_cislo, '-')) FROM ambulantni_vykony"),
        "O|-");

    // Under the strict policy the bundle's procedure, outside the workplace's list, is refused beside the visit form.
    db.execute("UPDATE parametry SET hodnota = 'POUZE_POVOLENE' WHERE klic = 'vykony_kontrola_pracoviste'");
    // Gives the workplace a list that holds 01021 only, so the bundle's 09513 is outside it.
    page->evaluate(
        "talvoran.invoke('save_workplace_procedure', {input: {workplaceId: 1, code: '01021'}}).then(() => true)");
    page->evaluate("press('#tab-visits')");
    wait_for(*page, "!!document.getElementById('new-visit')");
    page->evaluate("press('#new-visit')");
    // The choice has an entry with an empty value from the start; the wait is for a bundle that
    // can really be picked.
    wait_for(*page, "!!document.querySelector('#bundle-pick option[value]:not([value=\"\"])')");
    // The bundle is found by its name, as its id is not known here. Setting value from a script
    // raises no event, so change is sent by hand for the page to notice the choice.
    page->evaluate(R"((() => { const pick = document.getElementById('bundle-pick');
        pick.value = [...pick.options].find((option) => option.text === 'Telefonická kontrola').value; pick.dispatchEvent(new Event('change', {bubbles: true})); return true; })())");
    // The form warns as soon as the bundle is put in; the refusal comes only with the save below.
    wait_for(*page, "document.getElementById('visit-procedures').textContent.includes('není mezi výkony pracoviště')");
    page->evaluate("press('#save-visit')");
    wait_for(
        *page,
        "document.querySelector('#visit-form .error')?.textContent.startsWith('Pracoviště povoluje jen své výkony')");
    picture(*page, "visit-refused-by-policy");
    // The message alone would not show that nothing was stored, so the patient's visits are
    // counted too.
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM navstevy WHERE pacient_id = ?", patient), 0);
    // The refused visit is still in its form, so closing the window asks first.
    desktop->close(desktop->window_titled("Talvoran"));
    // Alt+F4 comes from the window manager and not from the page, yet it must lead to the same
    // question as logging out.
    wait_for(*page, "!!document.getElementById('question-text')");
    // The window may be gone before the engine answers, so the press comes after the answer.
    page->evaluate("setTimeout(() => press('#question-yes')); true");
    // The program must end by itself after the answer, and with exit code 0, so a crash while
    // closing fails the test.
    EXPECT_EQ(program->finish(window_end_wait).exit_code, 0);
}

}  // namespace
}  // namespace talvoran::test
