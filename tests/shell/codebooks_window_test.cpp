#include <gmock/gmock.h>

#include "core/code_pages.h"
#include "core/text.h"
#include "features/connection/db_config.h"
#include "platform/files.h"
#include "support/database_server.h"
#include "support/timing.h"
#include "support/web_peer.h"
#include "window_fixture.h"

namespace talvoran::test {
namespace {

using testing::HasSubstr;

/// Text in the insurer's code page, as its codebook files come.
std::string cp852(std::string_view text) {
    std::string bytes;
    while (!text.empty()) {
        const char32_t c = take_char(text);
        bytes.push_back(c < 0x80 ? static_cast<char>(c) : encode_char(c, CodePage::cp852).value());
    }
    return bytes;
}

class CodebooksWindowTest : public WindowTest {
protected:
    // Nothing outside this computer is asked: the registers and the codebook server answer from here.
    CodebooksWindowTest() {
        database = DatabaseServer::shared().create_empty_database();
        registers.answer(404, "");
    }

    std::unique_ptr<platform::Process> start() {
        return WindowTest::start({{"TALVORAN_CODEBOOK_DIR", codebook_folder.string()},
                                  {"TALVORAN_REGISTER_URL", registers.url("/")},
                                  {"TALVORAN_CODEBOOK_URL", registers.url("/rudeduzevudi")}});
    }

    static void open_patient(DevTools& page, const std::string& search) {
        page.evaluate("press('#menu-patients')");
        wait_for(page, "!!document.getElementById('search')");
        page.evaluate("type('#search', '" + search + "')");
        wait_for(page, "document.getElementById('patient-count').textContent.startsWith('1 z')");
        page.evaluate("press('[data-patient]') && press('#open-patient')");
        wait_for(page, "!!document.getElementById('patient-identity')");
    }

    static void add_patient(DevTools& page) {
        page.evaluate(R"(talvoran.invoke('create_patient', {input: {lastName: 'Nováková', firstName: 'Jana',
            birthNumber: '8555011234', sex: 'Z', insuranceCode: '111', phone: '', email: '', allergies: ''}})
            .then((patient) => (window.patientId = patient.id, true)))");
    }

    WebPeer registers;
    fs::path codebook_folder = sandbox.home() / "ciselniky";
};

