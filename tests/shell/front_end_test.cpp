#include <gmock/gmock.h>

#include <csignal>

#include "core/numbers.h"
#include "core/text.h"
#include "db/pool.h"
#include "desktop.h"
#include "devtools.h"
#include "features/connection/db_config.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "support/database_server.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/timing.h"

namespace talvoran::test {
namespace {

constexpr char page_url[] = "talvoran://app/index.html";

// Types as a person would: the value changes and the page hears the events that a keyboard sends.
constexpr char helpers[] = R"(
window.type = (selector, value) => {
    const element = document.querySelector(selector);
    if (!element) throw 'no ' + selector;
    element.focus();
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element), 'value').set.call(element, value);
    element.dispatchEvent(new Event('input', {bubbles: true}));
    element.dispatchEvent(new Event('change', {bubbles: true}));
    element.blur();
    return true;
};
// A search is typed into and keeps the focus, as its hits close when it loses it.
window.search = (selector, value) => {
    const element = document.querySelector(selector);
    if (!element) throw 'no ' + selector;
    element.focus();
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element), 'value').set.call(element, value);
    element.dispatchEvent(new Event('input', {bubbles: true}));
    return true;
};
window.press = (selector) => {
    const element = document.querySelector(selector);
    if (!element) throw 'no ' + selector;
    element.click();
    return true;
};
true)";

class FrontEndTest : public testing::Test {
protected:
    static void SetUpTestSuite() { desktop = new Desktop(); }
    static void TearDownTestSuite() { delete desktop; }

    FrontEndTest() { sandbox.set_variable("APPDATA", (sandbox.home() / "appdata").string()); }
    ~FrontEndTest() override {
        // The private server that the page installed outlives the program, as it does for a practice.
        const auto pid = platform::try_read_file(sandbox.home() / ".local/share/TalvoranAIS/mariadb/mariadb.pid");
        if (!pid) return;
        const auto number = parse_integer<pid_t>(trim_view(*pid));
        if (!number) return;
        kill(*number, SIGTERM);
        wait_until("the server stops", [&] { return !platform::path_exists("/proc/" + std::to_string(*number)); });
    }

    /// Without a database of the tests' server, the program finds none: nothing listens at its address.
    std::unique_ptr<platform::Process> start() {
        debugging_port = free_port();
        return std::make_unique<platform::Process>(platform::Program{
            .path = built_program("talvoran"),
            .environment = {{"DISPLAY", desktop->display()},
                            {"QTWEBENGINE_REMOTE_DEBUGGING", fmt::format("127.0.0.1:{}", debugging_port)},
                            {"DATABASE_URL",
                             database.empty() ? fmt::format("mysql://talvoran:heslo@127.0.0.1:{}/talvoran", free_port())
                                              : DatabaseServer::shared().url(database)},
                            {"ASAN_OPTIONS", platform::environment_variable("ASAN_OPTIONS").value_or("") +
                                                 ":new_delete_type_mismatch=0:detect_leaks=0"}}});
    }

    std::unique_ptr<DevTools> attach() const {
        auto page = std::make_unique<DevTools>(debugging_port, page_url);
        page->wait_for("document.readyState === 'complete' && typeof talvoran === 'object'");
        page->evaluate(helpers);
        return page;
    }

    /// Keeps what the screen shows beside the test's output, for a person to look at.
    void picture(DevTools& page, const std::string& name) const {
        const auto folder = fs::path(platform::environment_variable("TALVORAN_SCREENSHOTS").value_or(""));
        if (folder.empty()) return;
        platform::create_folders(folder);
        platform::write_file(folder / (name + ".png"), page.screenshot());
    }

    /// Until the screen shows what the expression asks; a failure says what the page shows as errors.
    static void wait_for(DevTools& page, const std::string& expression) {
        try {
            page.wait_for(expression);
        } catch (const std::exception&) {
            ADD_FAILURE() << page.evaluate(
                "[...document.querySelectorAll('.error')].map((e) => e.textContent).join(' | ')");
            throw;
        }
    }

    /// Logging out of unsaved changes asks first; declining keeps the form.
    static void decline_logout(DevTools& page, const std::string& form) {
        page.evaluate("press('#logout')");
        wait_for(page, "!!document.getElementById('question-text')");
        page.evaluate("press('#question-no')");
        wait_for(page, "!document.getElementById('question-text') && !!document.getElementById('" + form + "')");
    }

    void log_in(DevTools& page) {
        wait_for(page, "!!document.getElementById('login')");
        page.evaluate("type('[name=username]', 'talvoran') && type('[name=password]', 'Tajne-heslo-1')");
        wait_for(page, "!!document.querySelector('[name=workplaceId]')");
        page.evaluate("press('#login-submit')");
        wait_for(page, "!!document.getElementById('patient-list')");
    }

    void close(platform::Process& program) {
        desktop->close(desktop->window_titled("Talvoran"));
        const auto outcome = program.finish(std::chrono::seconds(60));
        EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
    }

    /// The database that the installation made, as the program saved its login.
    static Db practice() {
        const auto saved = connection::load_db_config({});
        return Pool::open({"127.0.0.1", saved.port, saved.username, saved.password, saved.database})->acquire();
    }

    static Desktop* desktop;
    Sandbox sandbox;
    std::string database;
    std::uint16_t debugging_port = 0;
};

Desktop* FrontEndTest::desktop = nullptr;