TEST_F(CodebooksWindowTest, AFreshPracticeLoadsItsCodebooksFromAFolderAndAVisitPicksFromThem) {
    sandbox.write("ciselniky/VYKONY.1", cp852("09513,001,,,Telefonická konzultace,,,,,,,,10,,,\r\n"
                                              "09543,001,,,Kontrolní vyšetření,,,,,,,,45,,,\r\n"));
    sandbox.write("ciselniky/JDG4.1", cp852("J06.9,,,,,Akutní infekce horních dýchacích cest\r\n"
                                            "I10,,,,,Esenciální hypertenze\r\n"));
    sandbox.write("ciselniky/Stav.xml",
                  R"(<ds verze_cis="DS4 2024" dat_od="01.01.2024"><veta kod="1" popis="svobodný"/></ds>)");
    sandbox.write("ciselniky/KrajOkres.xml", R"(<r uzis_verze="202601"><veta kod="CZ010" nazev="Praha"/></r>)");
    sandbox.write("ciselniky/Obec.xml", R"(<r verze="2026"><veta zujedn="500011" nazob="Želechovice"/></r>)");

    const auto program = start();
    const auto page = attach();
    set_administrator(*page);
    add_patient(*page);
    log_in(*page);

    // Before the codebooks are loaded, the visit says where they are loaded.
    open_patient(*page, "novakova");
    page->evaluate("press('#new-visit')");
    wait_for(*page, "!!document.getElementById('visit-form')");
    page->evaluate("search('#diagnosis-search', 'J06')");
    wait_for(*page, "!!document.getElementById('diagnosis-search-empty')");
    EXPECT_THAT(text_of(*page, "#diagnosis-search-empty"), HasSubstr("Číselníky → Aktualizace číselníků"));
    page->evaluate("press('#visit-panel [aria-label=\"Zavřít panel\"]')");
    wait_for(*page, "!document.getElementById('visit-form') || !!document.getElementById('question-yes')");
    page->evaluate("document.getElementById('question-yes')?.click(); true");

    open_administration(*page, "codebooks");
    wait_for(*page, "!!document.querySelector('#codebook-versions [role=option]')");
    EXPECT_THAT(text_of(*page, "#codebook-versions"), HasSubstr("nenačten"));
    EXPECT_EQ(text_of(*page, "#sync-codebooks"), "Aktualizovat číselníky");
    pictures(*page, "codebooks-not-loaded");
    page->evaluate("type('#codebook-source', 'local')");
    // While it runs, it says so and cannot be started again. Watched as the page draws it, since a short run may end
    // before the next frame.
    EXPECT_EQ(page->evaluate(R"(new Promise((done) => {
        const running = () => !!document.querySelector('#codebook-sync .busy') &&
            document.getElementById('sync-codebooks').disabled;
        const watch = new MutationObserver(() => {
            if (running()) done(true);
            else if (document.getElementById('sync-summary')) done(false);
            else return;
            watch.disconnect();
        });
        watch.observe(document.body, {subtree: true, childList: true, attributes: true});
        press('#sync-codebooks');
    }))"),
              true);
    wait_for(*page, "!!document.getElementById('sync-summary')");
    const std::string summary = text_of(*page, "#sync-summary");
    EXPECT_THAT(summary, testing::StartsWith("Aktualizováno "));
    EXPECT_THAT(summary, HasSubstr(codebook_folder.string()));
    EXPECT_EQ(page->evaluate("document.getElementById('sync-summary').className"), "note") << summary;
    pictures(*page, "codebooks-updated");
    page->evaluate(
        "document.querySelector('#codebook-advanced').open = true; "
        "document.querySelector('#codebook-versions [data-key=vykony]').dispatchEvent("
        "new MouseEvent('dblclick', {bubbles: true})); true");
    wait_for(*page, "!!document.getElementById('codebook-version-form')");
    EXPECT_EQ(page->evaluate("document.querySelector('#codebook-version-form [name=sourceUrl]').value"),
              registers.url("/rudeduzevudi") + "/VYKONY.1");
    pictures(*page, "codebook-version");
    page->evaluate("press('#codebook-version-panel [aria-label=\"Zavřít panel\"]')");
    wait_for(*page, "!document.getElementById('codebook-version-form')");
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM cis_vykony WHERE kod IN ('09513', '09543')"), 2);

    page->evaluate("press('#codebooks-tab-search')");
    wait_for(*page, "!!document.getElementById('codebook-key')");
    page->evaluate("type('#codebook-key', 'cis_vykony') && search('#codebook-query', '0951')");
    wait_for(*page, "document.getElementById('codebook-rows').textContent.includes('Telefonická konzultace')");
    EXPECT_THAT(text_of(*page, "#codebook-rows"), HasSubstr("Název výkonu"));
    EXPECT_THAT(text_of(*page, "#codebook-rows"), testing::Not(HasSubstr("Kontrolní vyšetření")));
    pictures(*page, "codebook-search");

    // The workplace allows one procedure, and the visit offers only that one.
    open_administration(*page, "catalogues");
    wait_for(*page, "!!document.getElementById('workplace-procedure-search')");
    page->evaluate("search('#workplace-procedure-search', '0951')");
    wait_for(*page, "!!document.querySelector('#workplace-procedure-search-hits [role=option]')");
    page->evaluate("press('#workplace-procedure-search-hits [role=option]')");
    wait_for(*page,
             "document.getElementById('workplace-procedures-list').textContent.includes('Telefonická konzultace')");
    page->evaluate("type('#procedure-policy-value', 'POUZE_POVOLENE')");
    wait_for(*page, "!!document.getElementById('question-yes')");
    page->evaluate("press('#question-yes')");
    // Beside the notice of the codebooks that the folder did not have.
    wait_for(*page,
             "[...document.querySelectorAll('.notice')].some((notice) => notice.textContent === 'Kontrola výkonů "
             "změněna.')");
    pictures(*page, "catalogue-procedures-filled");
    EXPECT_EQ(db().one<std::string>("SELECT hodnota FROM parametry WHERE klic = 'vykony_kontrola_pracoviste'"),
              "POUZE_POVOLENE");

    open_patient(*page, "novakova");
    page->evaluate("press('#new-visit')");
    wait_for(*page, "!!document.getElementById('visit-form')");
    page->evaluate("search('#procedure-search', '095')");
    wait_for(*page, "!!document.querySelector('#procedure-search-hits [role=option]')");
    EXPECT_THAT(text_of(*page, "#procedure-search-hits"), HasSubstr("09513"));
    EXPECT_THAT(text_of(*page, "#procedure-search-hits"), testing::Not(HasSubstr("09543")));
    page->evaluate("search('#procedure-search', '')");
    page->evaluate("type('[name=dekurz]', 'Kašel.') && search('#diagnosis-search', 'J06')");
    wait_for(*page, "!!document.querySelector('#diagnosis-search-hits [role=option]')");
    page->evaluate("press('#diagnosis-search-hits [role=option]')");
    wait_for(*page, "document.querySelector('[name=primaryDiagnosis]').value === 'J06.9'");
    page->evaluate("search('#procedure-search', '0951')");
    wait_for(*page, "!!document.querySelector('#procedure-search-hits [role=option]')");
    page->evaluate("press('#procedure-search-hits [role=option]')");
    wait_for(*page, "document.getElementById('visit-procedures').textContent.includes('09513')");
    page->evaluate("press('#save-visit')");
    wait_for(*page, "!!document.querySelector('#visit-list [data-visit]')");
    EXPECT_THAT(text_of(*page, "#visit-list"), HasSubstr("J06.9"));
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM ambulantni_vykony WHERE kod_vykonu = '09513'"), 1);

    open_administration(*page, "catalogues");
    wait_for(*page, "!!document.querySelector('#workplace-procedures-list [role=option] button')");
    page->evaluate("press('#workplace-procedures-list [role=option] button')");
    wait_for(*page, "!!document.getElementById('question-yes')");
    EXPECT_THAT(text_of(*page, "#question-text"), HasSubstr("09513"));
    page->evaluate("press('#question-yes')");
    wait_for(*page, "!document.querySelector('#workplace-procedures-list [role=option]')");
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM pracoviste_vykony"), 0);
    close(*program);
}