TEST_F(FrontEndTest, ANewcomerInstallsTheServerAndRecordsAVisitThatIsThereAfterARestart) {
    {
        const auto program = start();
        const auto page = attach();
        wait_for(*page, "!!document.getElementById('not-connected')");
        picture(*page, "not-connected");
        page->evaluate("type('[name=rootPassword]', 'Koren-serveru-1') && type('[name=rootAgain]', 'Koren-serveru-1')");
        page->evaluate("press('#install')");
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
        decline_logout(*page, "new-patient");
        // A double click saves once.
        page->evaluate("press('#create-patient') && press('#create-patient')");
        wait_for(*page, "!!document.getElementById('patient-allergies')");
        EXPECT_THAT(page->evaluate("document.getElementById('patient-allergies').textContent").get<std::string>(),
                    testing::HasSubstr("penicilin"));

        practice().execute("INSERT INTO cis_vykony (kod, nazev) VALUES ('09513', 'TELEFONICKÁ KONZULTACE')");
        practice().execute(
            "INSERT INTO cis_mkn10 (kod, nazev) VALUES ('J06.9', 'Akutní infekce horních dýchacích cest')");
        practice().execute("INSERT INTO cis_vzp_leky (kod, nazev) VALUES ('0012345', 'OBVAZ STERILNÍ')");
        page->evaluate("press('#new-visit')");
        wait_for(*page, "!!document.getElementById('visit-form')");
        page->evaluate("type('[name=dekurz]', 'Kašel tři dny.') && search('#diagnosis-search', 'J069')");
        wait_for(*page, "!!document.querySelector('#diagnosis-search-hits [role=option]')");
        page->evaluate("press('#diagnosis-search-hits [role=option]')");
        wait_for(*page, "document.querySelector('[name=primaryDiagnosis]').value === 'J06.9'");
        page->evaluate("search('#procedure-search', '0951')");
        wait_for(*page, "!!document.querySelector('#procedure-search-hits [role=option]')");
        page->evaluate("press('#procedure-search-hits [role=option]')");
        page->evaluate("search('#material-search', 'obvaz')");
        wait_for(*page, "!!document.querySelector('#material-search-hits [role=option]')");
        page->evaluate("press('#material-search-hits [role=option]')");
        wait_for(*page, "document.getElementById('visit-materials').textContent.includes('0012345')");
        picture(*page, "visit");
        decline_logout(*page, "visit-form");
        page->evaluate("press('#save-visit')");
        wait_for(*page, "!!document.querySelector('#visit-list [data-visit]')");
        picture(*page, "patient-card");
        close(*program);
    }
    const auto counts =
        practice().one<std::int64_t>("SELECT COUNT(*) FROM ambulantni_vykony WHERE kod_vykonu = '09513'");
    EXPECT_EQ(counts, 1);
    EXPECT_EQ(practice().one<std::string>(
                  "SELECT CONCAT(skupina, ':', kod_polozky, ':', diagnoza_mkn10) FROM ambulantni_zulp_zum"),
              "1:0012345:J06.9");

    const auto program = start();
    const auto page = attach();
    log_in(*page);
    page->evaluate("type('#search', 'novakova 855501')");
    wait_for(*page, "document.getElementById('patient-count').textContent.startsWith('1 z')");
    picture(*page, "found-patient");
    page->evaluate("press('#open-patient')");
    wait_for(*page, "!!document.querySelector('#visit-list [data-visit]')");
    const auto shown = page->evaluate("document.getElementById('visit-list').textContent").get<std::string>();
    EXPECT_THAT(shown, testing::HasSubstr("J06.9"));
    EXPECT_THAT(shown, testing::HasSubstr("09513"));
    EXPECT_THAT(shown, testing::HasSubstr("Kašel tři dny."));
    picture(*page, "patient-card-after-restart");
    close(*program);
}

TEST_F(FrontEndTest, RunsNothingFromAStoredReport) {
    database = DatabaseServer::shared().create_empty_database();
    const auto program = start();
    const auto page = attach();
    wait_for(*page, "!!document.getElementById('first-run')");
    page->evaluate("type('[name=password]', 'Tajne-heslo-1') && type('[name=again]', 'Tajne-heslo-1')");
    page->evaluate("press('#set-admin')");
    log_in(*page);
    page->evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Dvořák', firstName: 'Petr',
        birthNumber: '7001011234', sex: 'M', insuranceCode: '111', phone: '', email: '',
        allergies: ''}}).then((patient) => talvoran.invoke('create_patient_visit', {input: {
        patientId: patient.id, workplaceId: 1, date: '2026-12-01', dekurz: 'x',
        dekurzHtml: '<p>Zpráva</p><img src=x onerror="window.ran = true"><script>window.ran = true</script>'}}))
        .then(() => true))");
    page->evaluate("location.reload(); true");
    wait_for(*page, "document.readyState === 'complete' && typeof talvoran === 'object'");
    page->evaluate(helpers);
    log_in(*page);
    wait_for(*page, "!!document.querySelector('[data-patient]')");
    page->evaluate("press('[data-patient]') && press('#open-patient')");
    wait_for(*page, "!!document.querySelector('#visit-list [data-visit]')");
    EXPECT_EQ(page->evaluate("new Promise((done) => setTimeout(() => done(window.ran === true), 300))"), false);
    EXPECT_EQ(page->evaluate("document.querySelectorAll('#visit-list img, #visit-list script').length"), 0);
    EXPECT_THAT(page->evaluate("document.getElementById('visit-list').textContent").get<std::string>(),
                testing::HasSubstr("Zpráva"));
    close(*program);
}

}  // namespace
}  // namespace talvoran::test