TEST_F(CodebooksWindowTest, ADeviceIsSavedLaunchedForThePatientAndDeletedAndANurseOnlyReads) {
    const fs::path device = sandbox.write("device/ekg", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/ran\"\n");
    fs::permissions(device, fs::perms::owner_all);

    const auto program = start();
    const auto page = attach();
    set_administrator(*page);
    add_patient(*page);
    log_in(*page);

    open_administration(*page, "catalogues");
    wait_for(*page, "!!document.getElementById('workplace-procedures-list')");
    page->evaluate("document.querySelector('#procedure-bulk').open = true; true");
    pictures(*page, "catalogue-procedures");
    for (const std::string section : {"texts", "day-care", "doctors", "dental", "transport"}) {
        page->evaluate("press('#catalogue-" + section + "')");
        wait_for(*page, "!!document.querySelector('.catalogue-body [role=option], .catalogue-body .list-state.empty')");
        pictures(*page, "catalogue-" + section);
    }
    page->evaluate("press('#catalogue-devices')");
    wait_for(*page, "!!document.getElementById('add-devices')");
    page->evaluate("press('#add-devices')");
    wait_for(*page, "!!document.getElementById('devices-form')");
    page->evaluate("press('#save-devices')");
    wait_for(*page, "document.getElementById('devices-form').textContent.includes('Zadejte název přístroje')");
    // The program's own check: a program that is not there is named when it is started.
    page->evaluate("type('#devices-form [name=name]', 'EKG') && type('#devices-form [name=programPath]', '" +
                   (sandbox.home() / "device/chybi").string() +
                   "') && type('#devices-form [name=parameters]', '<PRI> <RC11> <dg>')");
    pictures(*page, "catalogue-device-form");
    page->evaluate("press('#save-devices')");
    wait_for(*page,
             "!document.getElementById('devices-form') && "
             "document.getElementById('devices-list').textContent.includes('EKG')");
    pictures(*page, "catalogue-devices");

    open_patient(*page, "novakova");
    page->evaluate("press('#device-launch')");
    wait_for(*page, "!!document.querySelector('#device-launch-popup [data-device]')");
    page->evaluate("press('#device-launch-popup [data-device]')");
    // Its first start on this workstation shows the whole command line and asks.
    wait_for(*page, "!!document.getElementById('question-yes')");
    EXPECT_THAT(text_of(*page, "#question-text"), HasSubstr("Program: " + (sandbox.home() / "device/chybi").string()));
    page->evaluate("press('#question-yes')");
    wait_for(*page, "!!document.querySelector('#device-launch-popup .error')");
    EXPECT_THAT(text_of(*page, "#device-launch-popup .error"), HasSubstr("nebyl na tomto počítači nalezen"));
    pictures(*page, "device-launch-refused");

    open_administration(*page, "catalogues");
    page->evaluate("press('#catalogue-devices')");
    wait_for(*page, "!!document.querySelector('#devices-list [role=option]')");
    page->evaluate(
        "document.querySelector('#devices-list [role=option]').dispatchEvent(new MouseEvent('dblclick', {bubbles: "
        "true})); true");
    wait_for(*page, "!!document.getElementById('devices-form')");
    page->evaluate("type('#devices-form [name=programPath]', '" + device.string() + "')");
    page->evaluate("press('#save-devices')");
    wait_for(*page, "!document.getElementById('devices-form')");

    open_patient(*page, "novakova");
    page->evaluate("press('#device-launch')");
    wait_for(*page, "!!document.querySelector('#device-launch-popup [data-device]')");
    page->evaluate("type('#device-diagnosis', 'J06.9')");
    page->evaluate("press('#device-launch-popup [data-device]')");
    // Another program is asked about again.
    wait_for(*page, "!!document.getElementById('question-yes')");
    EXPECT_THAT(text_of(*page, "#question-text"), HasSubstr("Program: " + device.string()));
    page->evaluate("press('#question-yes')");
    wait_for(*page, "!!document.getElementById('device-launched')");
    EXPECT_THAT(text_of(*page, "#device-launched"), HasSubstr("Spuštěn přístroj 'EKG'"));
    pictures(*page, "device-launched");
    wait_until("the device program ran", [&] { return platform::path_exists(sandbox.home() / "device/ran"); });
    wait_until("the device program wrote", [&] { return !platform::read_file(sandbox.home() / "device/ran").empty(); });
    EXPECT_EQ(platform::read_file(sandbox.home() / "device/ran"), "Nováková|855501/1234|J06.9|");

    open_administration(*page, "catalogues");
    page->evaluate("press('#catalogue-devices')");
    wait_for(*page, "!!document.querySelector('#devices-list [role=option]')");
    page->evaluate(
        "document.querySelector('#devices-list [role=option]').dispatchEvent(new MouseEvent('dblclick', {bubbles: "
        "true})); true");
    wait_for(*page, "!!document.getElementById('delete-devices')");
    page->evaluate("press('#delete-devices')");
    wait_for(*page, "!!document.getElementById('question-yes')");
    EXPECT_THAT(text_of(*page, "#question-text"), HasSubstr("EKG"));
    page->evaluate("press('#question-yes')");
    wait_for(*page,
             "!document.getElementById('devices-form') && !document.querySelector('#devices-list [role=option]')");
    EXPECT_EQ(db().one<std::int64_t>("SELECT COUNT(*) FROM pristroje"), 0);

    // Without the installation's codebook folder the update says where to put the files.
    open_administration(*page, "codebooks");
    wait_for(*page, "!!document.getElementById('sync-codebooks')");
    page->evaluate("type('#codebook-source', 'local')");
    page->evaluate("press('#sync-codebooks')");
    wait_for(*page, "!!document.querySelector('#codebook-sync .error')");
    EXPECT_EQ(text_of(*page, "#codebook-sync .error"),
              "Lokální složka GDrive s číselníky nebyla nalezena: " + codebook_folder.string());
    pictures(*page, "codebooks-no-folder");

    // A nurse searches the codebooks and reads the catalogues; nothing that changes them is shown.
    page->evaluate(R"(talvoran.invoke('save_app_user_access', {input: {actorUsername: 'talvoran', userId: 0,
        username: 'sestra', newPassword: 'Sestra-heslo-1', fullName: 'Eva Malá', role: 'Sestra', defaultWorkplaceId: 1,
        allowedWorkplaceIds: [1], prava: ''}}).then(() => true))");
    page->evaluate("press('#logout')");
    log_in(*page, "sestra", "Sestra-heslo-1");
    open_administration(*page, "codebooks");
    wait_for(*page, "!!document.getElementById('codebook-browser')");
    page->evaluate("press('#codebooks-tab-versions')");
    wait_for(*page, "!!document.getElementById('codebook-versions')");
    EXPECT_EQ(
        page->evaluate("!!document.getElementById('sync-codebooks') || !!document.getElementById('codebook-advanced')"),
        false);
    pictures(*page, "codebooks-nurse");
    open_administration(*page, "catalogues");
    wait_for(*page, "!!document.getElementById('workplace-procedures-list')");
    EXPECT_EQ(page->evaluate("document.querySelectorAll('#catalogues [id^=add-], #workplace-procedure-search, "
                             "#procedure-bulk').length"),
              0);
    page->evaluate("press('#catalogue-blood')");
    wait_for(*page, "!!document.querySelector('#blood-groups-list [role=option]')");
    EXPECT_EQ(page->evaluate("!!document.getElementById('add-blood-groups')"), false);
    page->evaluate(
        "document.querySelector('#blood-groups-list [role=option]').dispatchEvent(new MouseEvent('dblclick', {bubbles: "
        "true})); true");
    wait_for(*page, "!!document.getElementById('blood-groups-form')");
    EXPECT_EQ(page->evaluate("document.querySelector('#blood-groups-form [name=name]').disabled && "
                             "!document.getElementById('save-blood-groups')"),
              true);
    pictures(*page, "catalogue-nurse");
    close(*program);
}

}  // namespace
}  // namespace talvoran::test
